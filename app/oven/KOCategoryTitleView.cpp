#include "oven/KOCategoryTitleView.h"

#include <KTAnimator.h>
#include <KTFont.h>

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The keyboard's stop over a title's cell: a button that draws nothing (the bar draws the title).
// As a button, it takes the arrows as the tab bar's items do: they walk the focus as Tab does.
class KOCategoryTitleCell : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

KOCategoryTitleView::KOCategoryTitleView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    m_titleFont = KTFont::font(QStringLiteral("SystemFont"), 16);
    m_titleSelectedFont = KTFont::font(QStringLiteral("SystemFont"), 18);
    m_titleSelectedFont.setBold(true);
}

void KOCategoryTitleView::setTitles(const QStringList& titles) {
    m_titles = titles;
    // One stop for the keyboard per title, over its cell: it takes the focus in reading order and
    // shows the ring there; Return or Space, like a tap on it, chooses the title. The arrows walk
    // the focus from it as from any button (the tab bar's items too), choosing nothing.
    while (m_cells.size() > m_titles.size())
        delete m_cells.takeLast();
    while (m_cells.size() < m_titles.size()) {
        const int index = int(m_cells.size());
        auto* cell = new KOCategoryTitleCell(this);
        cell->setObjectName(QStringLiteral("categoryTitle%1").arg(index));
        cell->setFocusPolicy(Qt::TabFocus);
        connect(cell, &QAbstractButton::clicked, this, [this, index] { selectItemAtIndex(index); });
        cell->show();
        m_cells.append(cell);
    }
    for (int i = 0; i < m_cells.size(); ++i)
        m_cells[i]->setAccessibleName(m_titles.at(i));
    placeCells();
    if (m_selectedIndex >= m_titles.size())
        m_selectedIndex = 0;
    m_fromIndex = m_selectedIndex;
    m_progress = 1.0;
    update();
}

QRectF KOCategoryTitleView::cellRect(int index) const {
    const int count = int(m_titles.size());
    if (index < 0 || index >= count)
        return {};
    // Equal gaps before, between and after the cells; cells overlap rather than shrink when the
    // bar is narrower than their sum.
    const double gap = std::max(0.0, (width() - kCellWidth * count) / (count + 1));
    return QRectF(gap + index * (kCellWidth + gap), 0, kCellWidth, height());
}

QRectF KOCategoryTitleView::indicatorRestRect(int index) const {
    const QRectF cell = cellRect(index);
    if (cell.isNull())
        return {};
    return QRectF(cell.center().x() - kIndicatorWidth / 2, height() - kIndicatorBottomGap - kIndicatorHeight,
                  kIndicatorWidth, kIndicatorHeight);
}

QRectF KOCategoryTitleView::indicatorRect() const {
    const QRectF to = indicatorRestRect(m_selectedIndex);
    if (m_progress >= 1.0 || m_fromIndex == m_selectedIndex)
        return to;
    const QRectF from = indicatorRestRect(m_fromIndex);
    // First half: the leading edge runs to the new title; second half: the trailing edge follows.
    const double p = std::clamp(m_progress, 0.0, 1.0);
    double left = from.left();
    double right = from.right();
    if (to.left() > from.left()) {
        right = p < 0.5 ? KTAnimator::lerp(from.right(), to.right(), p * 2) : to.right();
        left = p < 0.5 ? from.left() : KTAnimator::lerp(from.left(), to.left(), (p - 0.5) * 2);
    } else {
        left = p < 0.5 ? KTAnimator::lerp(from.left(), to.left(), p * 2) : to.left();
        right = p < 0.5 ? from.right() : KTAnimator::lerp(from.right(), to.right(), (p - 0.5) * 2);
    }
    return QRectF(left, to.top(), right - left, to.height());
}

QColor KOCategoryTitleView::currentTitleColor(int index) const {
    const double p = std::clamp(m_progress, 0.0, 1.0);
    if (index == m_selectedIndex)
        return m_fromIndex == m_selectedIndex ? titleSelectedColor()
                                              : KTAnimator::lerp(titleColor(), titleSelectedColor(), p);
    if (index == m_fromIndex && p < 1.0)
        return KTAnimator::lerp(titleSelectedColor(), titleColor(), p);
    return titleColor();
}

bool KOCategoryTitleView::isAnimating() const {
    return KTAnimator::isAnimating(const_cast<KOCategoryTitleView*>(this), "selection");
}

void KOCategoryTitleView::selectItemAtIndex(int index) {
    if (index < 0 || index >= m_titles.size() || index == m_selectedIndex)
        return;
    m_fromIndex = m_selectedIndex;
    m_selectedIndex = index;
    m_progress = 0.0;
    KTAnimator::value(
        this, "selection", 0.0, 1.0, kSelectionDurationMs, KTTiming::easeOut(),
        [this](double value) {
            m_progress = value;
            update();
        },
        [this](bool finished) {
            // A move replaced by the next one leaves the state to it.
            if (!finished)
                return;
            m_progress = 1.0;
            m_fromIndex = m_selectedIndex;
            update();
        });
    update();
    emit didSelectedItemAtIndex(index);
}

void KOCategoryTitleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < m_titles.size(); ++i) {
        painter.setFont(i == m_selectedIndex ? m_titleSelectedFont : m_titleFont);
        painter.setPen(currentTitleColor(i));
        painter.drawText(cellRect(i), Qt::AlignCenter | Qt::TextSingleLine, m_titles[i]);
    }
    const QRectF indicator = indicatorRect();
    if (indicator.isNull())
        return;
    QPainterPath path;
    path.addRoundedRect(indicator, kIndicatorCornerRadius, kIndicatorCornerRadius);
    painter.fillPath(path, indicatorColor());
}

void KOCategoryTitleView::placeCells() {
    for (int i = 0; i < m_cells.size(); ++i)
        m_cells[i]->setGeometry(cellRect(i).toAlignedRect());
}

void KOCategoryTitleView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCells();
}

void KOCategoryTitleView::mousePressEvent(QMouseEvent* event) {
    // Taken, so the release comes here.
    event->accept();
}

void KOCategoryTitleView::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    for (int i = 0; i < m_titles.size(); ++i) {
        if (cellRect(i).contains(at)) {
            selectItemAtIndex(i);
            break;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

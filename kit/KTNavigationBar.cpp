/*
 * Arranges and paints the strip above a navigation controller's pages from what the current
 * KTNavigationItem holds. setItem() swaps the item and follows its changed signal, and each change
 * runs rebuild(), which fetches the title and widgets again and then calls relayout() to place
 * them. A resize runs relayout() alone. The page's widgets become children of the bar while they
 * are shown, but are held through QPointer, so that one deleted by its page reads as null here.
 */
#include "KTNavigationBar.h"

#include "KTFont.h"
#include "KTNavigationItem.h"
#include "KTPhoneProfile.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>

namespace {

// The default back button: a chevron in the tint colour.
class BackButton : public QAbstractButton {
public:
    explicit BackButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("back"));
    }
    QColor tint = Qt::black;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(isDown() ? tint.lighter(200) : tint, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        const double cy = height() / 2.0;
        const double x = 18;
        // In a button 44 pixels high cy is 22, so the chevron runs from (25, 14) to its tip at
        // (18, 22) and back to (25, 30).
        p.drawPolyline(QPolygonF({QPointF(x + 7, cy - 8), QPointF(x, cy), QPointF(x + 7, cy + 8)}));
    }
};

} // namespace

KTNavigationBar::KTNavigationBar(QWidget* parent) : QWidget(parent) {
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(KTFont::semibold(18));
    m_back = new BackButton(this);
    m_back->hide();
    connect(m_back, &QAbstractButton::clicked, this, &KTNavigationBar::backRequested);
    setTitleColor(Qt::black);
    // The bar tint may be translucent, so Qt has to paint what lies behind the bar first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

int KTNavigationBar::preferredHeight() {
    return KTPhoneProfile::current().topBarsHeight();
}

QAbstractButton* KTNavigationBar::backButton() const {
    return m_back;
}

// A null item is allowed and leaves an empty bar, which is what a controller without pages passes.
// The old item is disconnected first, so that changes to a covered page no longer rebuild the bar,
// and setting the same item twice does not connect it twice.
void KTNavigationBar::setItem(KTNavigationItem* item, bool showsBack) {
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    // The previous page's widgets stay with the previous page.
    for (QWidget* w : {m_left.data(), m_right.data(), m_titleView.data()})
        if (w && w->parentWidget() == this)
            w->hide();
    m_item = item;
    m_showsBack = showsBack;
    if (item)
        connect(item, &KTNavigationItem::changed, this, &KTNavigationBar::rebuild);
    rebuild();
}

void KTNavigationBar::rebuild() {
    // The item may have replaced a widget since the last call, and the old one would stay visible
    // under the new. The parent check leaves alone a widget that has since moved elsewhere.
    for (QWidget* w : {m_left.data(), m_right.data(), m_titleView.data()})
        if (w && w->parentWidget() == this)
            w->hide();
    m_left = m_item ? m_item->leftBarWidget() : nullptr;
    m_right = m_item ? m_item->rightBarWidget() : nullptr;
    m_titleView = m_item ? m_item->titleView() : nullptr;
    m_title->setText(m_item ? m_item->title() : QString());
    for (QWidget* w : {m_left.data(), m_right.data(), m_titleView.data()}) {
        if (!w)
            continue;
        // setParent() hides a widget, even when it already was a child of the bar's window, so
        // show() has to follow it.
        w->setParent(this);
        w->show();
    }
    // This must come before relayout(), which reads the button's visibility to decide how much
    // room to keep on the left.
    m_back->setVisible(!m_left && m_showsBack && !(m_item && m_item->hidesBackButton()));
    relayout();
    // The title is shown once placed (a label shown before it has a size measures itself), and
    // an empty one not at all: it would draw nothing. Either way its bold face is loaded only
    // when a title is drawn, not for a bar that stays hidden or a page without a title.
    m_title->setVisible(!m_titleView && !m_title->text().isEmpty());
}

// Works inward from both ends: the left and right widgets take their places first, and the title
// gets what remains between them. Everything is centred in the height below the status bar.
void KTNavigationBar::relayout() {
    const int top = KTPhoneProfile::current().statusBarHeight;
    const int h = height() - top;
    m_back->setGeometry(0, top, 44, h);
    int leftEdge = 8, rightEdge = width() - 8;
    if (m_left) {
        const QSize s = m_left->sizeHint().isValid() ? m_left->sizeHint() : QSize(44, h);
        // A size set explicitly on the widget wins over its size hint, and a widget with neither
        // gets 44 pixels by the bar's height.
        const int w = m_left->testAttribute(Qt::WA_Resized) ? m_left->width() : s.width();
        const int hh =
            std::min(h, m_left->testAttribute(Qt::WA_Resized) ? m_left->height() : std::max(s.height(), 0));
        m_left->setGeometry(8, top + (h - hh) / 2, w, hh);
        leftEdge = m_left->geometry().right() + 4;
    } else if (m_back->isVisible()) {
        leftEdge = 44;
    }
    if (m_right) {
        const QSize s = m_right->sizeHint().isValid() ? m_right->sizeHint() : QSize(44, h);
        const int w = m_right->testAttribute(Qt::WA_Resized) ? m_right->width() : s.width();
        const int hh =
            std::min(h, m_right->testAttribute(Qt::WA_Resized) ? m_right->height() : std::max(s.height(), 0));
        m_right->setGeometry(width() - 8 - w, top + (h - hh) / 2, w, hh);
        rightEdge = m_right->geometry().left() - 4;
    }
    // The title stays centred on the bar, narrowed symmetrically to clear both ends.
    const int inset = std::max(leftEdge, width() - rightEdge);
    // The larger of the two insets is used on both sides. On a bar 390 wide with the back button
    // (left edge 44) and no right widget (right edge 382), the inset is max(44, 8) = 44 and the
    // title is 302 wide. The outer max keeps the width from going negative when wide end widgets
    // meet.
    const QRect titleRect(inset, top, std::max(0, width() - 2 * inset), h);
    m_title->setGeometry(titleRect);
    if (m_titleView) {
        const QSize s =
            m_titleView->testAttribute(Qt::WA_Resized) ? m_titleView->size() : m_titleView->sizeHint();
        // A title view is shrunk to the title's rectangle but not stretched to it, then centred
        // there.
        const QSize fit(std::min(s.width(), titleRect.width()), std::min(s.height(), h));
        m_titleView->setGeometry(
            QRect(QPoint(0, 0), fit).translated(titleRect.center() - QRect(QPoint(0, 0), fit).center()));
    }
}

void KTNavigationBar::setBarTintColor(const QColor& color) {
    m_barTint = color;
    update();
}

void KTNavigationBar::setTitleFont(const QFont& font) {
    m_title->setFont(font);
}

void KTNavigationBar::setTitleColor(const QColor& color) {
    QPalette p = m_title->palette();
    p.setColor(QPalette::WindowText, color);
    m_title->setPalette(p);
}

void KTNavigationBar::setTintColor(const QColor& color) {
    m_tint = color;
    // The cast holds because the constructor makes m_back a BackButton and nothing here replaces
    // it.
    static_cast<BackButton*>(m_back)->tint = color;
    m_back->update();
    emit tintColorChanged(color);
}

void KTNavigationBar::setShadowHidden(bool hidden) {
    m_shadowHidden = hidden;
    update();
}

QString KTNavigationBar::titleText() const {
    return m_title->text();
}

void KTNavigationBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_barTint);
    // Half a logical pixel is one device pixel on a screen scaled by two.
    if (!m_shadowHidden)
        p.fillRect(QRectF(0, height() - 0.5, width(), 0.5), QColor(0, 0, 0, 40));
}

void KTNavigationBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

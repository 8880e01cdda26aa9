/*
 * Lays out text tags, draws them and handles taps on them. The view owns the tag list, and
 * relayout() gives each tag its rectangle; the inner content widget paints from those rectangles
 * and finds the tapped tag by them. Whatever changes a tag's size or place must therefore go
 * through relayout(), while a change of selection needs only a repaint. Taps found by the content
 * widget come back to the view through tapTag(), which runs the callbacks and applies the
 * selection limit.
 */
#include "KTTagCloudView.h"

#include "KTDrawing.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

// Draws the tags and turns a press and release on one tag (without a drag between) into a tap.
class KTTagCloudContent : public QWidget {
public:
    explicit KTTagCloudContent(KTTagCloudView* cloud) : QWidget(cloud), m_cloud(cloud) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const KTTagConfig& c = m_cloud->m_config;
        for (const KTTagCloudView::Tag& tag : m_cloud->m_tags) {
            const double radius = tag.selected ? c.selectedCornerRadius : c.cornerRadius;
            // The half pixel inset keeps the 1 wide border inside the tag: a tag 60 wide has its
            // path from 0.5 to 59.5, and the stroke covers 0 to 60.
            const QPainterPath path =
                KTDrawing::roundedPath(QRectF(tag.rect).adjusted(0.5, 0.5, -0.5, -0.5), radius);
            p.fillPath(path, tag.selected ? c.selectedBackgroundColor : c.backgroundColor);
            const QColor border = tag.selected ? c.selectedBorderColor : c.borderColor;
            if (border.alpha() > 0) {
                p.setPen(QPen(border, 1));
                p.drawPath(path);
            }
            p.setPen(tag.selected ? c.selectedTextColor : c.textColor);
            p.setFont(c.font);
            // Text can be wider than its tag once maxWidth or the view's width has cut the tag
            // down.
            const QString text = QFontMetrics(c.font).elidedText(tag.text, Qt::ElideRight, tag.rect.width());
            p.drawText(tag.rect, Qt::AlignCenter, text);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        m_pressAt = e->position().toPoint();
        m_pressed = true;
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint();
        // The distance is the sum of both axes: 5 across and 3 down is 8 and still a tap, 5 and 4
        // is a drag.
        if (!m_pressed || (at - m_pressAt).manhattanLength() > 8) {
            m_pressed = false;
            return;
        }
        m_pressed = false;
        for (int i = 0; i < m_cloud->m_tags.size(); ++i)
            if (m_cloud->m_tags[i].rect.contains(at)) {
                // didTapTag may change the tag list, so the loop must not go on after this call.
                m_cloud->tapTag(i);
                return;
            }
    }

private:
    KTTagCloudView* m_cloud;
    QPoint m_pressAt;
    bool m_pressed = false;
};

KTTagCloudView::KTTagCloudView(QWidget* parent) : KTScrollView(parent) {
    setWidget(new KTTagCloudContent(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    widget()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background: transparent;"));
    m_config.font = QFont();
}

void KTTagCloudView::setDefaultConfig(const KTTagConfig& config) {
    m_config = config;
    relayout();
}

void KTTagCloudView::setScrollDirection(ScrollDirection direction) {
    m_direction = direction;
    relayout();
}

void KTTagCloudView::setHorizontalSpacing(int spacing) {
    m_hSpacing = spacing;
    relayout();
}

void KTTagCloudView::setVerticalSpacing(int spacing) {
    m_vSpacing = spacing;
    relayout();
}

void KTTagCloudView::addTag(const QString& text) {
    m_tags.append(Tag{text, false, {}});
    relayout();
}

void KTTagCloudView::addTags(const QStringList& texts) {
    for (const QString& t : texts)
        m_tags.append(Tag{t, false, {}});
    // One layout for the whole batch, rather than one for each tag as with repeated addTag()
    // calls.
    relayout();
}

void KTTagCloudView::removeAllTags() {
    m_tags.clear();
    relayout();
}

QStringList KTTagCloudView::allTags() const {
    QStringList out;
    for (const Tag& t : m_tags)
        out << t.text;
    return out;
}

// Sets the state directly: the selection limit and the callbacks apply to taps only. An index out
// of range is ignored.
void KTTagCloudView::setTagSelected(int index, bool selected) {
    if (index < 0 || index >= m_tags.size())
        return;
    m_tags[index].selected = selected;
    widget()->update();
}

bool KTTagCloudView::isTagSelected(int index) const {
    return index >= 0 && index < m_tags.size() && m_tags[index].selected;
}

QList<int> KTTagCloudView::selectedIndexes() const {
    QList<int> out;
    for (int i = 0; i < m_tags.size(); ++i)
        if (m_tags[i].selected)
            out << i;
    return out;
}

QRect KTTagCloudView::tagRect(int index) const {
    return index >= 0 && index < m_tags.size() ? m_tags[index].rect : QRect();
}

void KTTagCloudView::tapTag(int index) {
    if (index < 0 || index >= m_tags.size())
        return;
    // A copy, so the string passed to didTapTag stays valid even if that callback clears the tags.
    const QString text = m_tags[index].text;
    if (shouldTapTag && !shouldTapTag(index, text))
        return;
    if (m_selectionOn) {
        Tag& tag = m_tags[index];
        // Deselecting is allowed whatever the limit. With a limit of 2 and two tags selected, a
        // tap on a third leaves it unselected, yet didTapTag is still called, with false.
        if (tag.selected)
            tag.selected = false;
        else if (m_selectionLimit <= 0 || selectedIndexes().size() < m_selectionLimit)
            tag.selected = true;
        widget()->update();
    }
    if (didTapTag)
        didTapTag(index, text, m_tags[index].selected);
}

QSize KTTagCloudView::tagSize(const QString& text) const {
    const QFontMetrics fm(m_config.font);
    int w = fm.horizontalAdvance(text) + m_config.extraSize.width();
    int h = fm.height() + m_config.extraSize.height();
    if (m_config.exactHeight > 0)
        h = m_config.exactHeight;
    // The maximum is applied after the minimum and so wins a conflict: a minimum of 80 with a
    // maximum of 60 gives 60.
    if (m_config.minWidth > 0)
        w = qMax(w, m_config.minWidth);
    if (m_config.maxWidth > 0)
        w = qMin(w, m_config.maxWidth);
    return {w, h};
}

void KTTagCloudView::relayout() {
    // Scroll bars are off and there is no frame: the view's width is the viewport's.
    const int width = qMax(0, this->width());
    int x = 0;
    int y = 0;
    int lineH = 0;
    int right = 0;
    for (Tag& tag : m_tags) {
        QSize s = tagSize(tag.text);
        if (m_direction == ScrollDirectionVertical) {
            s.setWidth(qMin(s.width(), width));
            // The test for x > 0 keeps a tag as wide as the view from leaving an empty line above
            // it. In a view 200 wide with spacing 8, tags of 90, 100 and 50 go to x = 0, x = 98
            // (ending at 198) and, since 206 + 50 is too much, x = 0 on the next line.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += lineH + m_vSpacing;
                lineH = 0;
            }
        }
        tag.rect = QRect(QPoint(x, y), s);
        x += s.width() + m_hSpacing;
        lineH = qMax(lineH, s.height());
        // QRect::right() is the last column inside the rectangle, hence the + 1. Unlike x, this
        // extent has no spacing after the last tag.
        right = qMax(right, tag.rect.right() + 1);
    }
    const int height = m_tags.isEmpty() ? 0 : y + lineH;
    m_content = QSize(m_direction == ScrollDirectionHorizontal ? qMax(right, width) : width, height);
    // The content fills at least the viewport's height, but m_content keeps the tags' own height
    // for contentHeight(): 68 of tags in a viewport of 200 still report 68.
    setContentSize(QSize(m_content.width(), qMax(m_content.height(), viewport()->height())));
    widget()->update();
}

int KTTagCloudView::contentHeight() const {
    return m_content.height();
}

void KTTagCloudView::resizeEvent(QResizeEvent* event) {
    KTScrollView::resizeEvent(event);
    // The width decides where lines wrap and the viewport's height is the content's minimum, so
    // both must be worked out again.
    relayout();
}

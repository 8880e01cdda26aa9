/*
 * Shows a row of page indicators, one child widget per page, with the current one set apart by
 * colour, image or size. Setters for looks run updateIndicatorViewsBehavior(); setters for sizes,
 * spacing and alignment run layoutIndicatorViews(). Both work on the indicator list, which is not
 * filled while hasHost() is false, so a page count set early waits until the control joins a
 * parent. When the count changes, the list is adjusted first and laid out second.
 */
#include "widgets/KOCarouselControl.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

// One indicator: a pill or dot of colour, or an image.
class KOCarouselIndicator : public QWidget {
public:
    using QWidget::QWidget;
    QColor color = Qt::transparent;
    QImage image;
    // As paintEvent() reads it: 0 stretches the image, 1 fits it inside, 2 fills and crops, and
    // other values centre it at its natural size.
    int contentMode = 4;
    double radius = 0;
    // The exact frame from the last layout; the widget's geometry is this rounded to whole pixels.
    QRectF frame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!image.isNull()) {
            // The natural size is in logical units: 20 x 20 pixels at ratio 2 count as 10 x 10.
            QRectF target(QPointF(0, 0), QSizeF(image.size()) / image.devicePixelRatio());
            const QRectF r = rect();
            if (contentMode == 0) {
                target = r;
            } else if (contentMode == 1 || contentMode == 2) {
                // A 20 x 10 image in an 8 x 8 indicator becomes 8 x 4 in mode 1 and 16 x 8 in mode
                // 2, where the widget's edges cut off the sides.
                QSizeF s = target.size();
                s.scale(r.size(), contentMode == 1 ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
                target.setSize(s);
            }
            target.moveCenter(r.center());
            p.drawImage(target, image);
            return;
        }
        if (color.alpha() == 0)
            return;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        p.fillPath(path, color);
    }
};

KOCarouselControl::KOCarouselControl(QWidget* parent) : QWidget(parent) {
    // The control only shows pages; it takes touches only when a caller turns that on.
    setUserInteractionEnabled(false);
}

void KOCarouselControl::setUserInteractionEnabled(bool enabled) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

QList<QWidget*> KOCarouselControl::indicatorViews() const {
    QList<QWidget*> out;
    for (auto* i : m_indicators)
        out << i;
    return out;
}

QRectF KOCarouselControl::indicatorFrame(int index) const {
    return index >= 0 && index < m_indicators.size() ? m_indicators[index]->frame : QRectF();
}

QColor KOCarouselControl::indicatorColor(int index) const {
    return index >= 0 && index < m_indicators.size() ? m_indicators[index]->color : QColor();
}

void KOCarouselControl::requestLayout() {
    if (!m_indicators.isEmpty())
        layoutIndicatorViews();
}

void KOCarouselControl::setNumberOfPages(qint64 pages) {
    if (pages == m_numberOfPages)
        return;
    m_numberOfPages = pages;
    // A current page that no longer exists falls back to the first, without valueChanged(): on
    // page 4, going from 5 pages to 3 selects page 0.
    if (m_currentPage >= pages)
        m_currentPage = 0;
    updateIndicatorViews();
    requestLayout();
}

void KOCarouselControl::setCurrentPage(qint64 page) {
    // The unsigned cast turns a negative page into a huge number, so one comparison refuses both
    // ends. The limit is the indicators made so far, so before there are any, every page is
    // refused.
    if (page == m_currentPage || quint64(page) >= quint64(m_indicators.size()))
        return;
    m_currentPage = page;
    // Positions depend on the current page only when its indicator has a size of its own.
    if (m_currentSize != m_size)
        requestLayout();
    updateIndicatorViewsBehavior(m_animating);
    if (isUserInteractionEnabled())
        emit valueChanged();
}

void KOCarouselControl::setCurrentPage(qint64 page, bool animate) {
    // The flag carries the choice into the other overload for this one call.
    m_animating = animate;
    setCurrentPage(page);
    m_animating = false;
}

void KOCarouselControl::setPageIndicatorSpaing(double spacing) {
    m_spacing = spacing;
    requestLayout();
}

// Five indicators 6 wide with spacing 10 and no insets need 4 * 16 + 6 = 70. With no indicators
// only the insets remain.
QSizeF KOCarouselControl::contentSize() const {
    const qint64 n = m_indicators.size();
    if (n == 0)
        return {m_inset.left() + m_inset.right(), m_inset.top() + m_inset.bottom()};
    return {(n - 1) * (m_size.width() + m_spacing) + m_size.width() + m_inset.left() + m_inset.right(),
            m_currentSize.height() + m_inset.top() + m_inset.bottom()};
}

void KOCarouselControl::setPageIndicatorTintColor(const QColor& color) {
    m_tint = color;
    updateIndicatorViewsBehavior();
}
void KOCarouselControl::setCurrentPageIndicatorTintColor(const QColor& color) {
    m_currentTint = color;
    updateIndicatorViewsBehavior();
}
void KOCarouselControl::setPageIndicatorImage(const QImage& image) {
    m_image = image;
    updateIndicatorViewsBehavior();
}
void KOCarouselControl::setCurrentPageIndicatorImage(const QImage& image) {
    m_currentImage = image;
    updateIndicatorViewsBehavior();
}

void KOCarouselControl::setPageIndicatorSize(const QSizeF& size) {
    if (size == m_size)
        return;
    m_size = size;
    // The current size follows only if it is unset or smaller both ways: from 6 x 6, a new size of
    // 8 x 8 raises it, while 8 x 4 leaves it.
    if (m_currentSize.isNull() ||
        (m_currentSize.width() < size.width() && m_currentSize.height() < size.height()))
        m_currentSize = size;
    requestLayout();
}

void KOCarouselControl::setCurrentPageIndicatorSize(const QSizeF& size) {
    if (size == m_currentSize)
        return;
    m_currentSize = size;
    requestLayout();
}

void KOCarouselControl::setContentHorizontalAlignment(int alignment) {
    m_hAlign = alignment;
    requestLayout();
}

void KOCarouselControl::setContentVerticalAlignment(int alignment) {
    m_vAlign = alignment;
    requestLayout();
}

bool KOCarouselControl::event(QEvent* e) {
    if (e->type() == QEvent::ParentAboutToChange || e->type() == QEvent::ParentChange) {
        // Indicators are made when the control joins a view, as the page count may have been
        // set before.
        if (e->type() == QEvent::ParentChange && parentWidget()) {
            m_forceUpdate = true;
            updateIndicatorViews();
            m_forceUpdate = false;
            requestLayout();
        }
    }
    return QWidget::event(e);
}

void KOCarouselControl::resizeEvent(QResizeEvent*) {
    requestLayout();
}

void KOCarouselControl::updateIndicatorViews() {
    if (!hasHost())
        return;
    if (m_indicators.size() == m_numberOfPages) {
        updateIndicatorViewsBehavior();
        return;
    }
    while (m_indicators.size() < m_numberOfPages) {
        auto* v = new KOCarouselIndicator(this);
        v->contentMode = m_contentMode;
        v->show();
        m_indicators << v;
    }
    // The lower bound of 0 ends the loop at an empty list even if the page count is negative.
    while (m_indicators.size() > qMax<qint64>(m_numberOfPages, 0))
        delete m_indicators.takeLast();
    updateIndicatorViewsBehavior();
}

void KOCarouselControl::updateIndicatorViewsBehavior(bool animated) {
    if (m_indicators.isEmpty() || !hasHost())
        return;
    // The early return leaves the lone indicator hidden; the show() in the loop below brings it
    // back once there are more pages.
    if (m_hidesForSinglePage && m_indicators.size() == 1) {
        m_indicators[0]->hide();
        return;
    }
    // A running animation would keep writing its own colours over the new ones. Stopped midway, it
    // leaves the colours then shown, and the next one starts from those.
    m_colourAnimation.stop();
    QList<QColor> from, to;
    for (int i = 0; i < m_indicators.size(); ++i) {
        KOCarouselIndicator* v = m_indicators[i];
        const bool current = i == m_currentPage;
        if (!m_image.isNull()) {
            v->contentMode = m_contentMode;
            v->image = current ? m_currentImage : m_image;
        } else {
            v->image = QImage();
            from << v->color;
            to << (current ? m_currentTint : m_tint);
            // The final colour is set at once, which is all an unanimated change needs; an
            // animated one puts the old colour back below.
            v->color = to.last();
        }
        v->show();
        v->update();
    }
    // from and to are filled only when there is no image, so the image test also guards the
    // indexing.
    if (animated && m_image.isNull() && m_animateDuring > 0) {
        // Colours move from the old page's to the new page's over the animation.
        for (int i = 0; i < m_indicators.size(); ++i)
            m_indicators[i]->color = from[i];
        m_colourAnimation =
            KTAnimator::animate(this, {}, qRound64(m_animateDuring * 1000), {}, [this, from, to](double t) {
                // The list may shrink or grow during the run, hence both bounds.
                for (int i = 0; i < m_indicators.size() && i < from.size(); ++i) {
                    const QColor& a = from[i];
                    const QColor& b = to[i];
                    m_indicators[i]->color = QColor::fromRgbF(
                        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
                    m_indicators[i]->update();
                }
            });
    }
}

void KOCarouselControl::layoutIndicatorViews() {
    const int n = m_indicators.size();
    if (n == 0)
        return;
    const double W = width(), H = height();
    const QSizeF P = m_size, C = m_currentSize;
    const double s = m_spacing;
    double x = 0, g = s;
    switch (m_hAlign) {
    case HorizontalAlignmentCenter:
        // Three indicators of 6, the current one 12 wide, spacing 10, width 100: x = (100 - 2 * 16
        // - 12) / 2 = 28, leaving 28 on the right too.
        x = (W - (n - 1) * (P.width() + s) - C.width()) / 2;
        break;
    case HorizontalAlignmentLeft:
        x = m_inset.left();
        break;
    case HorizontalAlignmentRight:
        x = W - ((n - 1) * (P.width() + s) + C.width()) - m_inset.right();
        break;
    case HorizontalAlignmentFill:
        x = m_inset.left();
        // The gap replaces the spacing: (100 - 3 * 6) / 2 = 41 for three of 6 in 100 without
        // insets. A single indicator has no gap, and n - 1 would be a division by zero.
        if (n >= 2)
            g = (W - m_inset.left() - m_inset.right() - n * P.width()) / (n - 1);
        break;
    default:
        x = 0;
    }
    // y is the row's centre line, not its top, so a taller current indicator stays level with the
    // others.
    double y = H / 2;
    switch (m_vAlign) {
    case VerticalAlignmentTop:
        y = m_inset.top() + C.height() / 2;
        break;
    case VerticalAlignmentBottom:
        y = H - C.height() / 2 - m_inset.bottom();
        break;
    case VerticalAlignmentFill:
        y = (H - m_inset.top() - m_inset.bottom()) / 2 + m_inset.top();
        break;
    default:
        break;
    }
    for (int i = 0; i < n; ++i) {
        KOCarouselIndicator* v = m_indicators[i];
        const QSizeF S = i == m_currentPage ? C : P;
        // Half the height rounds the ends fully: 6 x 6 is a dot, 12 x 6 a pill.
        v->radius = m_image.isNull() ? S.height() / 2 : 0;
        v->frame = QRectF(x, y - S.height() / 2, S.width(), S.height());
        v->setGeometry(v->frame.toRect());
        v->update();
        // x advances unrounded, so pixel rounding does not add up along the row, and by the
        // indicator's own width, so a wider current one shifts those after it.
        x += S.width() + g;
    }
}

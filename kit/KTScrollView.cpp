/*
 * Turns pans, wheel steps, keys and direct calls into scroll bar values, which hold the offset
 * within the content, plus an overshoot that is shown by shifting the viewport. A pan is fed to
 * QScroller as press, move and release; the scroller answers with prepare and scroll events, which
 * viewportEvent turns into bar values and overshoot. Changes of the offset end in notifyScroll(),
 * which calls the subclass hook first and then emits didScroll if the offset differs from the last
 * report. Code that sets a position directly stops the scroller first, as its next event would
 * otherwise move the content away again.
 */
#include "KTScrollView.h"

#include "KTPanGestureRecognizer.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScrollEvent>
#include <QScroller>
#include <QScrollerProperties>
#include <QWheelEvent>
#include <algorithm>

namespace {
// Gives the scroller its timestamps in milliseconds. It works out the fling's speed from their
// differences, so the inputs of a gesture must share this one clock; its starting point does not
// matter.
qint64 inputClock() {
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}
} // namespace

KTScrollView::KTScrollView(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    auto* content = new QWidget;
    content->resize(1, 1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    updateScrollerProperties();

    // Dragging goes through our own recogniser, which feeds the scroller: buttons in the content
    // keep working for taps, and a drag that starts on one does not click it.
    m_pan = new KTPanGestureRecognizer(viewport());
    // Decides once, as the pan is about to begin, who gets it. The answer stays in m_panScrolls
    // for the whole gesture, so a pan cannot change from scrolling to a subclass's use halfway.
    m_pan->setShouldBegin([this](KTGestureRecognizer* g) {
        auto* pan = static_cast<KTPanGestureRecognizer*>(g);
        const QPointF delta = pan->translation();
        m_panScrolls = shouldScrollForPan(delta, pan->startLocation());
        // The pan still has to begin when the subclass takes it, as its moves reach panMoved()
        // through the action below. This comes before the check of m_scrollEnabled, so such a pan
        // works with scrolling switched off.
        if (!m_panScrolls)
            return true;
        if (!m_scrollEnabled)
            return false;
        const QPointF max = maximumContentOffset();
        // With content 1200 wide in a view 400 wide and no height to spare, max is (800, 0): a
        // delta of (9, 3) begins the pan, while (3, 9) is refused even with bounces on.
        const bool horizontal = std::abs(delta.x()) > std::abs(delta.y());
        // A drag across the only scrolling direction is left to recognisers further out.
        return horizontal ? max.x() > 0 : (max.y() > 0 || (m_bounces && max.x() <= 0));
    });
    m_pan->setAction([this](KTGestureRecognizer* g) {
        auto* pan = static_cast<KTPanGestureRecognizer*>(g);
        if (!m_panScrolls) {
            panMoved(pan->translation(), int(g->state()));
            return;
        }
        QScroller* s = scroller();
        switch (g->state()) {
        case KTGestureRecognizer::StateBegan:
            m_dragging = true;
            emit willBeginDragging();
            // The press is reported where the finger went down and followed at once by a move to
            // where it is now, so the distance covered before the pan was recognised is not lost.
            s->handleInput(QScroller::InputPress, pan->startLocation(), inputClock());
            s->handleInput(QScroller::InputMove, pan->location(), inputClock());
            break;
        case KTGestureRecognizer::StateChanged:
            s->handleInput(QScroller::InputMove, pan->location(), inputClock());
            break;
        case KTGestureRecognizer::StateEnded:
        case KTGestureRecognizer::StateCancelled:
            // The release comes before the signal because it decides whether a fling follows: only
            // then does isDecelerating() give the right value for willDecelerate.
            s->handleInput(QScroller::InputRelease, pan->location(), inputClock());
            m_dragging = false;
            emit didEndDragging(isDecelerating());
            break;
        default:
            break;
        }
    });
    connect(scroller(), &QScroller::stateChanged, this, [this](QScroller::State state) {
        if (state == QScroller::Inactive) {
            emit didEndDecelerating();
            // A scroller stopped in the middle of a bounce sends no further events, which would
            // leave the viewport shifted; it is put back here and the changed offset reported.
            if (!m_overshoot.isNull()) {
                resetOvershoot();
                notifyScroll();
            }
        }
    });
}

KTScrollView::~KTScrollView() {
    // Stopping can run the stateChanged handler once more, so it is done while the bars and the
    // viewport still exist. A subclass is already destroyed by now, and contentOffsetChanged()
    // resolves to the empty version of this class.
    QScroller::scroller(viewport())->stop();
}

void KTScrollView::resetOvershoot() {
    if (m_overshoot.isNull())
        return;
    viewport()->move(viewport()->pos() + m_overshoot.toPoint());
    m_overshoot = {};
}

QScroller* KTScrollView::scroller() const {
    return QScroller::scroller(viewport());
}

void KTScrollView::updateScrollerProperties() {
    // Starts from the scroller's current properties, so metrics not named below keep their values.
    QScrollerProperties p = QScroller::scroller(viewport())->scrollerProperties();
    const QVariant policy = QVariant::fromValue(m_bounces ? QScrollerProperties::OvershootWhenScrollable
                                                          : QScrollerProperties::OvershootAlwaysOff);
    // Always bouncing needs both flags: with m_bounces off, the vertical policy is off as well.
    const QVariant vertical = m_bounces && m_alwaysBounceVertical
                                  ? QVariant::fromValue(QScrollerProperties::OvershootAlwaysOn)
                                  : policy;
    p.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, vertical);
    p.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, policy);
    // The recogniser has already decided that this is a drag, so the scroller's own threshold, in
    // metres, is kept to a millimetre.
    p.setScrollMetric(QScrollerProperties::DragStartDistance, 0.001);
    p.setScrollMetric(QScrollerProperties::DecelerationFactor, 0.2);
    p.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.4);
    p.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.15);
    p.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0.0);
    QScroller::scroller(viewport())->setScrollerProperties(p);
}

QSize KTScrollView::contentSize() const {
    return widget()->size();
}

void KTScrollView::setContentSize(const QSize& size) {
    // Each side is at least 1, so an empty or negative size becomes a one-pixel content widget.
    const QSize s(std::max(size.width(), 1), std::max(size.height(), 1));
    if (widget()->size() == s)
        return;
    widget()->resize(s);
    if (m_paging)
        setPagingEnabled(true);
    notifyScroll();
}

QPointF KTScrollView::contentOffset() const {
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()) + m_overshoot;
}

QPointF KTScrollView::maximumContentOffset() const {
    return QPointF(horizontalScrollBar()->maximum(), verticalScrollBar()->maximum());
}

QRectF KTScrollView::visibleRect() const {
    return QRectF(contentOffset(), QSizeF(viewport()->size()));
}

void KTScrollView::setContentOffset(const QPointF& offset, bool animated) {
    const QPointF max = maximumContentOffset();
    // A target past the ends is pulled back into range, so a bounce cannot be set from here: with
    // a maximum of 800, 950 becomes 800 and -20 becomes 0.
    const QPointF target(std::clamp(offset.x(), 0.0, max.x()), std::clamp(offset.y(), 0.0, max.y()));
    if (animated) {
        // Returns at once; the offset then changes over 300 ms through the scroll events, and
        // isDecelerating() is true meanwhile.
        scroller()->scrollTo(target, 300);
        return;
    }
    scroller()->stop();
    resetOvershoot();
    horizontalScrollBar()->setValue(qRound(target.x()));
    verticalScrollBar()->setValue(qRound(target.y()));
    // Needed although the bars report their own changes: if only an overshoot was removed, no bar
    // value changed.
    notifyScroll();
}

void KTScrollView::scrollRectToVisible(const QRect& rect, bool animated) {
    // Moves as little as possible. QRect's bottom and right are the last pixels inside, hence the
    // + 1: in a view 400 high at offset 0, a rect with top 500 and height 50 has bottom 549, so
    // the offset becomes 550 - 400 = 150. A rect already in view leaves the offset alone, but
    // setContentOffset() still stops a running scroll when not animated.
    QPointF o = contentOffset();
    const QSize v = viewport()->size();
    if (rect.top() < o.y())
        o.setY(rect.top());
    else if (rect.bottom() + 1 > o.y() + v.height())
        o.setY(rect.bottom() + 1 - v.height());
    if (rect.left() < o.x())
        o.setX(rect.left());
    else if (rect.right() + 1 > o.x() + v.width())
        o.setX(rect.right() + 1 - v.width());
    setContentOffset(o, animated);
}

void KTScrollView::setPagingEnabled(bool paging) {
    m_paging = paging;
    QScroller* s = scroller();
    if (paging) {
        // Snap points start at 0 and repeat every viewport length. The minimum of 1 keeps the
        // interval above zero while the view has no size yet.
        s->setSnapPositionsY(0, std::max(1, viewport()->height()));
        s->setSnapPositionsX(0, std::max(1, viewport()->width()));
    } else {
        s->setSnapPositionsY(QList<qreal>());
        s->setSnapPositionsX(QList<qreal>());
    }
}

void KTScrollView::setBounces(bool bounces) {
    m_bounces = bounces;
    updateScrollerProperties();
}

void KTScrollView::setAlwaysBounceVertical(bool always) {
    m_alwaysBounceVertical = always;
    updateScrollerProperties();
}

void KTScrollView::setScrollEnabled(bool enabled) {
    m_scrollEnabled = enabled;
    if (!enabled)
        scroller()->stop();
}

bool KTScrollView::isDecelerating() const {
    return scroller()->state() == QScroller::Scrolling;
}

bool KTScrollView::viewportEvent(QEvent* event) {
    // The scroller talks to the viewport: it asks where the content is and how far it may go,
    // then moves it. Past the ends the viewport itself is shifted to show the bounce.
    if (event->type() == QEvent::ScrollPrepare) {
        auto* se = static_cast<QScrollPrepareEvent*>(event);
        se->setViewportSize(QSizeF(viewport()->size()));
        // The range leaves the bounce out, so the scroller reports anything past it separately as
        // overshoot distance.
        se->setContentPosRange(
            QRectF(0, 0, horizontalScrollBar()->maximum(), verticalScrollBar()->maximum()));
        se->setContentPos(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()));
        se->accept();
        return true;
    }
    if (event->type() == QEvent::Scroll) {
        auto* se = static_cast<QScrollEvent*>(event);
        horizontalScrollBar()->setValue(qRound(se->contentPos().x()));
        verticalScrollBar()->setValue(qRound(se->contentPos().y()));
        const QPointF overshoot = se->overshootDistance();
        // The viewport is already shifted by the old overshoot, so it moves by the difference
        // only. Going from 0 to -30 at the top moves it 30 pixels down, and contentOffset() then
        // gives -30.
        const QPoint delta = (m_overshoot - overshoot).toPoint();
        if (!delta.isNull())
            viewport()->move(viewport()->pos() + delta);
        m_overshoot = overshoot;
        notifyScroll();
        se->accept();
        return true;
    }
    return QScrollArea::viewportEvent(event);
}

void KTScrollView::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    notifyScroll();
}

void KTScrollView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // A page is as long as the viewport, so the snap points have to be set again for the new size.
    if (m_paging)
        setPagingEnabled(true);
    notifyScroll();
}

void KTScrollView::notifyScroll() {
    const QPointF o = contentOffset();
    // Called even when the offset is unchanged, as a new size also alters what is visible. It runs
    // before the signal, so listeners find the subclass's layout done.
    contentOffsetChanged();
    if (o != m_lastReported) {
        m_lastReported = o;
        emit didScroll(o);
    }
}

bool KTScrollView::turnPages(int pages) {
    const QSize v = viewport()->size();
    if (pages == 0 || v.isEmpty())
        return false;
    // Pages run along the axis with room to scroll.
    const bool across = horizontalScrollBar()->maximum() > 0;
    const int pageSize = across ? v.width() : v.height();
    const int max = across ? horizontalScrollBar()->maximum() : verticalScrollBar()->maximum();
    const int at = across ? horizontalScrollBar()->value() : verticalScrollBar()->value();
    // From the page it rests on, or the one it is nearest to while it moves.
    const int page = (at + pageSize / 2) / pageSize;
    // The last page may be cut short by the maximum. With pages of 400, a value of 850 and a
    // maximum of 1000, page is 1050 / 400 = 2; one page on would be 1200 and becomes 1000. Another
    // turn forward gives 1000 again and returns false.
    const int target = std::clamp((page + pages) * pageSize, 0, max);
    if (target == at)
        return false;
    scroller()->stop();
    QPointF offset = contentOffset();
    (across ? offset.rx() : offset.ry()) = target;
    setContentOffset(offset);
    // A jump from rest does not change the scroller's state, so the signal that the view has come
    // to rest is sent by hand.
    emit didEndDecelerating();
    return true;
}

bool KTScrollView::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

void KTScrollView::wheelEvent(QWheelEvent* event) {
    if (!m_paging || !m_scrollEnabled) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // A notch is 120; a touchpad's small steps add up to one.
    const QPoint delta = event->angleDelta();
    m_wheelAngle += std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    const int notches = m_wheelAngle / 120;
    // The remainder is kept for the next event: three steps of 50 make 150, which is one notch
    // with 30 left over. Division rounds towards zero, so -150 leaves -30 in the same way.
    m_wheelAngle -= notches * 120;
    // Turns one page however many notches a single event brings; a positive angle goes back.
    if (notches != 0)
        turnPages(notches > 0 ? -1 : 1);
    event->accept();
}

void KTScrollView::keyPressEvent(QKeyEvent* event) {
    if (!m_scrollEnabled) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // With Ctrl, Alt or the like held, key becomes 0, which matches no case below, and the event
    // goes to QScrollArea.
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    // Space and Shift+Space page, Home and End go to the ends, as in a browser.
    const int key = !plain                          ? 0
                    : event->key() == Qt::Key_Space ? (shift ? int(Qt::Key_PageUp) : int(Qt::Key_PageDown))
                                                    : event->key();
    const bool across = horizontalScrollBar()->maximum() > 0 && verticalScrollBar()->maximum() == 0;
    QScrollBar* bar = across ? horizontalScrollBar() : verticalScrollBar();
    if (!m_paging) {
        if (key == Qt::Key_Home || key == Qt::Key_End) {
            // A fling still running would carry the content away from the end it was just put at.
            scroller()->stop();
            bar->setValue(key == Qt::Key_Home ? bar->minimum() : bar->maximum());
            event->accept();
        } else if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            bar->triggerAction(key == Qt::Key_PageDown ? QAbstractSlider::SliderPageStepAdd
                                                       : QAbstractSlider::SliderPageStepSub);
            event->accept();
        } else {
            QScrollArea::keyPressEvent(event);
        }
        return;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        turnPages(-1);
        event->accept();
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        turnPages(1);
        event->accept();
        return;
    case Qt::Key_Home:
    case Qt::Key_End: {
        const int pageSize = across ? viewport()->width() : viewport()->height();
        // Counts pages with the same rounding as turnPages(). With pages of 400, a value of 810
        // and a maximum of 1200, at is 2 and last is 3: End turns 1 page and Home turns -2. A view
        // without size gives 0, which turns nothing.
        const int at = pageSize > 0 ? (bar->value() + pageSize / 2) / pageSize : 0;
        const int last = pageSize > 0 ? (bar->maximum() + pageSize / 2) / pageSize : 0;
        turnPages(key == Qt::Key_Home ? -at : last - at);
        event->accept();
        return;
    }
    default:
        QScrollArea::keyPressEvent(event);
    }
}

#pragma once

#include <QPointF>
#include <QScrollArea>
#include <QSize>

class QScroller;
class KTPanGestureRecognizer;

// A scroll area in the phone's manner: dragging anywhere scrolls kinetically (QScroller) with a
// bounce past the ends, the offset is reported including the bounce (negative when pulled past
// the top), and paging snaps to whole pages. The content is one widget (contentWidget()) whose
// size is the content size.
class KTScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit KTScrollView(QWidget* parent = nullptr);
    ~KTScrollView() override;

    QWidget* contentWidget() const { return widget(); }
    QSize contentSize() const;
    void setContentSize(const QSize& size);

    // The visible area's top-left in content coordinates, the bounce included.
    QPointF contentOffset() const;
    void setContentOffset(const QPointF& offset, bool animated = false);
    // The largest offset that shows the end of the content.
    QPointF maximumContentOffset() const;
    // The visible rectangle in content coordinates.
    QRectF visibleRect() const;
    void scrollRectToVisible(const QRect& rect, bool animated);

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool paging);
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces);
    // Content shorter than the view can still be pulled up and down past its ends (off by
    // default, as without it there is nothing to scroll).
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool always);
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    // Whether the user is dragging or the content still moves on its own.
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const;

    QScroller* scroller() const;
    KTPanGestureRecognizer* panGestureRecognizer() const { return m_pan; }

signals:
    void didScroll(QPointF offset);
    void willBeginDragging();
    void didEndDragging(bool willDecelerate);
    void didEndDecelerating();

protected:
    // A paged view turns one whole page a wheel notch or an arrow key and rests on it, as a
    // drag's fling does; other views scroll as Qt's do.
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The focus moves on as Qt moves it, and the view stays where it is: QScrollArea would scroll
    // to its focus child, and a row a list takes away as it scrolls (hidden, for its cell to show
    // another row) passes the focus on this way, with the list laying out the rows of its new place.
    // It would jump back to where the row was and show none of them. The window's keyboard brings
    // a control it gives the focus to into view itself.
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    // Called on every change of the offset; subclasses lay out what became visible.
    virtual void contentOffsetChanged() {}
    // A pan on the content began in this direction; a subclass may take it for itself (a row
    // swipe) by returning false, in which case it gets the pan's moves through panMoved().
    virtual bool shouldScrollForPan(const QPointF& delta, const QPointF& start) {
        Q_UNUSED(delta);
        Q_UNUSED(start);
        return true;
    }
    virtual void panMoved(const QPointF& translation, int state) {
        Q_UNUSED(translation);
        Q_UNUSED(state);
    }

private:
    void updateScrollerProperties();
    void resetOvershoot();
    void notifyScroll();
    KTPanGestureRecognizer* m_pan = nullptr;
    QPointF m_overshoot;
    bool m_paging = false;
    // Turns the paged view by pages (negative: back); false when it cannot move that way.
    bool turnPages(int pages);
    int m_wheelAngle = 0;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_scrollEnabled = true;
    bool m_dragging = false;
    bool m_panScrolls = true;
    QPointF m_lastReported{-1e9, -1e9};
};

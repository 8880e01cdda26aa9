#pragma once

#include "KTPanGestureRecognizer.h"

// A pan that starts within edgeWidth of one edge of the view and moves away from it, mostly
// horizontally: the back-swipe.
class KTScreenEdgePanGestureRecognizer : public KTPanGestureRecognizer {
    Q_OBJECT
public:
    enum Edge : int { EdgeLeft = 0, EdgeRight = 1 };
    explicit KTScreenEdgePanGestureRecognizer(QWidget* view,
                                              std::function<void(KTGestureRecognizer*)> action = {});
    Edge edge = EdgeLeft;
    double edgeWidth = 24;

protected:
    bool acceptsPressAt(const QPointF& pos) const override;
    bool canBeginWith(const QPointF& delta) const override;
};

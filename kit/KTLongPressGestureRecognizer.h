#pragma once

#include "KTGestureRecognizer.h"
#include "KTScheduler.h"

// A press held still for minimumPressDuration: begins then, reports moves while held, ends on
// release. Moving more than allowableMovement before it begins fails it.
class KTLongPressGestureRecognizer : public KTGestureRecognizer {
    Q_OBJECT
public:
    explicit KTLongPressGestureRecognizer(QWidget* view,
                                          std::function<void(KTGestureRecognizer*)> action = {});
    qint64 minimumPressDuration = 500;
    double allowableMovement = 10;

    void pressed(const QPointF& pos, qint64 time) override;
    void moved(const QPointF& pos, qint64 time) override;
    void released(const QPointF& pos, qint64 time) override;
    void cancelled() override;

private:
    KTScopedTimer m_timer;
    QPointF m_start;
};

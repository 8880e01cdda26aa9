#pragma once

#include "KTGestureRecognizer.h"

// Recognises a number of taps in a row (numberOfTapsRequired, 1 by default) and fires once on the
// release of the last one. Taps belong to one row while each starts within maximumTapInterval of
// the previous release and near the first tap; a press held too long or moved too far fails.
class KTTapGestureRecognizer : public KTGestureRecognizer {
    Q_OBJECT
public:
    explicit KTTapGestureRecognizer(QWidget* view, std::function<void(KTGestureRecognizer*)> action = {});

    int numberOfTapsRequired() const { return m_required; }
    void setNumberOfTapsRequired(int taps) { m_required = std::max(1, taps); }
    int tapCount() const { return m_count; }

    qint64 maximumTapInterval = 350; // ms between a release and the next press
    qint64 maximumPressDuration = 1000;
    double allowableMovement = 12;

    void pressed(const QPointF& pos, qint64 time) override;
    void moved(const QPointF& pos, qint64 time) override;
    void released(const QPointF& pos, qint64 time) override;
    void cancelled() override;

protected:
    void reset() override;

private:
    int m_required = 1;
    int m_count = 0;
    qint64 m_lastRelease = 0;
    qint64 m_pressTime = 0;
    QPointF m_first;
    bool m_moved = false;
};

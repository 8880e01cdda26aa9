#pragma once

#include "cooking/KOProgressRing.h"

// The small ring of the floating ball and its list item: a colour ring (preheat), a plain ring
// (cooking) or a rotating ring that is always full with a gradient sweep its owner spins
// (keep warm).
class KONormalProgressView : public KOProgressRing {
    Q_OBJECT
public:
    KONormalProgressView(const QRectF& frame, const KOProgressConfig& config, QWidget* parent = nullptr);

    // The three looks the ball and the list item use.
    static KOProgressConfig preheatConfig();
    static KOProgressConfig workingConfig();
    static KOProgressConfig keepWarmConfig();

protected:
    bool isAlwaysFull() const override { return config().isRotate; }
    void paintEvent(QPaintEvent* event) override;
};

#pragma once

#include "cooking/KOProgressRing.h"

// The large ring of the cooking card. A needle ring shows a band that grows clockwise from
// 12 o'clock with its glows and drifting particles inside the revealed sector and an arrow needle
// at its head; a gradient ring shows the whole band under a gradient sweep that its owner spins.
class KOEmitterCircleProgress : public KOProgressRing {
    Q_OBJECT
public:
    KOEmitterCircleProgress(const QRectF& frame, const KOProgressConfig& config, QWidget* parent = nullptr);

    // Shows or hides the needle of a needle ring; a gradient ring has none.
    void updateHiddenNeedleStatus(bool show);
    bool isNeedleShown() const { return m_needleShown; }
    // Inset of the band from the view's edge and the band's outer diameter.
    double inset() const;
    double bandDiameter() const;

protected:
    bool isAlwaysFull() const override { return !config().isShowNeedle; }
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool m_needleShown = true;
    KTDisplayLink* m_particles;
};

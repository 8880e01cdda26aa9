#pragma once

#include "cooking/KOFloatingBallEffectView.h"
#include "cooking/KONormalProgressView.h"

#include <QWidget>

class KTImageView;
class KTLabel;

// The one row of the floating list: a dark plate 178 x 60 that repeats what the ball shows,
// larger and with the clock or status text beside the ring. The entrance widens it to fit its
// text; the height stays 60.
class KOFloatItemView : public QWidget, public KTFocusShape {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 60;
    static constexpr int kItemWidth = 178;

    explicit KOFloatItemView(QWidget* parent = nullptr);

    // Sets the frame and lays the plate and the back picture over it.
    void setFrame(const QRect& frame);
    void setCorners(unsigned corners);
    unsigned corners() const { return m_corners; }
    // The plate as drawn (a capsule, flat at the window's edge): the keyboard's ring follows it.
    KTOutline focusOutline() const override;
    int itemType() const { return m_itemType; }
    void setItemType(int type) { m_itemType = type; }

    KTImageView* backImageView() const { return m_back; }
    KOFloatingBallEffectView* effectView() const { return m_effect; }
    KONormalProgressView* preHeatProgressView() const { return m_preHeat; }
    KONormalProgressView* workingProgressView() const { return m_working; }
    KONormalProgressView* keepWarmProgressView() const { return m_keepWarm; }
    KTImageView* completeImageView() const { return m_complete; }
    KTImageView* recipeImageView() const { return m_recipe; }
    KTLabel* timeLabel() const { return m_time; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutItem();

    KTImageView* m_back;
    KOFloatingBallEffectView* m_effect;
    KONormalProgressView* m_preHeat;
    KONormalProgressView* m_keepWarm;
    KONormalProgressView* m_working;
    KTImageView* m_complete;
    KTImageView* m_recipe;
    KTLabel* m_time;
    unsigned m_corners = 0;
    int m_itemType = 0;
};

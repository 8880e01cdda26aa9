#pragma once

#include "session/KOShellGateway.h"

#include <KTViewController.h>

#include <QPointer>

// A floating ball for the shell's tests: keeps what the tab bar last told it (shown or not, the
// tab, the oven page) and counts the stops of its cooking clock. It has no show rule of its own:
// what it reports is the tab bar's decision.
class TestFloatBall : public KOFloatBall {
public:
    void updateSmartOvenShadow(const QJsonObject& shadow) override {
        if (shadow.isEmpty())
            shown = false;
    }
    void ko_showFloatBall() override { shown = true; }
    void ko_dimissFloatBall() override { shown = false; }
    int selectedTabBarIndex() const override { return m_selectedTabBarIndex; }
    void setSelectedTabBarIndex(int index) override { m_selectedTabBarIndex = index; }
    void setSnapVc(KTViewController* page) override { m_snapVc = page; }
    KTViewController* snapVc() const override { return m_snapVc; }
    void disposableCookingTimer() override { ++cookingTimerStops; }

    bool shown = false;
    int cookingTimerStops = 0;

private:
    int m_selectedTabBarIndex = 0;
    QPointer<KTViewController> m_snapVc;
};

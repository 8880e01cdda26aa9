#pragma once

#include "../cooking/CookingTestSupport.h"

#include "cooking/KOCookingViewModel.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "oven/KOControlCookSetting.h"
#include "shadow/KOControlViewModel.h"

#include <KTManualScheduler.h>
#include <KTViewController.h>
#include <KTWindow.h>

#include <gtest/gtest.h>

// The oven tab's parts the cook settings read and open sheets on: a page in a phone window, the
// oven-state and cooking-card view models fed with one shadow at a time, and the page's own mode
// catalogue. No gateway: a test that sends puts its own sender in.
class CookSettingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        window.resize(375, 812);
        window.setRootViewController(&page);
        // The cooking card's model, as the card makes it.
        card.setUserTimer(true);
    }
    void TearDown() override {
        setting.closeChangeSheet();
        setting.closePanel();
        clock->advance(1000);
        window.setRootViewController(nullptr);
        KTScheduler::install(nullptr);
    }
    void feed(const QJsonObject& device, const QJsonObject& control) {
        const QJsonObject shadow = ovenShadow(device, control);
        state.updateSmartOvenShadow(shadow);
        card.updateSmartOvenShadow(shadow);
    }

    std::shared_ptr<KTManualScheduler> clock;
    KTWindow window;
    KTViewController page;
    KOControlViewModel state;
    KOCookingViewModel card;
    KOQuilOvenFunViewModel catalogue;
    KOControlCookSetting setting{&page, &state, &card, &catalogue, nullptr};
};

// The preheat temperature page reports its copy on Start and nothing otherwise; the caller's
// setting never changes.
#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOPreheatTemp.h"
#include "widgets/KOView.h"

#include <KTView.h>

#include <KTManualScheduler.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "TestTextCheck.h"

namespace {

class PreheatTempTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        host.resize(375, 812);
        setting = std::make_shared<KOQuilOvenModeSetViewModel>(
            KOQuilOvenFunSetModel::fromVariant(QVariantMap{{"type", "2"},
                                                           {"tempUnit", "C"},
                                                           {"minRealValue", "100"},
                                                           {"maxRealValue", "230"},
                                                           {"unitValue", "5"},
                                                           {"defaultValue", "175"},
                                                           {"canControlled", "1"}}));
    }
    void TearDown() override { KTScheduler::install(nullptr); }
    KOPreheatTemp* open() {
        return KOPreheatTemp::showInView(&host, QString(), QStringLiteral("空气炸"), setting,
                                         [this](const KOQuilOvenModeSetViewModelPtr& chosen) {
                                             reports
                                                 << (chosen ? chosen->currentValue() : QStringLiteral("nil"));
                                         });
    }
    std::shared_ptr<KTManualScheduler> clock;
    QWidget host;
    KOQuilOvenModeSetViewModelPtr setting;
    QStringList reports;
};

TEST_F(PreheatTempTest, StartReportsTheCopyCancelReportsNothing) {
    auto* page = open();
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("空气炸温度"));
    EXPECT_EQ(page->commitBtn()->text(), QStringLiteral("开始空气炸"));
    EXPECT_EQ(page->commitBtn()->width(), 164); // half of 375 less 24, rounded
    ASSERT_TRUE(page->setPickView()->selectValue(QStringLiteral("200")));
    page->commitBtn()->click();
    clock->advance(250);
    EXPECT_EQ(reports, QStringList{QStringLiteral("200")});
    EXPECT_EQ(setting->currentValue(), QStringLiteral("175"));

    page = open();
    page->setPickView()->selectValue(QStringLiteral("210"));
    QPointer<KOPreheatTemp> closed(page);
    page->cancleBtn()->click();
    clock->advance(250);
    EXPECT_EQ(reports, (QStringList{"200", "nil"}));
    EXPECT_EQ(setting->currentValue(), QStringLiteral("175"));
    // The page has left its host and reported; it is gone once the event loop has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
}

// Two taps on Start inside the close animation start one preheat, and the owner's dismiss of a
// page that is already closing reports nothing more.
TEST_F(PreheatTempTest, StartTappedTwiceWhileClosingReportsOnce) {
    auto* page = open();
    page->commitBtn()->click();
    clock->advance(100);
    page->commitBtn()->click();
    page->dismiss();
    clock->advance(100);
    page->cancleBtn()->click();
    clock->advance(400);
    EXPECT_EQ(reports, QStringList{QStringLiteral("175")});
}

// The page grows in from 0.8 and fades in over 0.5 s, and closes in 0.25 s back to 0.8 and clear;
// while it closes a tap goes to the page beneath it.
TEST_F(PreheatTempTest, ShowsAndClosesWithItsAnimations) {
    auto* below = new QPushButton(&host);
    below->setGeometry(host.rect());
    host.show();
    auto* page = open();
    EXPECT_DOUBLE_EQ(KTView::alpha(page), 0.0);
    EXPECT_DOUBLE_EQ(KOView::scale(page), 0.8);
    clock->advance(250);
    EXPECT_GT(KTView::alpha(page), 0.0);
    clock->advance(300);
    EXPECT_DOUBLE_EQ(KTView::alpha(page), 1.0);
    EXPECT_DOUBLE_EQ(KOView::scale(page), 1.0);
    EXPECT_NE(host.childAt(20, 400), below);
    EXPECT_DOUBLE_EQ(page->setPickView()->itemHeight(), 90.0); // 90 * s on a 375-point screen
    // The 18-point title row, grown about its middle to the font's line.
    EXPECT_GE(page->titleLabel()->height(), 18);
    EXPECT_EQ(KTTestSupport::cutOf(page->titleLabel()), "");
    page->dismiss();
    EXPECT_EQ(host.childAt(20, 400), below);
    clock->advance(125);
    EXPECT_LT(KTView::alpha(page), 1.0);
    EXPECT_LT(KOView::scale(page), 1.0);
    clock->advance(150);
    EXPECT_EQ(reports, QStringList{QStringLiteral("nil")});
}

} // namespace

// The preheat temperature page reports its copy on Start and nothing otherwise; the caller's
// setting never changes.
#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOPreheatTemp.h"

#include <KTManualScheduler.h>

#include <QLabel>
#include <QPushButton>
#include <QVariantMap>
#include <gtest/gtest.h>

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
    page->cancleBtn()->click();
    clock->advance(250);
    page->dismiss();
    clock->advance(250);
    EXPECT_EQ(reports, (QStringList{"200", "nil", "nil"}));
    EXPECT_EQ(setting->currentValue(), QStringLiteral("175"));
}

} // namespace

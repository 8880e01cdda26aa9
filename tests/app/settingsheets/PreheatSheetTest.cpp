// The preheat mode sheet: one report after the close for a row, none for the close button, the
// backdrop or a later dismiss, and icon names by theme.
#include "settingsheets/KOPreheatSheet.h"

#include <KTManualScheduler.h>
#include <KTUserDefaults.h>

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class PreheatSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        host.resize(375, 812);
    }
    void TearDown() override { KTScheduler::install(nullptr); }
    std::shared_ptr<KTManualScheduler> clock;
    QWidget host;
    QList<std::pair<bool, int>> reports;
};

TEST_F(PreheatSheetTest, RowReportsOnceAfterClosing) {
    auto* sheet = KOPreheatSheet::showWithOperationCallBack(
        [this](bool chosen, int index) { reports << std::make_pair(chosen, index); }, &host);
    ASSERT_EQ(sheet->rows().size(), 3);
    sheet->rows().at(2)->click();
    EXPECT_TRUE(reports.isEmpty());
    clock->advance(250);
    EXPECT_EQ(reports, (QList<std::pair<bool, int>>{{true, 2}}));
    sheet->dismiss();
    clock->advance(300);
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(PreheatSheetTest, CloseButtonReportsNothing) {
    auto* sheet = KOPreheatSheet::showWithOperationCallBack(
        [this](bool chosen, int index) { reports << std::make_pair(chosen, index); }, &host);
    sheet->cancelBtn()->click();
    EXPECT_TRUE(sheet->isClosing());
    clock->advance(300);
    EXPECT_TRUE(reports.isEmpty());
    // A sheet without a block only closes.
    auto* quiet = KOPreheatSheet::showWithOperationCallBack(nullptr, &host);
    quiet->didSelectItem(0);
    clock->advance(300);
}

TEST_F(PreheatSheetTest, IconNamesFollowTheTheme) {
    KTUserDefaults::standard().removeObject(QStringLiteral("KOAppThemeImage"));
    KOPreheatSheet light;
    EXPECT_EQ(light.rowImageNames().first(), QStringLiteral("mode_btn_down_n_new"));
    KTUserDefaults::standard().setObject(QStringLiteral("KOAppThemeImage"), QStringLiteral("0"));
    KOPreheatSheet dark;
    EXPECT_EQ(dark.rowImageNames().first(), QStringLiteral("mode_btn_down_n"));
    KTUserDefaults::standard().removeObject(QStringLiteral("KOAppThemeImage"));
}

} // namespace

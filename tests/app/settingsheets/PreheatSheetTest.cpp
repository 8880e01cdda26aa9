// The preheat mode sheet: one report after the close for a row, none for the close button, the
// backdrop or a later dismiss, and icon names by theme.
#include "settingsheets/KOPreheatSheet.h"

#include <KTBlurView.h>
#include <KTManualScheduler.h>
#include <KTUserDefaults.h>

#include <QLabel>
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
    ASSERT_EQ(sheet->collection()->numberOfItems(0), 3);
    sheet->collection()->tapItem(KTIndexPath::forItem(2, 0));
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

// Each row is a white card 90 high, 20 in from either side and 20 below the one above, with the
// mode's name 48 in from the left and its 50 x 50 icon 48 in from the right.
TEST_F(PreheatSheetTest, RowsAreCardsWithNameAndIcon) {
    KTUserDefaults::standard().removeObject(QStringLiteral("KOAppThemeImage"));
    host.show();
    auto* sheet = KOPreheatSheet::showWithOperationCallBack(nullptr, &host);
    clock->advance(400);
    const QStringList names{"mode_btn_down_n_new", "mode_btn_updown_n_new", "mode_btn_airfry_n_new"};
    int previousBottom = -1;
    for (int row = 0; row < 3; ++row) {
        KOPreheatModelCell* cell = sheet->cellForRow(row);
        ASSERT_NE(cell, nullptr) << row;
        EXPECT_EQ(cell->titleLabel()->text(), sheet->titles().at(row));
        EXPECT_EQ(cell->imageName(), names.at(row));
        EXPECT_FALSE(cell->imageView()->pixmap().isNull()) << row;
        EXPECT_EQ(cell->geometry().x(), 20);
        EXPECT_EQ(cell->size(), QSize(375 - 40, 90));
        if (previousBottom >= 0) {
            EXPECT_EQ(cell->geometry().top() - previousBottom, 20);
        }
        previousBottom = cell->geometry().bottom() + 1;
        EXPECT_EQ(cell->imageView()->size(), QSize(50, 50));
        EXPECT_EQ(cell->width() - (cell->imageView()->geometry().right() + 1), 48);
        EXPECT_EQ(cell->imageView()->y(), (cell->height() - 50) / 2);
        EXPECT_EQ(cell->titleLabel()->x(), 48);
        // A tapped row keeps its icon: no selected look.
        cell->setSelected(true);
        EXPECT_EQ(cell->imageName(), names.at(row));
    }
}

// The backdrop is a prominent blur, under the veil.
TEST_F(PreheatSheetTest, TheBackdropIsAProminentBlurUnderTheVeil) {
    KOPreheatSheet sheet;
    KTBlurView* blur = sheet.visualEffectView();
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->style(), KTBlurView::StyleProminent);
    EXPECT_LT(sheet.children().indexOf(blur), sheet.children().indexOf(sheet.hubView()));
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

// What a setting row shows and what the sheet's picker offers and writes.
#include "settingsheets/KOPopupSettingView.h"
#include "settingsheets/KOQuilOvenModeSetCell.h"
#include "widgets/KOPickerWheel.h"

#include <KTManualScheduler.h>
#include <KTView.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// Later entries in m replace the base ones, because inserting an existing key overwrites its
// value. A test therefore names only what differs from a 30 to 230 °C setting in steps of 5, and
// each call gives a fresh view model.
KOQuilOvenModeSetViewModelPtr rowSetting(QVariantMap m) {
    QVariantMap base{{"type", "2"},           {"ownModelId", "9"}, {"tempUnit", "C"},
                     {"minValue", "30"},      {"maxValue", "230"}, {"minRealValue", "30"},
                     {"maxRealValue", "230"}, {"unitValue", "5"},  {"defaultValue", "180"},
                     {"canControlled", "1"}};
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        base.insert(it.key(), it.value());
    return std::make_shared<KOQuilOvenModeSetViewModel>(KOQuilOvenFunSetModel::fromVariant(base));
}

// Builds one entry for the "moreSet" list. The type number ties the entry to
// getMoreSetViewModelbyMoreSetType(); 2 is the probe in these tests. Flags travel as the strings
// "0" and "1".
QVariantMap rowExtra(int type, const char* enable, const char* ctrl = "1") {
    return {{"moreSetName", "热风"},
            {"moreType", QString::number(type)},
            {"moreSetImg", "mode_icon_hotwind"},
            {"canControlled", ctrl},
            {"enable", enable},
            {"showDetail", "1"}};
}

// Checks both the joined text and the number of styled runs, since spacer runs could change
// without the visible text changing. Times are stored in seconds and cut down to whole minutes:
// 5400 gives 1 hour and 30 minutes, 59 gives 00时00分. Hours are not wrapped into days, so 360000
// gives 100 hours. The larger maxRealValue entries keep those defaults inside the selectable
// range.
TEST(SettingRowTest, ValueTextsWithUnitsAndSpacers) {
    struct Case {
        QVariantMap setting;
        const char* shown;
        int runs;
    } cases[] = {
        {{{"defaultValue", "180"}}, "180°C", 4},
        {{{"defaultValue", "400"}, {"tempUnit", "F"}, {"maxRealValue", "450"}}, "400°F", 3},
        {{{"type", "3"}, {"defaultValue", "5400"}, {"maxRealValue", "400000"}}, "01时30分", 7},
        {{{"type", "3"}, {"defaultValue", "59"}, {"minRealValue", "0"}}, "00时00分", 7},
        {{{"type", "3"}, {"defaultValue", "360000"}, {"maxRealValue", "400000"}}, "100时00分", 7},
    };
    for (const auto& c : cases) {
        KOQuilOvenModeSetCell cell;
        cell.setViewModel(rowSetting(c.setting));
        const auto runs = cell.getDetailAttributedString();
        EXPECT_EQ(KOQuilOvenModeSetCell::plainText(runs), QString::fromUtf8(c.shown));
        EXPECT_EQ(runs.size(), c.runs) << c.shown;
    }
    KOQuilOvenModeSetCell cell;
    cell.setViewModel(rowSetting({}));
    // The unit sits in the third run in its own grey, and the fourth run is fully transparent, so
    // it takes up room without being seen.
    const auto runs = cell.getDetailAttributedString();
    EXPECT_EQ(runs.at(0).color, QColor(Qt::black));
    EXPECT_EQ(runs.at(2).text, QStringLiteral("°C"));
    EXPECT_EQ(runs.at(2).color, QColor(175, 179, 193));
    EXPECT_EQ(runs.at(3).color.alpha(), 0);
}

// Both settings carry the same gear 3 and the same name table; only ownModelId differs, and it
// decides whether the row looks the name up (7) or prints the gear number (11).
TEST(SettingRowTest, GearRowsShowNamesForBroilAndNumbersForToast) {
    const QVariantList pairs{QVariantMap{{"gear", "3"}, {"name", "高"}, {"temp", "260"}}};
    KOQuilOvenModeSetCell cell;
    cell.setViewModel(
        rowSetting({{"type", "1"}, {"ownModelId", "7"}, {"defaultValue", "3"}, {"gearTemp", pairs}}));
    EXPECT_EQ(KOQuilOvenModeSetCell::plainText(cell.getDetailAttributedString()), QStringLiteral("高"));
    cell.setViewModel(
        rowSetting({{"type", "1"}, {"ownModelId", "11"}, {"defaultValue", "3"}, {"gearTemp", pairs}}));
    EXPECT_EQ(KOQuilOvenModeSetCell::plainText(cell.getDetailAttributedString()), QStringLiteral("3"));
    // Clearing the view model must also wipe what the previous setting left in the cell.
    cell.setViewModel(nullptr);
    EXPECT_TRUE(cell.getDetailAttributedString().isEmpty());
    EXPECT_TRUE(cell.nameLab()->isHidden());
}

TEST(SettingRowTest, ExtraRowsFollowTheirExtra) {
    // All three cells below share this one setting, so a flip made through a cell is checked on
    // the setting itself.
    auto set = rowSetting({{"type", "4"},
                           {"defaultValue", "65"},
                           {"moreSet", QVariantList{rowExtra(0, "1"), rowExtra(1, "1"), rowExtra(2, "0")}}});
    KOQuilOvenModeSetCell hot;
    hot.setViewModel(set);
    hot.setMoreType(uint(MoreSetTypeHotWind));
    // isHidden() reads the widget's own flag, so it works although the cell is never shown;
    // isVisible() would be false here in any case.
    EXPECT_FALSE(hot.switchBtn()->isHidden());
    EXPECT_TRUE(hot.switchBtn()->isChecked());
    hot.switchBtn()->click();
    EXPECT_FALSE(set->getMoreSetViewModelbyMoreSetType(MoreSetTypeHotWind)->enable());

    KOQuilOvenModeSetCell probe;
    probe.setViewModel(set);
    probe.setMoreType(uint(MoreSetTypeProbe));
    EXPECT_TRUE(probe.switchBtn()->isHidden());
    EXPECT_FALSE(probe.moreImgView()->isHidden());
    EXPECT_TRUE(probe.detailLab()->isHidden());

    // Switching rotation on while the probe is on switches the probe off.
    set->getMoreSetViewModelbyMoreSetType(MoreSetTypeRotate)->updateMoreSetIsEnable(false);
    set->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->updateMoreSetIsEnable(true);
    // Created after both extras have been set, so its switch starts off and the click below turns
    // rotation on.
    KOQuilOvenModeSetCell rotate;
    rotate.setViewModel(set);
    rotate.setMoreType(uint(MoreSetTypeRotate));
    // The counter is static and keeps its value between tests, so only the difference counts. One
    // click gives one tick even though two extras change.
    const int ticks = KOQuilOvenModeSetViewModel::shockCount();
    rotate.switchBtn()->click();
    EXPECT_TRUE(set->getMoreSetViewModelbyMoreSetType(MoreSetTypeRotate)->enable());
    EXPECT_FALSE(set->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    EXPECT_EQ(KOQuilOvenModeSetViewModel::shockCount(), ticks + 1);

    rotate.setCellCornerType(2);
    EXPECT_TRUE(rotate.separatorView()->isHidden());
    rotate.setCellCornerType(0);
    EXPECT_FALSE(rotate.separatorView()->isHidden());
}

// The picker's rows and write-back are covered by tests/app/settingsheets/ModeSetPickerTest.cpp.

TEST(PopupSheetTest, ProbeSheetCapsTheTargetAndSwitchesTheProbe) {
    // Installed before the sheet exists, so that its animations move only when the test advances
    // the clock.
    auto clock = KTManualScheduler::installNew();
    auto probeSet = rowSetting({{"type", "4"},
                                {"minValue", "40"},
                                {"minRealValue", "40"},
                                {"maxRealValue", "100"},
                                {"unitValue", "1"},
                                {"defaultValue", "90"},
                                {"moreSet", QVariantList{rowExtra(2, "1")}}});
    // The oven's current 80 becomes the probe's upper limit: the sheet's maximum drops from 100 to
    // 80 and its target from 90 to 80.
    auto oven = rowSetting({{"defaultValue", "80"}});
    bool completed = false;
    bool cancelled = false;
    QWidget host;
    host.resize(375, 812);
    auto* sheet = KOPopupSettingView::popupInView(
        &host, QStringLiteral("设置探针"), QString(), probeSet, oven, QString(), false, true,
        [&](const KOQuilOvenModeSetViewModelPtr& edited) {
            completed = true;
            // True only if the committed setting carries the capped target.
            return edited->currentValue() == QStringLiteral("80");
        },
        [&]() { cancelled = true; });
    // The sheet deletes itself after closing; this pointer then turns null, whereas the raw one
    // would dangle.
    QPointer<KOPopupSettingView> guard(sheet);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->viewModel()->maxRealValue(), QStringLiteral("80"));
    EXPECT_EQ(sheet->viewModel()->currentValue(), QStringLiteral("80"));
    // The cap is applied to the sheet's own copy, so the caller's setting keeps its 90.
    EXPECT_EQ(probeSet->currentValue(), QStringLiteral("90"));
    EXPECT_FALSE(sheet->probeSwitch()->isHidden());
    // With the probe on the veil is lifted and the wheels turn.
    EXPECT_EQ(KTView::alpha(sheet->rulerMask()), 0.0);
    EXPECT_TRUE(sheet->rulerMask()->testAttribute(Qt::WA_TransparentForMouseEvents));
    sheet->switchAction();
    EXPECT_FALSE(sheet->viewModel()->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    // Switched off, the veil takes the wheels' touches at once and fades in over them.
    EXPECT_FALSE(sheet->rulerMask()->testAttribute(Qt::WA_TransparentForMouseEvents));
    clock->advance(100);
    EXPECT_EQ(KTView::alpha(sheet->rulerMask()), 1.0);
    // Switching off in the sheet has likewise not reached the caller's extra.
    EXPECT_TRUE(probeSet->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    sheet->commitCallBack();
    EXPECT_TRUE(completed);
    EXPECT_TRUE(sheet->isHiding());
    EXPECT_FALSE(cancelled);
    // Runs the closing animation to its end, after which the sheet is due for deletion.
    clock->advance(600);
    QCoreApplication::processEvents();
    // processEvents() called outside an event loop leaves deferred deletes queued, so they are
    // delivered explicitly before the guard is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // Removes the manual clock so that it does not carry over into later tests.
    KTScheduler::install(nullptr);
}

} // namespace

// The change-while-cooking sheet: what it edits, when it asks and closes, and how it writes a
// value for its ruler row.
#include "settingsheets/KOModifyCookStatusTableViewCell.h"
#include "settingsheets/KOModifyCookStatusView.h"

#include <KTManualScheduler.h>

#include <QPushButton>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// Builds a setting from a default temperature-style map of 30 to 230 in steps of 5, currently 180.
// Entries in m are inserted last, so they replace defaults with the same key, and a test names
// just what differs.
KOQuilOvenModeSetViewModelPtr make(QVariantMap m) {
    QVariantMap base{{"type", "2"},           {"minValue", "30"},      {"maxValue", "230"},
                     {"minRealValue", "30"},  {"maxRealValue", "230"}, {"unitValue", "5"},
                     {"defaultValue", "180"}, {"canControlled", "1"}};
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        base.insert(it.key(), it.value());
    return std::make_shared<KOQuilOvenModeSetViewModel>(KOQuilOvenFunSetModel::fromVariant(base));
}

class ModifySheetTest : public ::testing::Test {
protected:
    // The manual scheduler goes in before a test creates its sheet, so delayed work runs when the
    // test advances the clock and not in real time.
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        host.resize(375, 812);
    }
    // Takes the scheduler out again so that the next test doesn't inherit it.
    void TearDown() override { KTScheduler::install(nullptr); }
    std::shared_ptr<KTManualScheduler> clock;
    QWidget host;
};

// Passes a probe setting at 90 with an oven setting at 80, then clicks OK twice, refused first and
// allowed second, to separate validation, closing and completion.
TEST_F(ModifySheetTest, OkAsksTheValidationAndCompletesAfterClosing) {
    auto probe = make(
        {{"type", "4"},
         {"minValue", "40"},
         {"minRealValue", "40"},
         {"maxRealValue", "100"},
         {"unitValue", "1"},
         {"defaultValue", "90"},
         {"moreSet", QVariantList{QVariantMap{{"moreType", "2"}, {"canControlled", "1"}, {"enable", "0"}}}}});
    auto oven = make({{"defaultValue", "80"}});
    int asked = 0;
    // Captured by reference, so the same open sheet can be refused and later allowed.
    bool allow = false;
    QList<QString> completed;
    auto* sheet = KOModifyCookStatusView::showCookStatusViewWith(
        QStringLiteral("设置探针"), probe, oven, QString(), false,
        [&](const KOQuilOvenModeSetViewModelPtr& edited) { completed << edited->currentValue(); },
        [&](const KOQuilOvenModeSetViewModelPtr&) {
            ++asked;
            return allow;
        },
        nullptr, &host);
    // The oven's current 80 caps the probe: the top drops from 100 to 80, and the value 90, now
    // out of range, comes down to 80.
    EXPECT_EQ(sheet->viewModel()->maxRealValue(), QStringLiteral("80"));
    EXPECT_EQ(sheet->viewModel()->currentValue(), QStringLiteral("80"));
    sheet->okBtn()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(sheet->isDismissing());
    // The probe switch is on in the sheet's setting but still off in the caller's, so the nested
    // settings must not be shared between the two.
    EXPECT_TRUE(sheet->viewModel()->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    EXPECT_FALSE(probe->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    allow = true;
    sheet->okBtn()->click();
    EXPECT_EQ(asked, 2);
    // Completion waits for the closing to finish, so nothing has been reported straight after the
    // accepted click.
    EXPECT_TRUE(completed.isEmpty());
    clock->advance(500);
    // A single entry also shows that the refused click reported nothing.
    EXPECT_EQ(completed, QList<QString>{QStringLiteral("80")});
    // The caller's setting keeps 90, because the sheet edits its own copy and hands the result
    // over through the completion callback.
    EXPECT_EQ(probe->currentValue(), QStringLiteral("90"));
}

// The gear's current value 1 matches the preset with gearId 1, whose 3600 to 7200 range narrows
// the time setting's 60 to 36000.
TEST_F(ModifySheetTest, CancelRunsNothingAndTimeFollowsTheGear) {
    const QVariantList presets{QVariantMap{{"gearId", "1"},
                                           {"associateAble", "1"},
                                           {"minRealValue", "3600"},
                                           {"maxRealValue", "7200"},
                                           {"defaultValue", "3600"}}};
    auto gear = make({{"type", "0"},
                      {"minRealValue", "1"},
                      {"maxRealValue", "1"},
                      {"defaultValue", "1"},
                      {"gearTime", presets}});
    auto time = make({{"type", "3"},
                      {"minRealValue", "60"},
                      {"maxRealValue", "36000"},
                      {"unitValue", "60"},
                      {"defaultValue", "5400"}});
    bool called = false;
    auto* sheet = KOModifyCookStatusView::showCookStatusViewWith(
        QStringLiteral("烹饪时间"), time, gear, QString(), false,
        [&](const KOQuilOvenModeSetViewModelPtr&) { called = true; }, nullptr, nullptr, &host);
    EXPECT_EQ(sheet->viewModel()->maxRealValue(), QStringLiteral("7200"));
    // 5400 lies inside the narrowed range, so it stays and the preset's default of 3600 doesn't
    // replace it.
    EXPECT_EQ(sheet->viewModel()->currentValue(), QStringLiteral("5400"));
    sheet->cancelBtn()->click();
    // Runs past the closing, so a completion that was merely delayed would be caught too.
    clock->advance(600);
    EXPECT_FALSE(called);
}

TEST(ModifySheetTextTest, RulerRowTexts) {
    auto time10 = make({{"type", "3"}, {"unitValue", "600"}});
    auto time1 = make({{"type", "3"}, {"unitValue", "60"}});
    // The step picks the format: with 600, 5400 seconds become decimal hours (5400 / 3600 = 1.5),
    // while with 60 they become hours and minutes.
    EXPECT_EQ(KOModifyCookStatusTableViewCell::getReturnString(*time10, 5400, false, false),
              QStringLiteral("1.5h"));
    EXPECT_EQ(KOModifyCookStatusTableViewCell::getReturnString(*time1, 5400, false, false),
              QStringLiteral("1:30"));
    // Below one hour the hour part is dropped: 1500 / 60 = 25.
    EXPECT_EQ(KOModifyCookStatusTableViewCell::getReturnString(*time1, 1500, false, false),
              QStringLiteral("25"));
    // The last flag adds the seconds field.
    EXPECT_EQ(KOModifyCookStatusTableViewCell::getReturnString(*time1, 5400, false, true),
              QStringLiteral("1:30:00"));
    auto temp = make({});
    // Here the first flag decides whether the temperature carries its unit.
    EXPECT_EQ(KOModifyCookStatusTableViewCell::getReturnString(*temp, 180, true, false),
              QStringLiteral("180°C"));
    EXPECT_EQ(KOModifyCookStatusTableViewCell::getReturnString(*temp, 180, false, false),
              QStringLiteral("180"));
    auto power = make({{"type", "1"}});
    // The optional last argument is a suffix placed after the gear number.
    EXPECT_EQ(KOModifyCookStatusTableViewCell::getReturnString(*power, 3, false, false, QStringLiteral("档")),
              QStringLiteral("3档"));
    // Type 0 gives no text; QString() equals any empty string, so null and empty both pass.
    EXPECT_EQ(KOModifyCookStatusTableViewCell::getReturnString(*make({{"type", "0"}}), 3, false, false),
              QString());
}

} // namespace

// The four setting rows a host table can place: the ruler row writes what its ruler shows and
// veils itself under the top bar, the switch row reports flips without changing the extra, the
// extras grid switches extras or hands the probe to its owner, and the gear row selects presets
// and hands their range to the associated setting.
#include "settingsheets/KOAnimatedSwitch.h"
#include "settingsheets/KOMoreSetItemCell.h"
#include "settingsheets/KOQuilOvenGearSelectCell.h"
#include "settingsheets/KOQuilOvenGearSelectItem.h"
#include "settingsheets/KOQuilOvenModeSetViewModel.h"
#include "settingsheets/KOQuilOvenMoreListCell.h"
#include "settingsheets/KOQuilOvenMoreSetCell.h"
#include "settingsheets/KOQuilOvenRulerCell.h"
#include "widgets/KOWindowCate.h"

#include <KTButton.h>
#include <KTLottieView.h>
#include <KTManualScheduler.h>
#include <KTScrollView.h>
#include <KTTableView.h>
#include <KTView.h>
#include <KTWindow.h>
#include <WDDividingRulerView.h>
#include <WDScrollSurface.h>

#include <KTFont.h>
#include <QApplication>
#include <QLabel>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

QVariantMap rowsExtra(int type, const char* img, const char* ctrl, const char* enable,
                      const char* showDetail = "0") {
    return {{"moreSetName", "旋转"}, {"moreType", QString::number(type)},
            {"moreSetImg", img},     {"canControlled", ctrl},
            {"enable", enable},      {"showDetail", showDetail}};
}

KOQuilOvenModeSetViewModelPtr rowsSetting(QVariantMap m) {
    QVariantMap base{
        {"type", "2"},         {"ownModelId", "9"},     {"tempUnit", "C"},      {"modeSetTitle", "温度"},
        {"minValue", "30"},    {"maxValue", "230"},     {"minRealValue", "30"}, {"maxRealValue", "230"},
        {"unitValue", "5"},    {"defaultValue", "180"}, {"textStep", "5"},      {"rulerStep", "5"},
        {"canControlled", "1"}};
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        base.insert(it.key(), it.value());
    return std::make_shared<KOQuilOvenModeSetViewModel>(KOQuilOvenFunSetModel::fromVariant(base));
}

// Ten minutes to twelve hours in steps of ten minutes, stored in seconds.
KOQuilOvenModeSetViewModelPtr rowsTimeSetting(const char* unit = "600", const char* current = "3600") {
    return rowsSetting({{"type", "3"},
                        {"minValue", "600"},
                        {"maxValue", "43200"},
                        {"minRealValue", "600"},
                        {"maxRealValue", "43200"},
                        {"unitValue", unit},
                        {"defaultValue", current},
                        {"textStep", "6"},
                        {"rulerStep", "3"}});
}

KOQuilOvenModeSetViewModelPtr rowsGearSetting(int presets) {
    QVariantList list;
    for (int i = 1; i <= presets; ++i)
        list << QVariantMap{{"gearId", QString::number(i)},
                            {"gearName", QStringLiteral("档%1").arg(i)},
                            {"gearImg", "mode_icon_gear_low"},
                            {"associateType", "3"},
                            {"associateAble", "1"},
                            {"minValue", QString::number(i * 3600)},
                            {"maxValue", QString::number(i * 7200)},
                            {"minRealValue", QString::number(i * 3600)},
                            {"maxRealValue", QString::number(i * 7200)},
                            {"unitValue", "60"},
                            {"defaultValue", QString::number(i * 3600)},
                            {"textStep", "5"},
                            {"rulerStep", "5"}};
    return rowsSetting({{"type", "0"},
                        {"minRealValue", "1"},
                        {"maxRealValue", QString::number(presets)},
                        {"defaultValue", "1"},
                        {"gearTime", list}});
}

KOQuilOvenModeSetViewModelPtr rowsExtrasSetting(QVariantList extras) {
    return rowsSetting({{"type", "4"},
                        {"minValue", "40"},
                        {"maxValue", "90"},
                        {"minRealValue", "40"},
                        {"maxRealValue", "90"},
                        {"defaultValue", "65"},
                        {"moreSet", extras}});
}

class SettingRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        window = std::make_unique<KTWindow>();
        window->resize(375, 812);
        window->makeKeyAndVisible();
        KOWindowCate::setMainWindow(window.get());
    }
    void TearDown() override {
        KOWindowCate::setMainWindow(nullptr);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KTScheduler::install(nullptr);
    }
    std::shared_ptr<KTManualScheduler> clock;
    std::unique_ptr<KTWindow> window;
};

// ---- ruler row ----

TEST_F(SettingRowsTest, RulerRowRunsTimeInMinutesAndWritesSeconds) {
    KOQuilOvenRulerCell row;
    row.resize(375, 200);
    auto time = rowsTimeSetting();
    row.setViewModel(time);
    const WDDividingRulerSettings& r = row.rulerView()->settings();
    EXPECT_EQ(row.titleLab()->text(), time->modeSetTitle());
    EXPECT_DOUBLE_EQ(r.minValue, 10);
    EXPECT_DOUBLE_EQ(r.maxValue, 720);
    EXPECT_DOUBLE_EQ(r.unitValue, 10);
    EXPECT_DOUBLE_EQ(r.defaultValue, 60);
    EXPECT_EQ(r.rulerStyle, 2u);
    EXPECT_EQ(r.scalesCountBetweenScaleText, 6);
    EXPECT_EQ(r.scalesCountBetweenLargeLine, 3);
    EXPECT_DOUBLE_EQ(r.lineSpace, 18);
    EXPECT_TRUE(r.fullViewSlide);

    // Dragging to 90 writes 90 minutes in seconds; past the selectable range nothing is written.
    EXPECT_EQ(r.dividingRulerDidScrollBlock(90, QPointF()), QStringLiteral("90"));
    EXPECT_EQ(time->currentValue(), QStringLiteral("5400"));
    r.dividingRulerDidScrollBlock(5, QPointF());
    r.dividingRulerDidScrollBlock(730, QPointF());
    EXPECT_EQ(time->currentValue(), QStringLiteral("5400"));
    EXPECT_EQ(r.dividingRulerDidEndScrollingBlock(120), QStringLiteral("120"));
    EXPECT_EQ(time->currentValue(), QStringLiteral("7200"));
    // The scale numbers are time texts of the ruler's minutes.
    EXPECT_EQ(r.scaleTextFormatBlock(90, 0), QStringLiteral("1.5h"));

    // A temperature gear is written while scrolling only, and its ruler style stays.
    auto gear = rowsSetting({{"type", "0"},
                             {"minValue", "1"},
                             {"maxValue", "3"},
                             {"minRealValue", "1"},
                             {"maxRealValue", "3"},
                             {"unitValue", "1"},
                             {"defaultValue", "1"},
                             {"textStep", "2"},
                             {"rulerStep", "2"}});
    KOQuilOvenRulerCell gearRow;
    gearRow.setViewModel(gear);
    const WDDividingRulerSettings& g = gearRow.rulerView()->settings();
    EXPECT_EQ(g.rulerStyle, 0u);
    EXPECT_DOUBLE_EQ(g.lineSpace, 37);
    g.dividingRulerDidEndScrollingBlock(3);
    EXPECT_EQ(gear->currentValue(), QStringLiteral("1"));
    g.dividingRulerDidScrollBlock(2, QPointF());
    EXPECT_EQ(gear->currentValue(), QStringLiteral("2"));
    EXPECT_EQ(g.scaleTextFormatBlock(2, 0), QString());

    // A temperature shows its current value with the Celsius sign; no view model leaves the row.
    KOQuilOvenRulerCell tempRow;
    tempRow.setViewModel(rowsSetting({}));
    EXPECT_EQ(tempRow.rulerView()->settings().dividingRulerDidScrollBlock(185, QPointF()),
              QStringLiteral("185°C"));
    EXPECT_EQ(tempRow.rulerView()->settings().rulerStyle, 1u);
    tempRow.setViewModel(nullptr);
    EXPECT_EQ(tempRow.titleLab()->text(), QStringLiteral("温度"));
    EXPECT_DOUBLE_EQ(tempRow.rulerView()->settings().maxValue, 230);
}

TEST_F(SettingRowsTest, RulerRowValueTexts) {
    struct Case {
        const char* type;
        const char* unitValue;
        double value;
        bool needUnit;
        const char* unitStr;
        QString expected;
    } cases[] = {
        {"3", "600", 5400, false, nullptr, QStringLiteral("1.5h")},
        {"3", "60", 5400, false, nullptr, QStringLiteral("1:30")},
        {"3", "60", 1800, false, nullptr, QStringLiteral("30")},
        {"3", "3600", 7200, false, nullptr, QStringLiteral("2h")},
        {"3", "1800", 5400, false, nullptr, QStringLiteral("1:30")},
        {"1", "1", 3, false, nullptr, QStringLiteral("3")},
        {"1", "1", 3, false, "档", QStringLiteral("3档")},
        {"2", "5", 180, true, nullptr, QStringLiteral("180°C")},
        {"4", "5", 65, false, nullptr, QStringLiteral("65")},
        {"0", "1", 2, true, nullptr, QString()},
    };
    for (const auto& c : cases) {
        KOQuilOvenRulerCell row;
        row.setViewModel(rowsSetting({{"type", c.type},
                                      {"unitValue", c.unitValue},
                                      {"minValue", "0"},
                                      {"maxValue", "43200"},
                                      {"minRealValue", "0"},
                                      {"maxRealValue", "43200"},
                                      {"defaultValue", "60"}}));
        if (c.unitStr)
            row.setUnitStr(QString::fromUtf8(c.unitStr));
        EXPECT_EQ(row.getReturnString(c.value, c.needUnit), c.expected) << c.type << " " << c.value;
    }
}

// A table of ruler rows for the veil: the rows follow the table's scrolling.
class RulerRowsTable : public QObject, public KTTableViewDataSource, public KTTableViewDelegate {
public:
    explicit RulerRowsTable(KTTableView* table) : table(table) {
        table->registerCell(QStringLiteral("ruler"),
                            [] { return new KOQuilOvenRulerCell(QStringLiteral("ruler")); });
        table->setDataSource(this);
        table->setDelegate(this);
    }
    int numberOfRows(KTTableView*, int) override { return 8; }
    KTTableViewCell* cellForRow(KTTableView* t, const KTIndexPath&) override {
        auto* cell = static_cast<KOQuilOvenRulerCell*>(t->dequeueReusableCell(QStringLiteral("ruler")));
        cell->setTableView(t);
        cell->setViewModel(setting);
        return cell;
    }
    double heightForRow(KTTableView*, const KTIndexPath&) override { return 200; }
    KTTableView* table;
    KOQuilOvenModeSetViewModelPtr setting = rowsSetting({});
};

TEST_F(SettingRowsTest, RulerRowIsVeiledUnderTheTopTenthOfTheScreen) {
    auto* page = new QWidget(window.get());
    page->setGeometry(0, 0, 375, 812);
    page->show();
    auto* table = new KTTableView(KTTableView::StylePlain, page);
    table->setGeometry(0, 0, 375, 812);
    RulerRowsTable rows(table);
    table->reloadData();
    table->show();
    QApplication::processEvents();
    auto* second = qobject_cast<KOQuilOvenRulerCell*>(table->cellForRow(KTIndexPath(0, 1)));
    ASSERT_TRUE(second);
    EXPECT_DOUBLE_EQ(KTView::alpha(second->rulerMask()), 0.0);
    const QPoint inRuler = second->rulerView()->geometry().center() + second->contentView()->pos();
    EXPECT_EQ(second->hitTest(inRuler), second->rulerView()->maskScrollView());

    // The second row's top comes within the top tenth (81.2 of 812): veiled within 0.1 s.
    table->setContentOffset(QPointF(0, 150));
    clock->advance(120);
    EXPECT_DOUBLE_EQ(KTView::alpha(second->rulerMask()), 1.0);
    EXPECT_EQ(second->hitTest(inRuler), nullptr);
    // A row further down is not.
    auto* fourth = qobject_cast<KOQuilOvenRulerCell*>(table->cellForRow(KTIndexPath(0, 3)));
    ASSERT_TRUE(fourth);
    EXPECT_DOUBLE_EQ(KTView::alpha(fourth->rulerMask()), 0.0);

    table->setContentOffset(QPointF(0, 0));
    clock->advance(120);
    EXPECT_DOUBLE_EQ(KTView::alpha(second->rulerMask()), 0.0);
    EXPECT_EQ(second->hitTest(inRuler), second->rulerView()->maskScrollView());
    EXPECT_TRUE(second->rulerMask()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Outside the ruler: nothing while the table scrolls; with scrolling off, a point outside
    // the row drags the ruler, a point inside the row but off the ruler does not.
    EXPECT_EQ(second->hitTest(QPoint(5, 5)), nullptr);
    table->setScrollEnabled(false);
    EXPECT_EQ(second->hitTest(QPoint(5, 5)), nullptr);
    EXPECT_EQ(second->hitTest(QPoint(5, 400)), second->rulerView()->maskScrollView());
}

// ---- switch row ----

TEST_F(SettingRowsTest, SwitchRowFollowsTheExtraAndReportsFlipsWithoutChangingIt) {
    KOQuilOvenMoreSetCell row;
    row.resize(375, 120);
    row.show();
    EXPECT_EQ(row.titleLab()->text(), QString());
    EXPECT_TRUE(row.iconName().isEmpty());
    EXPECT_FALSE(row.openSwitch()->isOn());
    EXPECT_FALSE(row.headerLab()->isVisibleTo(&row));
    row.setHiddenHeader(true);
    EXPECT_FALSE(row.headerLab()->isVisibleTo(&row));
    row.setHiddenHeader(false);
    EXPECT_TRUE(row.headerLab()->isVisibleTo(&row));

    auto setting = rowsExtrasSetting({rowsExtra(MoreSetTypeHotWind, "mode_icon_hotwind", "1", "1", "0")});
    auto extra = setting->moreSet().first();
    row.setViewModel(extra);
    EXPECT_EQ(row.titleLab()->text(), extra->moreSetName());
    EXPECT_EQ(row.iconName(), QStringLiteral("mode_icon_hotwind_s"));
    EXPECT_TRUE(row.openSwitch()->isOn());
    EXPECT_TRUE(row.openSwitch()->animationView()->isPlaying()); // moved to the extra's state
    EXPECT_FALSE(row.detailLab()->isVisibleTo(&row));            // showDetail is off

    // A flip goes to the owner with the new state and ticks; the extra and the icon stay.
    QList<bool> reported;
    row.setOpenSwitchValueChange([&](const KOQuilOvenFunMoreSetViewModelPtr& vm, bool on) {
        EXPECT_EQ(vm, extra);
        reported << on;
    });
    const int ticks = KOQuilOvenModeSetViewModel::shockCount();
    row.openSwitch()->userToggle();
    EXPECT_EQ(reported, QList<bool>{false});
    EXPECT_EQ(KOQuilOvenModeSetViewModel::shockCount(), ticks + 1);
    EXPECT_TRUE(extra->enable());
    EXPECT_FALSE(row.openSwitch()->isOn());
    EXPECT_EQ(row.iconName(), QStringLiteral("mode_icon_hotwind_s"));
    // The next assignment of the extra, the same value too, brings the switch back.
    extra->updateMoreSetIsEnable(true);
    EXPECT_TRUE(row.openSwitch()->isOn());

    // The owner accepts an off flip: icon off, switch left alone.
    extra->updateMoreSetIsEnable(false);
    EXPECT_EQ(row.iconName(), QStringLiteral("mode_icon_hotwind_n"));
    EXPECT_FALSE(row.openSwitch()->isOn());

    // The detail line shows only while the extra is on and its detail flag is set.
    auto detailed = rowsExtrasSetting({rowsExtra(MoreSetTypeProbe, "mode_icon_probe", "1", "0", "1")});
    row.setViewModel(detailed->moreSet().first());
    EXPECT_FALSE(row.detailLab()->isVisibleTo(&row));
    detailed->moreSet().first()->updateMoreSetIsEnable(true);
    EXPECT_TRUE(row.detailLab()->isVisibleTo(&row));

    // Layout: icon 30 square 20 from the left and 15 above the bottom, switch 64 x 47 10 from
    // the right, centred on the icon; the header's 21-point row ends 80.5 above the row's bottom,
    // its box grown about that row's middle to the font's whole line.
    EXPECT_EQ(row.iconV()->geometry(), QRect(20, 120 - 15 - 30, 30, 30));
    EXPECT_EQ(row.openSwitch()->geometry().size(), QSize(64, 47));
    EXPECT_EQ(row.openSwitch()->geometry().right() + 1, 375 - 10);
    EXPECT_NEAR(row.openSwitch()->geometry().center().y(), row.iconV()->geometry().center().y(), 1);
    const QRectF header = QRectF(row.headerLab()->geometry());
    EXPECT_NEAR(header.center().y(), 120 - 80.5 - 21 / 2.0, 0.5);
    EXPECT_GE(header.height(), KTFont::lineHeight(row.headerLab()->font()));
}

// ---- extras grid ----

TEST_F(SettingRowsTest, ExtrasGridSwitchesExtrasAndHandsTheProbeToItsOwner) {
    KOQuilOvenMoreListCell row;
    row.resize(375, 300);
    EXPECT_EQ(row.collectionView()->numberOfSections(), 0);
    EXPECT_EQ(row.titleLab()->text(), QString());

    // Nothing controllable: no title, no items.
    row.setViewModel(rowsExtrasSetting({rowsExtra(MoreSetTypeHotWind, "mode_icon_hotwind", "0", "0")}));
    EXPECT_FALSE(row.titleLab()->isVisibleTo(&row));
    EXPECT_EQ(row.collectionView()->numberOfItems(0), 0);

    auto setting = rowsExtrasSetting({rowsExtra(MoreSetTypeRotate, "mode_icon_rotate", "1", "0"),
                                      rowsExtra(MoreSetTypeHotWind, "mode_icon_hotwind", "0", "0"),
                                      rowsExtra(MoreSetTypeProbe, "mode_icon_probe", "1", "0"),
                                      rowsExtra(MoreSetTypePreheat, "mode_icon_preheat", "1", "1")});
    row.setViewModel(setting);
    row.show();
    QApplication::processEvents();
    EXPECT_TRUE(row.titleLab()->isVisibleTo(&row));
    ASSERT_EQ(row.collectionView()->numberOfItems(0), 3);
    EXPECT_NEAR(row.sizeForItem(row.collectionView(), KTIndexPath(0, 0)).width(), (375 - 40 - 20.04) / 3,
                1e-9);
    EXPECT_NEAR(row.sizeForItem(row.collectionView(), KTIndexPath(0, 0)).height(), 75 + 45, 1e-9);
    auto item = [&](int i) {
        return qobject_cast<KOMoreSetItemCell*>(row.collectionView()->cellForItem(KTIndexPath(0, i)));
    };
    ASSERT_TRUE(item(0) && item(1) && item(2));
    EXPECT_EQ(item(0)->iconName(), QStringLiteral("mode_icon_rotate_n"));
    EXPECT_EQ(item(2)->iconName(), QStringLiteral("mode_icon_preheat_s"));
    // The probe carries its target even while off; the group shows only while on.
    EXPECT_EQ(item(1)->prebeTempLab()->text(), QStringLiteral("65"));
    EXPECT_FALSE(item(1)->prebeTempView()->isVisibleTo(item(1)));
    EXPECT_EQ(item(0)->prebeTempLab()->text(), QString());

    // The probe without an owner's block: nothing.
    auto probe = setting->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe);
    row.collectionView()->tapItem(KTIndexPath(0, 1));
    EXPECT_FALSE(probe->enable());

    // With one: the owner gets the requested state and refreshes the item through the completion.
    KOQuilOvenMoreListCell::Completion pending;
    row.setMoreSetItemSelectedBlock([&](const KOQuilOvenFunMoreSetViewModelPtr& extra, bool enable,
                                        KOQuilOvenMoreListCell::Completion completion) {
        EXPECT_EQ(extra, probe);
        EXPECT_TRUE(enable);
        pending = completion;
    });
    row.collectionView()->tapItem(KTIndexPath(0, 1));
    ASSERT_TRUE(pending);
    probe->updateMoreSetIsEnable(true);
    EXPECT_EQ(item(1)->iconName(), QStringLiteral("mode_icon_probe_s_s"));
    EXPECT_TRUE(item(1)->prebeTempView()->isVisibleTo(item(1)));
    pending(false);
    EXPECT_FALSE(item(1)->lotAnimateView()->isOn()); // NO leaves the ripple
    pending(true);
    EXPECT_TRUE(item(1)->lotAnimateView()->isOn());

    // Rotation on while the probe is on: the row applies no exclusion.
    row.collectionView()->tapItem(KTIndexPath(0, 0));
    EXPECT_TRUE(setting->getMoreSetViewModelbyMoreSetType(MoreSetTypeRotate)->enable());
    EXPECT_TRUE(probe->enable());
    EXPECT_TRUE(item(0)->lotAnimateView()->isOn());
    EXPECT_EQ(item(0)->iconName(), QStringLiteral("mode_icon_rotate_s"));

    // An extra that became locked after the list was built keeps its state; the completion
    // still runs and sets the ripple to that unchanged state.
    auto preheat = setting->getMoreSetViewModelbyMoreSetType(MoreSetTypePreheat);
    preheat->updateMoreSetIsCanControlled(false);
    row.collectionView()->tapItem(KTIndexPath(0, 2));
    EXPECT_TRUE(preheat->enable());
    EXPECT_TRUE(item(2)->lotAnimateView()->isOn());
}

// ---- gear row ----

TEST_F(SettingRowsTest, GearRowCentresItsPresetsAndScrollsWhenTheyDoNotFit) {
    KOQuilOvenGearSelectCell row;
    row.resize(375, 200);
    row.show();
    EXPECT_EQ(row.scrollFrame(), QRect(0, 28 + 16, 375, 100));
    row.setViewModel(rowsGearSetting(2));
    ASSERT_EQ(row.items().size(), 2);
    EXPECT_EQ(row.scrollFrame(), QRect((375 - 190) / 2, 28 + 16 + 21, 190, 100));
    EXPECT_FALSE(row.scrollV()->isScrollEnabled());
    const int b = KOQuilOvenGearSelectCell::bleed();
    EXPECT_EQ(row.items().at(1)->geometry(), QRect(b + 115, b, 75, 100));
    // The widget reaches past the frame so the items' ripples and names are drawn whole.
    EXPECT_EQ(row.scrollV()->geometry(), row.scrollFrame().adjusted(-b, -b, b, b));

    QPointer<KOQuilOvenGearSelectItem> old = row.items().first().data();
    row.setViewModel(rowsGearSetting(4));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    ASSERT_EQ(row.items().size(), 4);
    EXPECT_EQ(row.scrollFrame(), QRect(0, 65, 375, 100));
    EXPECT_EQ(row.scrollContentSize(), QSize(420, 100));
    EXPECT_TRUE(row.scrollV()->isScrollEnabled());

    // No presets: the items go and the scroll view keeps its place.
    const QRect placed = row.scrollV()->geometry();
    row.setViewModel(rowsSetting({{"type", "0"}}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(row.items().isEmpty());
    EXPECT_EQ(row.scrollV()->geometry(), placed);
}

// Counts the table's reloads.
class GearRowTable : public QObject, public KTTableViewDataSource {
public:
    int numberOfSections(KTTableView*) override {
        ++reloads;
        return 0;
    }
    int numberOfRows(KTTableView*, int) override { return 0; }
    KTTableViewCell* cellForRow(KTTableView*, const KTIndexPath&) override { return nullptr; }
    int reloads = 0;
};

TEST_F(SettingRowsTest, GearRowSelectsAPresetAndHandsItsRangeOn) {
    KTTableView table;
    GearRowTable source;
    table.setDataSource(&source);
    KOQuilOvenGearSelectCell row;
    row.resize(375, 200);
    auto gears = rowsGearSetting(3);
    gears->setSelectedGearByGearId(QStringLiteral("1"));
    row.setTableView(&table);
    row.setViewModel(gears);
    auto items = row.items();
    ASSERT_EQ(items.size(), 3);
    // A selection made in code shows without animation.
    EXPECT_TRUE(items[0]->lotAnimateView()->isOn());
    EXPECT_FALSE(items[0]->lotAnimateView()->animationView()->isPlaying());
    EXPECT_EQ(items[0]->iconName(), QStringLiteral("mode_icon_gear_low_s"));
    EXPECT_EQ(items[1]->iconName(), QStringLiteral("mode_icon_gear_low_n"));
    // A selection the setting makes later, outside the row, is followed, still without animation.
    gears->setSelectedGearByGearId(QStringLiteral("3"));
    EXPECT_TRUE(items[2]->lotAnimateView()->isOn());
    EXPECT_FALSE(items[2]->lotAnimateView()->animationView()->isPlaying());
    EXPECT_EQ(items[2]->iconName(), QStringLiteral("mode_icon_gear_low_s"));
    EXPECT_FALSE(items[0]->lotAnimateView()->isOn());
    EXPECT_EQ(items[0]->iconName(), QStringLiteral("mode_icon_gear_low_n"));
    gears->setSelectedGearByGearId(QStringLiteral("1"));
    EXPECT_TRUE(items[0]->lotAnimateView()->isOn());

    // Without an associated setting: the choice is made, the table is not reloaded.
    int reloads = source.reloads;
    items[1]->commitBtn()->click();
    EXPECT_TRUE(gears->gearTime().at(1)->selected());
    EXPECT_EQ(source.reloads, reloads);
    EXPECT_TRUE(items[1]->lotAnimateView()->isOn());
    EXPECT_TRUE(items[1]->lotAnimateView()->animationView()->isPlaying());
    EXPECT_FALSE(items[0]->lotAnimateView()->isOn());
    EXPECT_FALSE(items[0]->lotAnimateView()->animationView()->isPlaying());
    EXPECT_EQ(items[0]->iconName(), QStringLiteral("mode_icon_gear_low_n"));

    // With one: it takes the preset's range and default, and the table reloads once.
    auto time = rowsTimeSetting("60", "600");
    row.setAssociateViewModel(time);
    items[2]->commitBtn()->click();
    EXPECT_EQ(time->minRealValue(), QStringLiteral("10800"));
    EXPECT_EQ(time->maxRealValue(), QStringLiteral("21600"));
    EXPECT_EQ(time->currentValue(), QStringLiteral("10800"));
    EXPECT_EQ(source.reloads, reloads + 1);

    // The selected gear again: nothing at all.
    time->updateCurrentValue(QStringLiteral("12000"));
    items[2]->commitBtn()->click();
    EXPECT_EQ(time->currentValue(), QStringLiteral("12000"));
    EXPECT_EQ(source.reloads, reloads + 1);
    EXPECT_TRUE(gears->gearTime().at(2)->selected());
}

} // namespace

// The modes tab and the mode detail page driven offscreen, with the device gateway connected to
// a real broker and a peer playing the oven: what the oven receives on a start, and how the
// pages follow what it reports.
#include "../devicelink/GatewayFixture.h"

#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenFunMenuCell.h"
#include "modes/KOQuilOvenMenuController.h"
#include "session/KOLoginUtil.h"
#include "settingsheets/KOPopupSettingView.h"
#include "settingsheets/KOQuilOvenModeSetCell.h"
#include "shell/ComponentLaunch.h"
#include "widgets/KOButton.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KOStatusHud.h"
#include "widgets/KPAlertView.h"

#include <KTGestureRecognizer.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>

#include <KTPropertyList.h>
#include <QCoreApplication>
#include <QEvent>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace {

QJsonObject onlineReport(QJsonObject device = {}) {
    QJsonObject d{{"ovenStatus", 0}, {"door", 0}, {"remoteControl", 0}, {"tempUnit", 0}, {"error", 0}};
    for (auto it = device.begin(); it != device.end(); ++it)
        d.insert(it.key(), it.value());
    return QJsonObject{{"device_status", 1}, {"device", d}, {"control", QJsonObject{}}, {"action", 0}};
}

QJsonObject controlOf(const QJsonObject& doc) {
    return doc.value("state").toObject().value("desired").toObject().value("control").toObject();
}

class ModesPagesTest : public GatewayFixture {
protected:
    void SetUp() override {
        GatewayFixture::SetUp();
        ComponentLaunch::shareLaunch()->setNetworkStatus(NetworkStatusWiFi);
        KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(true);
        // The app's version check has finished: received shadows are let in.
        KTNotificationCenter::defaultCenter().post(KOLoginUtil::CheckVersionFinishNotification);
        ASSERT_TRUE(connectAndSync());
        oven->clear();
    }
    void TearDown() override {
        KOStatusAlert::dismissStatusAlert();
        KPAlertView::dissmiss();
        GatewayFixture::TearDown();
    }
    // Reports a shadow and waits until the gateway holds it.
    void reportAndWait(const QJsonObject& reported) {
        report(reported, ++version);
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return heldVersion() == version; }));
    }
    QList<QJsonObject> starts() const { return queries(ActionTypeStart); }

    KOQuilOvenFunController* openMode(KOQuilOvenFunViewModel* catalogue, const QString& modeId) {
        EXPECT_TRUE(catalogue->setSelectedModeByModeId(modeId));
        auto* page = new KOQuilOvenFunController;
        page->setViewModel(catalogue);
        page->view()->resize(375, 812);
        return page;
    }
    qint64 version = 100;
};

TEST_F(ModesPagesTest, StartSendsTheModesCommandAndHandsOverWhenTheOvenWorks) {
    reportAndWait(onlineReport());
    KOQuilOvenFunViewModel catalogue;
    std::unique_ptr<KOQuilOvenFunController> page(openMode(&catalogue, QStringLiteral("8")));
    auto bake = catalogue.curSelectedViewModel();
    bake->getModeSetViewModelByType(ModeSetTypeTemperature)->updateCurrentValue(QStringLiteral("180"));
    EXPECT_EQ(page->customNaviTitleLab()->text(), QStringLiteral("烘焙"));

    page->commitBtn()->click();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !starts().isEmpty(); }));
    const QJsonObject desired = starts().first().value("state").toObject().value("desired").toObject();
    QJsonObject control = desired.value("control").toObject();
    EXPECT_EQ(control.take("userMemberId").toString(), QStringLiteral("U7"));
    EXPECT_EQ(control.take("userMemberNickname").toString(), QStringLiteral("Chef"));
    EXPECT_EQ(control, *bake->getStartConfigOvenControlDict(false));
    EXPECT_EQ(control.value("upPipeTemp").toInt(), 180);
    EXPECT_EQ(control.value("preheatEnable").toInt(), 1);
    EXPECT_TRUE(page->isWaitControlSuccess());

    // The oven reports the programme running: the button takes the working look.
    auto running = onlineReport({{"ovenStatus", 1}, {"cookingStatus", 1}});
    running.insert("action", 4);
    running.insert("control", QJsonObject{{"recipeMenu", 8}});
    reportAndWait(running);
    EXPECT_FALSE(page->isWaitControlSuccess());
    EXPECT_FALSE(page->commitBtnMask()->isHidden());
    EXPECT_EQ(page->commitBtn()->text(), QStringLiteral("预热中"));
}

TEST_F(ModesPagesTest, ChecksStopTheStartBeforeAnythingIsSent) {
    KOQuilOvenFunViewModel catalogue;
    std::unique_ptr<KOQuilOvenFunController> page(openMode(&catalogue, QStringLiteral("9")));
    struct Case {
        const char* name;
        QJsonObject device;
    } cases[] = {
        {"door open", {{"door", 1}}},
        {"remote control off", {{"remoteControl", 1}}},
        {"probe overheated", {{"ovenStatus", 6}}},
        {"oven overheated", {{"ovenStatus", 7}}},
        {"already working", {{"ovenStatus", 1}}},
    };
    for (const auto& c : cases) {
        reportAndWait(onlineReport(c.device));
        page->commitBtnClick();
        KOStatusAlert::dismissStatusAlert();
    }
    // Probe on but not inserted, preheat off: the reminder, and nothing sent.
    reportAndWait(onlineReport({{"probeInsert", 0}}));
    auto extras = catalogue.curSelectedViewModel()->getModeSetViewModelByType(ModeSetTypeProbeTemp);
    extras->getMoreSetViewModelbyMoreSetType(MoreSetTypePreheat)->updateMoreSetIsEnable(false);
    extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->updateMoreSetIsEnable(true);
    page->commitBtnClick();
    ASSERT_TRUE(page->alertView());
    clock->advance(1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(starts().isEmpty());
    EXPECT_FALSE(page->isWaitControlSuccess());

    // Inserted: the command carries the probe and no time.
    reportAndWait(onlineReport({{"probeInsert", 1}}));
    page->commitBtnClick();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !starts().isEmpty(); }));
    const QJsonObject control = controlOf(starts().first());
    EXPECT_EQ(control.value("probeEnable").toInt(), 1);
    EXPECT_EQ(control.value("upPipeTime").toInt(), 0);
    EXPECT_EQ(control.value("probeTargetTemp").toInt(), 65);
}

TEST_F(ModesPagesTest, OvenUnitSwitchesTheCatalogueAndTheTitleFollows) {
    reportAndWait(onlineReport());
    KOQuilOvenFunViewModel catalogue;
    std::unique_ptr<KOQuilOvenFunController> page(openMode(&catalogue, QStringLiteral("9")));
    reportAndWait(onlineReport({{"tempUnit", 1}}));
    EXPECT_EQ(catalogue.tempType(), 1u);
    EXPECT_EQ(catalogue.curSelectedViewModel()->tempUnit(), QStringLiteral("F"));
    page->commitBtnClick();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !starts().isEmpty(); }));
    EXPECT_EQ(controlOf(starts().first()).value("upPipeTemp").toInt(), 375);
}

TEST_F(ModesPagesTest, FaultBannerShowsOncePerCode) {
    KOQuilOvenMenuController tab;
    tab.view()->resize(375, 812);
    ASSERT_EQ(tab.collectionView()->numberOfItems(0), int(tab.viewModel()->modelArr().size()));
    for (int i = 0; i < 3; ++i)
        reportAndWait(onlineReport({{"error", 196}}));
    int banners = 0;
    for (QObject* child : tab.view()->children())
        banners += qobject_cast<KOStatusHud*>(child) ? 1 : 0;
    EXPECT_EQ(banners, 1);
    ASSERT_TRUE(tab.errorHud());
    reportAndWait(onlineReport({{"error", 0}}));
    clock->advance(1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!tab.errorHud() || tab.errorHud()->isDismissing());
}

TEST(ModesTabTest, BannerShiftFollowsTheScroll) {
    EXPECT_DOUBLE_EQ(KOQuilOvenMenuController::errorHudShift(10), 10);
    EXPECT_DOUBLE_EQ(KOQuilOvenMenuController::errorHudShift(40), 16);
    EXPECT_NEAR(KOQuilOvenMenuController::errorHudShift(-20), -12.36, 1e-9);
}

TEST(ModesTabTest, TilesShowEveryModeWithTheThemePictures) {
    KTUserDefaults::standard().removeObject(QStringLiteral("KOAppThemeImage"));
    KOQuilOvenMenuController tab;
    tab.view()->resize(375, 812);
    tab.view()->show();
    QCoreApplication::processEvents();
    const auto modes = tab.viewModel()->modelArr();
    ASSERT_FALSE(modes.isEmpty());
    auto* first = qobject_cast<KOQuilOvenFunMenuCell*>(tab.collectionView()->cellForItem(KTIndexPath(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->nameLab()->text(), modes.first()->modeName());
    EXPECT_EQ(first->imageName(), modes.first()->imageUrl() + QStringLiteral("_n_new"));
    EXPECT_NEAR(first->width(), 165, 0.5);
    EXPECT_NEAR(first->height(), 110, 0.5);

    KTUserDefaults::standard().setObject(QStringLiteral("KOAppThemeImage"), QStringLiteral("0"));
    KTNotificationCenter::defaultCenter().post(QStringLiteral("KOAppThemeImage"));
    QCoreApplication::processEvents();
    first = qobject_cast<KOQuilOvenFunMenuCell*>(tab.collectionView()->cellForItem(KTIndexPath(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->imageName(), modes.first()->imageUrl() + QStringLiteral("_n"));
    KTUserDefaults::standard().removeObject(QStringLiteral("KOAppThemeImage"));
}

TEST(ModeDetailTest, TableRowsCornersAndNote) {
    KOQuilOvenFunViewModel catalogue;
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("9")));
    KOQuilOvenFunController page;
    page.setViewModel(&catalogue);
    page.view()->resize(375, 812);
    KTTableView* table = page.tableView();
    ASSERT_EQ(page.numberOfSections(table), 3);
    EXPECT_EQ(page.numberOfRows(table, 2), 4);
    const unsigned expected[] = {1, 0, 0, 2};
    for (int row = 0; row < 4; ++row) {
        auto* cell = static_cast<KOQuilOvenModeSetCell*>(page.cellForRow(table, KTIndexPath(2, row)));
        EXPECT_EQ(cell->cellCornerType(), expected[row]) << row;
    }
    EXPECT_TRUE(table->isScrollEnabled());

    // Keep warm: nothing to adjust, so the note fills the page and nothing scrolls.
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("4")));
    EXPECT_EQ(page.numberOfSections(table), 2);
    EXPECT_EQ(page.numberOfRows(table, 0), 0);
    EXPECT_FALSE(table->isScrollEnabled());
    std::unique_ptr<QWidget> footer(page.viewForFooter(table, 1));
    ASSERT_TRUE(footer);
    EXPECT_GT(page.heightForFooter(table, 1), 48);
}

// The shipped roast with its oven temperature choosable from 30, so that a probe target can lie
// above the lowest oven temperature.
void writeLowRoastTables(const QString& dir) {
    for (const char* unit : {"C", "F"}) {
        const QString name = QStringLiteral("KOQuil_Property_List_%1.plist").arg(QLatin1String(unit));
        QVariantList modes = KTPropertyList::fromFile(QStringLiteral(":/plists/") + name).toList();
        for (QVariant& m : modes) {
            QVariantMap mode = m.toMap();
            QVariantList sets = mode.value("modeSet").toList();
            for (QVariant& set : sets) {
                QVariantMap s = set.toMap();
                if (s.value("type") == "2")
                    s.insert("minRealValue", "30");
                set = s;
            }
            mode.insert("modeSet", sets);
            m = mode;
        }
        QFile f(QDir(dir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(KTPropertyList::toXml(modes));
    }
}

TEST(ModeDetailTest, SheetEditsACopyAndRefusesBelowTheProbeTarget) {
    auto clock = KTManualScheduler::installNew();
    QTemporaryDir dir;
    writeLowRoastTables(dir.path());
    KOQuilOvenFunViewModel::setTableDirectory(dir.path());
    KOQuilOvenFunViewModel catalogue;
    KOQuilOvenFunViewModel::setTableDirectory(QString());
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("9")));
    KTWindow window;
    KOQuilOvenFunController page;
    page.setViewModel(&catalogue);
    window.setRootViewController(&page);
    window.resize(375, 812);
    auto mode = catalogue.curSelectedViewModel();
    auto extras = mode->getModeSetViewModelByType(ModeSetTypeProbeTemp);
    auto temp = mode->getModeSetViewModelByType(ModeSetTypeTemperature);

    // The probe row opens its sheet with the probe on; OK turns it on with the target.
    page.didSelectRow(page.tableView(), KTIndexPath(2, 2));
    ASSERT_TRUE(page.popupSettingView());
    EXPECT_TRUE(
        page.popupSettingView()->viewModel()->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    EXPECT_FALSE(extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    page.popupSettingView()->viewModel()->updateCurrentValue(QStringLiteral("70"));
    page.popupSettingView()->commitCallBack();
    EXPECT_EQ(page.popupSettingView(), nullptr);
    EXPECT_TRUE(extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    EXPECT_FALSE(extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeRotate)->enable());
    EXPECT_EQ(extras->currentValue(), QStringLiteral("70"));

    // The temperature sheet refuses an oven temperature below the probe target and stays open.
    page.didSelectRow(page.tableView(), KTIndexPath(0, 0));
    ASSERT_TRUE(page.popupSettingView());
    QPointer<KOPopupSettingView> sheet = page.popupSettingView();
    sheet->viewModel()->updateCurrentValue(QStringLiteral("50"));
    temp->updateCurrentValue(QStringLiteral("190"));
    sheet->commitCallBack();
    EXPECT_EQ(page.popupSettingView(), sheet.data());
    EXPECT_EQ(temp->currentValue(), QStringLiteral("190"));
    sheet->viewModel()->updateCurrentValue(QStringLiteral("200"));
    sheet->commitCallBack();
    EXPECT_EQ(page.popupSettingView(), nullptr);
    EXPECT_EQ(temp->currentValue(), QStringLiteral("200"));

    // Cancelling leaves the live value alone.
    page.didSelectRow(page.tableView(), KTIndexPath(1, 0));
    sheet = page.popupSettingView();
    ASSERT_TRUE(sheet);
    sheet->viewModel()->updateCurrentValue(QStringLiteral("600"));
    sheet->hide();
    EXPECT_EQ(page.popupSettingView(), nullptr);
    EXPECT_EQ(mode->getModeSetViewModelByType(ModeSetTypeTime)->currentValue(), QStringLiteral("3600"));
    clock->advance(1000);
    window.setRootViewController(nullptr);
    KTScheduler::install(nullptr);
}

} // namespace

namespace {

TEST(ModeDetailTest, BackGesturePopsPastAFifthOfTheWidth) {
    auto clock = KTManualScheduler::installNew();
    KTWindow window;
    window.resize(375, 812);
    auto* tab = new KOQuilOvenMenuController;
    auto* nav = new KONavigationController(tab);
    window.setRootViewController(nav);
    auto* page = new KOQuilOvenFunController;
    page->setViewModel(tab->viewModel());
    nav->pushViewController(page, false);
    clock->advance(1000);
    ASSERT_EQ(nav->viewControllers().size(), 2);

    page->edgePanGesture(0, KTGestureRecognizer::StateBegan);
    ASSERT_TRUE(page->snapView());
    page->edgePanGesture(37.5, KTGestureRecognizer::StateChanged);
    EXPECT_NEAR(page->progress(), 0.9, 1e-9);
    page->edgePanGesture(-50, KTGestureRecognizer::StateChanged);
    EXPECT_DOUBLE_EQ(page->progress(), 1.0);
    page->edgePanGesture(37.5, KTGestureRecognizer::StateEnded);
    EXPECT_DOUBLE_EQ(page->progress(), 1.0);
    EXPECT_EQ(nav->viewControllers().size(), 2);

    page->edgePanGesture(0, KTGestureRecognizer::StateBegan);
    page->edgePanGesture(80, KTGestureRecognizer::StateChanged);
    clock->advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->viewControllers().size(), 1);
    window.setRootViewController(nullptr);
    delete nav;
    KTScheduler::install(nullptr);
}

} // namespace

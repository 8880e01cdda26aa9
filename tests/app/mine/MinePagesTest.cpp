// The personal tab and its settings pages, driven offscreen on the manual clock.
#include "ShellUiFixture.h"
#include "UiTestSupport.h"

#include "messages/KOMessageCenterController.h"
#include "messages/KOMessageListsController.h"
#include "mine/KOAppAboutController.h"
#include "mine/KOAppLanguageViewController.h"
#include "mine/KOAppSetupController.h"
#include "mine/KOHelpAndFeedBackViewController.h"
#include "mine/KOInfoWebVC.h"
#include "mine/KOInfosEditCell.h"
#include "mine/KOInfosEditController.h"
#include "mine/KOInfosEditNameController.h"
#include "mine/KOMineCoordinator.h"
#include "mine/KOMineHeader.h"
#include "mine/KOMineModel.h"
#include "mine/KOMineViewController.h"
#include "mine/KOMineViewModel.h"
#include "shell/KOTabBarController.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KOProgressHUD.h"

#include <KTImageCache.h>
#include <KTNavigationController.h>
#include <KTNotificationCenter.h>
#include <KTTabBarController.h>
#include <KTTapGestureRecognizer.h>
#include <KTTextField.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>

namespace {

class MinePages : public ShellUiTest {
protected:
    void SetUp() override {
        ShellUiTest::SetUp();
        KOInfoWebVC::webViewEnabled() = false;
    }
    void TearDown() override {
        delete window;
        KOInfoWebVC::webViewEnabled() = true;
        ShellUiTest::TearDown();
    }
    // A window whose root is a navigation controller holding page.
    KTNavigationController* host(KTViewController* page) {
        window = new KTWindow;
        auto* nav = new KONavigationController(page);
        window->setRootViewController(nav);
        window->show();
        settle();
        return nav;
    }
    void settle(int ms = 1000) {
        QApplication::processEvents();
        clock->advance(ms);
        QApplication::processEvents();
    }
    QString topClass(KTNavigationController* nav) {
        return KOPageFactory::classNameOf(nav->topViewController());
    }
    KTWindow* window = nullptr;
};

} // namespace

TEST_F(MinePages, MenuIsBuiltOnceInItsOrderAndAgainAfterBeingCleared) {
    KOMineModel model;
    const KOMineMenuList menus = model.userMenus();
    ASSERT_EQ(menus.size(), 6);
    EXPECT_TRUE(menus.at(0)->title.isEmpty());
    EXPECT_TRUE(menus.at(0)->imageName.isEmpty());
    const QStringList titles{"共享设备", "消息中心", "设置", "设备信息", "帮助与反馈"};
    const QStringList icons{"mine_icon_device_share", "mine_icon_message", "mine_icon_setting",
                            "mine_icon_device_list", "mine_icon_help"};
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(menus.at(i)->title, titles.at(i - 1));
        EXPECT_EQ(menus.at(i)->imageName, icons.at(i - 1));
        EXPECT_EQ(menus.at(i)->accessoryImageName, QStringLiteral("mine_btn_arrow_gray"));
    }
    EXPECT_EQ(model.userMenus().at(3).get(), menus.at(3).get());
    model.setUserMenus({});
    EXPECT_NE(model.userMenus().at(3).get(), menus.at(3).get());
    EXPECT_EQ(model.userMenus().size(), 6);
}

TEST_F(MinePages, AccountRequestsCarryTheirPathMethodAndType) {
    KOMineModel list(MineRequestOptionBindInfos);
    EXPECT_EQ(list.requestURL(), QStringLiteral("/v1.0/users/third/bind-infos"));
    EXPECT_EQ(list.requestMethod(), uint(RequestMethodGet));
    EXPECT_EQ(list.normalParams().value(QStringLiteral("third_type")).toInt(-1), 0);
    KOMineModel unlink(MineRequestOptionUnbindThird);
    unlink.setThird_type(1);
    EXPECT_EQ(unlink.requestURL(), QStringLiteral("/v1.0/users/third/unbind-third"));
    EXPECT_EQ(unlink.requestMethod(), uint(RequestMethodDelete));
    EXPECT_EQ(unlink.normalParams().value(QStringLiteral("third_type")).toInt(), 1);
    // The display fields never travel.
    unlink.userName.set(QStringLiteral("x"));
    EXPECT_EQ(unlink.normalParams().keys(), QStringList{QStringLiteral("third_type")});
    KOMineModel other(2);
    EXPECT_TRUE(other.requestURL().isEmpty());
    EXPECT_EQ(other.requestMethod(), uint(RequestMethodPost));
}

TEST_F(MinePages, PhoneTextsAreMaskedInTheHeader) {
    const QList<QPair<QString, QString>> cases{
        {"", ""},
        {"12", "****2"},
        {"1234567890", "123****890"},
        {"13812345678", "138****5678"},
        {"138****5678", "138****5678"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(KOMineHeader::maskedPhone(in), out) << in.toStdString();
}

TEST_F(MinePages, UserFieldsFollowTheSession) {
    KOMineViewModel vm(std::make_shared<KOMineModel>());
    EXPECT_EQ(vm.menus.value().size(), 6);
    EXPECT_TRUE(vm.userName.value().isNull());
    auto refresh = [&]() {
        bool signedIn = false;
        auto sub = vm.updateUserInfoCommand().values().subscribe([&](const bool& v) { signedIn = v; });
        vm.updateUserInfoCommand().execute(false);
        QApplication::processEvents();
        sub.dispose();
        return signedIn;
    };
    EXPECT_FALSE(refresh());
    EXPECT_EQ(vm.userName.value(), QStringLiteral("未登录"));
    EXPECT_EQ(vm.userPlaceholderImage.value(), QStringLiteral("mine_btn_photo"));

    signIn();
    EXPECT_TRUE(refresh());
    EXPECT_EQ(vm.userName.value(), QStringLiteral("未设置昵称"));
    KOUserInfo::userInfo()->setNick_name(QStringLiteral("x"));
    KOUserInfo::userInfo()->setNick_name(QStringLiteral(""));
    refresh();
    EXPECT_EQ(vm.userName.value(), QString());
    KOUserInfo::userInfo()->setNick_name(QStringLiteral("Ada"));
    KOUserInfo::userInfo()->setPhone(QStringLiteral("13812345678"));
    refresh();
    EXPECT_EQ(vm.userName.value(), QStringLiteral("Ada"));
    EXPECT_EQ(vm.userPhone.value(), QStringLiteral("13812345678"));
}

TEST_F(MinePages, LinkedAccountListsAreSortedAndOddAnswersHandled) {
    KOMineViewModel vm;
    EXPECT_FALSE(vm.hasAssociatedInfos());
    vm.takeAssociatedInfos(
        QJsonObject{{"data", QJsonArray{QJsonObject{{"third_type", 2}}, QJsonObject{{"third_type", 0}}}}});
    ASSERT_EQ(vm.associatedInfos().size(), 2);
    EXPECT_EQ(vm.associatedInfos().at(0).value("third_type").toInt(), 0);
    EXPECT_EQ(vm.associatedInfos().at(1).value("third_type").toInt(), 2);
    vm.takeAssociatedInfos(QJsonValue(QStringLiteral("not a dictionary")));
    EXPECT_EQ(vm.associatedInfos().size(), 2);
    vm.takeAssociatedInfos(QJsonObject{{"data", QJsonValue::Null}});
    EXPECT_TRUE(vm.hasAssociatedInfos());
    EXPECT_TRUE(vm.associatedInfos().isEmpty());
}

TEST_F(MinePages, PersonalCentreShowsHeaderAndMenuAndRoutesEachRow) {
    auto* page = new KOMineViewController;
    KTNavigationController* nav = host(page);
    KTTableView* list = page->collectionView();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->numberOfSections(), 6);
    EXPECT_EQ(list->rectForRow({0, 0}).height(), 236);
    EXPECT_EQ(list->rectForRow({1, 0}).height(), 90);
    auto* header = qobject_cast<KOMineHeader*>(list->cellForRow({0, 0}));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("未登录"));
    EXPECT_TRUE(header->phoneLabel()->text().isEmpty());

    const QList<QPair<int, QString>> routes{
        {0, "KOInfosEditController"}, {1, "KODeviceShareController"}, {2, "KOMessageCenterController"},
        {3, "KOAppSetupController"},  {4, "KODeviceAboutController"}, {5, "KOHelpAndFeedBackViewController"}};
    for (const auto& [section, cls] : routes) {
        list->tapRow({section, 0});
        settle();
        EXPECT_TRUE(KOPageFactory::isPageOfClass(nav->topViewController(), cls)) << cls.toStdString();
        if (auto* centre = qobject_cast<KOMessageCenterController*>(nav->topViewController())) {
            EXPECT_EQ(centre->delegate(),
                      static_cast<KOMessageListsControllerDelegate*>(page->coordinator()));
        }
        nav->popViewController(false);
        settle();
    }
    // Coming back from a pushed page refreshes the header.
    signIn();
    KOUserInfo::userInfo()->setNick_name(QStringLiteral("Ada"));
    list->tapRow({3, 0});
    settle();
    nav->popViewController(false);
    settle();
    header = qobject_cast<KOMineHeader*>(list->cellForRow({0, 0}));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("Ada"));
    // Help with another row, and anything past the menu, open nothing.
    page->coordinator()->didSelecteMenuIndexPath({5, 1}, {});
    page->coordinator()->didSelecteMenuIndexPath({6, 0}, {});
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

TEST_F(MinePages, DeleteCleanUpRemovesSectionsLargestFirst) {
    QList<int> source{0, 1, 2, 3, 4, 5};
    EXPECT_EQ(KOMineCoordinator::removeSections(source, {{2, 0}, {0, 0}, {5, 0}}), (QList<int>{5, 2, 0}));
    EXPECT_EQ(source, (QList<int>{1, 3, 4}));
    EXPECT_EQ(KOMineCoordinator::removeSections(source, {{3, 0}, {1, 0}}), QList<int>{1});
    EXPECT_EQ(source, (QList<int>{1, 4}));
    EXPECT_TRUE(KOMineCoordinator::removeSections(source, {}).isEmpty());
    EXPECT_EQ(source.size(), 2);
}

TEST_F(MinePages, CoordinatorWithoutItsNavigationPushesNothing) {
    auto* nav = new KONavigationController(new KOBaseViewController);
    KOMineCoordinator coordinator(nav->rootViewController());
    EXPECT_EQ(coordinator.navigationController(), nav);
    delete nav;
    coordinator.didSelecteMenuIndexPath({3, 0}, {});
    EXPECT_EQ(coordinator.navigationController(), nullptr);
}

TEST_F(MinePages, LanguagePageSavesOnlyARealChange) {
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("zh_CN"));
    auto* setup = new KOAppSetupController;
    KTNavigationController* nav = host(setup);
    auto* page = new KOAppLanguageViewController;
    nav->pushViewController(page, false);
    settle();
    KOBarButton* save = page->baseNavigationRightItem();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(page->selectedIndex(), 0);
    page->tableView()->tapRow({0, 0});
    EXPECT_FALSE(save->isEnabled());
    page->tableView()->tapRow({0, 2});
    EXPECT_TRUE(save->isEnabled());
    page->tableView()->tapRow({0, 0});
    EXPECT_TRUE(save->isEnabled());
    page->clickRightBtn();
    settle();
    EXPECT_EQ(nav->topViewController(), setup);
    EXPECT_EQ(KTUserDefaults::standard().string(QStringLiteral("KOLanguage")), QStringLiteral("zh_CN"));
}

TEST_F(MinePages, UnknownStoredLanguageMarksTheFirstRow) {
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("fr_FR"));
    auto* page = new KOAppLanguageViewController;
    host(page);
    EXPECT_EQ(page->selectedIndex(), 0);
    auto* first = qobject_cast<KOAppLanguageTableViewCell*>(page->tableView()->cellForRow({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isMarked());
}

TEST_F(MinePages, ChangingTheLanguageRebuildsOnTheSettingsPage) {
    signIn();
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("zh_CN"));
    launch();
    settle();
    auto* tabs = qobject_cast<KTTabBarController*>(root());
    ASSERT_TRUE(tabs);
    tabs->setSelectedIndex(TabIndexMine);
    auto* nav = qobject_cast<KTNavigationController*>(tabs->selectedViewController());
    ASSERT_TRUE(nav);
    nav->pushViewController(new KOAppSetupController, false);
    auto* page = new KOAppLanguageViewController;
    nav->pushViewController(page, false);
    settle();
    page->tableView()->tapRow({0, 2});
    page->clickRightBtn();
    EXPECT_EQ(KTUserDefaults::standard().string(QStringLiteral("KOLanguage")), QStringLiteral("en_US"));
    settle();
    auto* rebuilt = qobject_cast<KTTabBarController*>(root());
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, tabs);
    EXPECT_EQ(rebuilt->selectedIndex(), int(TabIndexMine));
    auto* newNav = qobject_cast<KTNavigationController*>(rebuilt->selectedViewController());
    ASSERT_TRUE(newNav);
    EXPECT_TRUE(
        KOPageFactory::isPageOfClass(newNav->topViewController(), QStringLiteral("KOAppSetupController")));
    EXPECT_EQ(newNav->viewControllers().size(), 2);
    EXPECT_TRUE(
        KOPageFactory::isPageOfClass(newNav->rootViewController(), QStringLiteral("KOMineViewController")));
}

TEST_F(MinePages, AboutPageOpensDocumentsAndTheEnvironmentPageOnFiveTaps) {
    auto* about = new KOAppAboutController;
    KTNavigationController* nav = host(about);
    EXPECT_EQ(about->versionLabel()->text(), KOAppAboutController::versionText());
    EXPECT_TRUE(about->versionLabel()->text().startsWith(QLatin1Char('V')));
    EXPECT_EQ(about->logoView()->y() - about->baseNavigationBar()->geometry().bottom() - 1, 60);

    about->openDocument(QStringLiteral("科维尔App《隐私政策》"));
    settle();
    auto* doc = qobject_cast<KOInfoWebVC*>(nav->topViewController());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->type(), int(InfoWebTypePrivacyPolicy));
    EXPECT_EQ(doc->title(), QStringLiteral("隐私政策"));
    EXPECT_TRUE(doc->url().contains(QStringLiteral("0e18087d38714a8f926bebbae3589d74.pdf")));
    nav->popViewController(false);
    settle();

    Finger finger(window);
    const QPoint spot = about->view()->mapTo(window, QPoint(180, 400));
    for (int i = 0; i < 4; ++i) {
        finger.tap(spot);
        clock->advance(100);
    }
    EXPECT_EQ(nav->topViewController(), about);
    finger.tap(spot);
    settle();
    EXPECT_TRUE(
        KOPageFactory::isPageOfClass(nav->topViewController(), QStringLiteral("KOChangeEnvViewController")));
}

TEST_F(MinePages, DocumentPageUsesAGivenAddressUnchanged) {
    KOInfoWebVC page;
    page.setUrl(QStringLiteral("https://example.invalid/doc.html"));
    page.resolveDocument();
    EXPECT_EQ(page.url(), QStringLiteral("https://example.invalid/doc.html"));
    EXPECT_TRUE(page.title().isEmpty());
    KOInfoWebVC blank;
    blank.setUrl(QStringLiteral("  \n"));
    blank.resolveDocument();
    EXPECT_TRUE(blank.url().contains(QStringLiteral("fc16e8163aa04d43b12fc3f33a1d8111.pdf")));
    EXPECT_EQ(blank.title(), QStringLiteral("用户协议"));
}

TEST_F(MinePages, NicknameIsHeldToSixteenCodeUnits) {
    EXPECT_EQ(KOInfosEditNameController::limited(QString(30, QLatin1Char('a'))).size(), 16);
    // A character of two code units is kept whole.
    const QString emoji = QString(15, QLatin1Char('a')) + QString::fromUtf8("😀");
    EXPECT_EQ(KOInfosEditNameController::limited(emoji), QString(15, QLatin1Char('a')));

    auto* account = new KOInfosEditController;
    KTNavigationController* nav = host(account);
    auto* page = new KOInfosEditNameController;
    page->setNickName(QString());
    nav->pushViewController(page, false);
    settle();
    EXPECT_FALSE(page->baseNavigationRightItem()->isEnabled());
    page->nickNameTextF()->setText(QString(17, QLatin1Char('b')));
    EXPECT_EQ(page->nickNameTextF()->text(), QString(16, QLatin1Char('b')));
    EXPECT_TRUE(page->baseNavigationRightItem()->isEnabled());
    // Saving an emptied field leaves without a request.
    page->nickNameTextF()->clear();
    page->clickRightBtn();
    settle();
    EXPECT_EQ(nav->topViewController(), account);
}

TEST_F(MinePages, AccountPageMasksThePhoneAndPlacesTheSignOutRowLast) {
    signIn();
    KOUserInfo::userInfo()->setPhone(QStringLiteral("13812345678"));
    KOUserInfo::userInfo()->setNick_name(QStringLiteral("Ada"));
    auto* account = new KOInfosEditController;
    host(account);
    KTTableView* table = account->tableView();
    ASSERT_EQ(table->numberOfSections(), 3);
    auto* phone = qobject_cast<KOInfosEditCell*>(table->cellForRow({1, 0}));
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->subLabel()->text(), QStringLiteral("138****5678"));
    auto* nick = qobject_cast<KOInfosEditCell*>(table->cellForRow({0, 1}));
    EXPECT_EQ(nick->subLabel()->text(), QStringLiteral("Ada"));
    auto* out = qobject_cast<KOInfosEditCell*>(table->cellForRow({2, 0}));
    EXPECT_TRUE(out->middleLabel()->isVisibleTo(out));
    EXPECT_FALSE(out->titleLabel()->isVisibleTo(out));
    EXPECT_EQ(out->cellCornerType(), unsigned(CellCornerTypeAll));
    EXPECT_EQ(table->rectForRow({2, 0}).height(), 50);
    EXPECT_EQ(table->rectForRow({0, 0}).height(), 70);
    auto* avatar = qobject_cast<KOInfosEditCell*>(table->cellForRow({0, 0}));
    EXPECT_EQ(avatar->pictureView()->imageName(), QStringLiteral("mine_btn_photo"));
}

TEST_F(MinePages, MessageCentreShowsTheDotOnlyForDeviceReminders) {
    QFile::remove(KOMessageCenterController::suitePath());
    auto* centre = new KOMessageCenterController;
    KTNavigationController* nav = host(centre);
    auto dot = [&](int section) {
        auto* cell = qobject_cast<KOMessageCenterTypeCell*>(centre->tableView()->cellForRow({section, 0}));
        return cell && cell->redNoteV()->isVisibleTo(cell);
    };
    EXPECT_FALSE(dot(0));
    EXPECT_FALSE(dot(1));
    {
        KTUserDefaults suite(KOMessageCenterController::suitePath());
        suite.setObject(QStringLiteral("KODeviceNotification"), true);
    }
    EXPECT_FALSE(dot(0)); // not seen until the table reloads
    KTNotificationCenter::defaultCenter().post(QStringLiteral("KODeviceNotification"));
    EXPECT_TRUE(dot(0));
    EXPECT_FALSE(dot(1));

    centre->tableView()->tapRow({1, 0});
    settle();
    auto* list = qobject_cast<KOMessageListsController*>(nav->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->messageType(), uint(MessageTypeSystem));
    nav->popViewController(false);
    settle();
    centre->openReminderSwitches();
    settle();
    EXPECT_TRUE(
        KOPageFactory::isPageOfClass(nav->topViewController(), QStringLiteral("KODeviceRemindController")));
    QFile::remove(KOMessageCenterController::suitePath());
}

TEST_F(MinePages, CachePurgeEmptiesThePictureFolderAndSaysSoHalfASecondLater) {
    auto* setup = new KOAppSetupController;
    host(setup);
    const QString folder = KTImageCache::shared().folder();
    QDir().mkpath(folder);
    QFile picture(folder + QStringLiteral("/cached.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("x");
    picture.close();
    auto toastTexts = [&]() {
        QStringList texts;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (KOProgressHUD* hud : top->findChildren<KOProgressHUD*>())
                if (hud->isVisible())
                    texts.append(hud->label()->text());
        return texts;
    };
    KOAppSetupController::purgeCaches();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/cached.png")));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("清除缓存")));
    QApplication::processEvents(); // the web data store reports back
    clock->advance(400);
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("清除成功")));
    clock->advance(200);
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("清除成功")));
}

TEST_F(MinePages, HelpOpensFeedbackAndTheManualOfTheCurrentOven) {
    auto* help = new KOHelpAndFeedBackViewController;
    KTNavigationController* nav = host(help);
    help->tableView()->tapRow({0, 1});
    settle();
    KTViewController* manual = nav->topViewController();
    EXPECT_TRUE(KOPageFactory::isPageOfClass(manual, QStringLiteral("KODeviceSpecificationsController")));
    EXPECT_TRUE(manual->property("url").toString().isEmpty());
    nav->popViewController(false);
    settle();
    auto oven = KOOvenDeviceModel::fromDictionary(
        {{"did", "oven-9"}, {"deviceExplain", "https://docs.invalid/m.pdf"}});
    KOUserInfo::userInfo()->setCurrDeviceModel(oven);
    help->tableView()->tapRow({0, 1});
    settle();
    EXPECT_EQ(nav->topViewController()->property("url").toString(),
              QStringLiteral("https://docs.invalid/m.pdf"));
    nav->popViewController(false);
    settle();
    help->tableView()->tapRow({0, 0});
    settle();
    EXPECT_TRUE(
        KOPageFactory::isPageOfClass(nav->topViewController(), QStringLiteral("KODeviceFeedBackController")));
    KOUserInfo::userInfo()->setCurrDeviceModel(nullptr);
}

TEST_F(MinePages, FavouriteOpensItsRecipeForTheBoundOven) {
    signIn();
    KOUserInfo::userInfo()->setCurrDeviceModel(oven(QStringLiteral("oven-current")));
    auto* page = new KOMineViewController;
    KTNavigationController* nav = host(page);
    page->coordinator()->didSelecteCollect(QStringLiteral("烤鸡翅"), QStringLiteral("r-7"),
                                           QStringLiteral("25分钟"));
    settle();
    KTViewController* detail = nav->topViewController();
    ASSERT_TRUE(KOPageFactory::isPageOfClass(detail, QStringLiteral("KOMenuDetailController")));
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    EXPECT_EQ(detail->property("titleStr").toString(), QStringLiteral("烤鸡翅"));
    EXPECT_EQ(detail->property("cookId").toString(), QStringLiteral("r-7"));
    EXPECT_EQ(detail->property("deviceId").toString(), QStringLiteral("oven-1"));
    EXPECT_EQ(detail->property("cookTime").toString(), QStringLiteral("25分钟"));
    EXPECT_TRUE(detail->property("favorite").toBool());
}

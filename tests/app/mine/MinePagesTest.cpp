// The personal tab and its settings pages, driven offscreen on the manual clock.
#include "../oven/PlayerLogCapture.h"
#include "KTScrollView.h"
#include "ShellUiFixture.h"
#include "TestBackKeys.h"
#include "TestCameraAccess.h"
#include "TestKeyboardWalk.h"
#include "TestTextCheck.h"
#include "UiTestSupport.h"

#include "account/KOChangePwdShowVC.h"
#include "account/KOInputVerificationCodeVC.h"
#include "binding/KOBindPreviewViewController.h"
#include "binding/KODeviceAboutController.h"
#include "binding/KODeviceMenuController.h"
#include "binding/KODeviceRemindController.h"
#include "binding/KODeviceShareController.h"
#include "binding/KODeviceSpecificationsController.h"
#include "media/KOCameraFeed.h"
#include "messages/KOMessageCenterController.h"
#include "messages/KOMessageDetailController.h"
#include "messages/KOMessageListsController.h"
#include "messages/KOMessageListsModel.h"
#include "mine/KOAppAboutController.h"
#include "mine/KOAppLanguageViewController.h"
#include "mine/KOAppSetupController.h"
#include "mine/KOCameraCaptureView.h"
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
#include "mine/KOWebDataStore.h"
#include "recipedetail/KOMenuDetailController.h"
#include "recipes/KOCollectController.h"
#include "recipes/KOMenuTabCell.h"
#include "recipes/KORecipeSearchController.h"
#include "session/KOAccountRequests.h"
#include "session/KOLanguageSync.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"
#include "session/KONetworkStatus.h"
#include "session/KOServerEnvironment.h"
#include "session/KOUserInfo.h"
#include "shell/KOTabBarController.h"
#include "widgets/KOAppSetupCell.h"
#include "widgets/KOBlankView.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KOView.h"
#include "widgets/KOWindowCate.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"
#include "widgets/KrvOptionAlert.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkURLRequest.h>
#include <KTButton.h>
#include <KTFont.h>
#include <KTImageCache.h>
#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTNotificationCenter.h>
#include <KTPaths.h>
#include <KTTabBarController.h>
#include <KTTapGestureRecognizer.h>
#include <KTTextField.h>
#include <KTUserDefaults.h>
#include <TestRequestSender.h>
#include <TestSupport.h>
#include <TestTips.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

namespace {

class MinePages : public ShellUiTest {
protected:
    void TearDown() override {
        delete window;
        ShellUiTest::TearDown();
    }
    // Answers the loads of the pages a test builds with it; outlives the window that holds them.
    TestRequestSender sender;
    // A purge case is about a process before its first web page, and the engine's profile stays
    // for the rest of a process once made: after a page of an earlier case the case runs in a
    // process of its own, and this one only checks that it passed there.
    bool ranInANewProcessAfterAWebPage() {
        if (!KOWebDataStore::isProfileCreated())
            return false;
        QString output;
        EXPECT_TRUE(KTTestSupport::passesInANewProcess(&output)) << output.toStdString();
        return true;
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
    // The album that "相册" on the account page's avatar sheet opens: the shown one, whether it
    // came as a window of its own or inside the phone's window; null when none shows.
    QFileDialog* openAlbum(KOInfosEditController* account) {
        account->tableView()->tapRow({0, 0});
        settle();
        auto* sheet = window->overlayOfType<KrvOptionAlert>();
        if (!sheet || sheet->optionButtons().size() < 2)
            return nullptr;
        sheet->optionButtons().at(1)->click(); // "相册"
        settle();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible())
                return dialog;
        for (QFileDialog* dialog : window->findChildren<QFileDialog*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // The app launched signed in, with "我的" in front: that tab's navigation (null on failure).
    KTNavigationController* launchOnMine() {
        launch();
        settle();
        auto* tabs = qobject_cast<KTTabBarController*>(root());
        if (!tabs)
            return nullptr;
        tabs->setSelectedIndex(TabIndexMine);
        settle();
        return qobject_cast<KTNavigationController*>(tabs->selectedViewController());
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

// The round picture lies on its own light grey (245, 246, 248), which shows through a picture with
// transparent parts; outside the circle the header's background shows.
TEST_F(MinePages, HeaderPictureHasItsGreyInsideTheCircleOnly) {
    auto* page = new KOMineViewController;
    host(page);
    auto* header = qobject_cast<KOMineHeader*>(page->collectionView()->cellForRow({0, 0}));
    ASSERT_TRUE(header);
    KTImageView* picture = header->pictureView();
    ASSERT_EQ(picture->size(), QSize(70, 70));
    QPixmap clear(70, 70);
    clear.fill(Qt::transparent);
    picture->setPixmap(clear);
    const QImage shot = header->grab().toImage();
    const QPoint at = picture->mapTo(header, QPoint(0, 0));
    EXPECT_EQ(QColor(shot.pixel(at + QPoint(35, 35))), QColor(245, 246, 248));
    EXPECT_EQ(QColor(shot.pixel(at + QPoint(35, 2))), QColor(245, 246, 248));
    EXPECT_NE(QColor(shot.pixel(at + QPoint(1, 1))), QColor(245, 246, 248));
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

namespace {
// Taps the visible text of page the way a finger does: at the middle of the words, through the
// window, on whatever the window has there. Fails when no such text shows or something else is
// on top of it.
void tapShownText(KTViewController* page, const QString& text) {
    QWidget* window = page->view()->window();
    QLabel* shown = nullptr;
    for (QLabel* label : page->view()->findChildren<QLabel*>())
        if (label->text() == text && label->isVisible())
            shown = label;
    ASSERT_TRUE(shown) << "no row shows " << text.toStdString();
    const QPoint at = shown->mapTo(window, shown->rect().center());
    ASSERT_TRUE(window->rect().contains(at)) << text.toStdString();
    QWidget* under = window->childAt(at);
    ASSERT_TRUE(under);
    EXPECT_TRUE(under == shown || under->isAncestorOf(shown) || shown->isAncestorOf(under))
        << text.toStdString() << " lies under " << under->metaObject()->className();
    // The row's text stays clear of the page's bottom edge (the tab bar on the first page).
    EXPECT_LE(shown->mapTo(page->view(), shown->rect().bottomLeft()).y(), page->view()->height())
        << text.toStdString();
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window, at));
}
} // namespace

// "我的" lists its six rows, the last ("帮助与反馈") whole above the tab bar and the one thing
// under a finger at its middle, without scrolling.
TEST_F(MinePages, PersonalCentreShowsSixRowsWithHelpWholeAboveTheTabBar) {
    signIn();
    KTNavigationController* nav = launchOnMine();
    ASSERT_TRUE(nav);
    auto* page = qobject_cast<KOMineViewController*>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->collectionView()->numberOfSections(), 6);

    QWidget* window = page->view()->window();
    QWidget* bar = qobject_cast<KTTabBarController*>(root())->tabBar();
    ASSERT_TRUE(bar && bar->isVisible());
    const int barTop = bar->mapTo(window, QPoint(0, 0)).y();
    KTTableViewCell* helpRow = nullptr;
    QLabel* help = nullptr;
    for (int section = 0; section < page->collectionView()->numberOfSections(); ++section) {
        KTTableViewCell* row = page->collectionView()->cellForRow({section, 0});
        for (QLabel* label : row ? row->findChildren<QLabel*>() : QList<QLabel*>())
            if (label->text() == KOLocalized(QStringLiteral("帮助与反馈")) && label->isVisible()) {
                helpRow = row;
                help = label;
            }
    }
    ASSERT_TRUE(help);
    EXPECT_EQ(helpRow, page->collectionView()->cellForRow({MineMenuIndexHelp, 0}));
    EXPECT_LE(helpRow->mapTo(window, QPoint(0, helpRow->height())).y(), barTop);
    QWidget* under = window->childAt(help->mapTo(window, help->rect().center()));
    EXPECT_FALSE(under && (under == bar || bar->isAncestorOf(under)));
    tapShownText(page, help->text());
    settle();
    EXPECT_TRUE(KOPageFactory::isPageOfClass(nav->topViewController(),
                                             QStringLiteral("KOHelpAndFeedBackViewController")));
}

namespace {
// The device information page's "设备菜单": the widget a finger meets at the middle of the bar's
// right item, or null when the bar shows no such item there.
KOBarButton* shownMenuItem(KODeviceAboutController* page) {
    KOBarButton* item = page->baseNavigationRightItem();
    QWidget* window = page->view()->window();
    const QPoint at = item->mapTo(window, item->rect().center());
    auto* under = qobject_cast<KOBarButton*>(window->childAt(at));
    if (!under || !under->isVisible() || under->currentTitle().isEmpty())
        return nullptr;
    return under;
}
} // namespace

// The bound oven's menu opens from the device information page's bar, which "我的" leads to; its
// first row opens the rename page with the oven's name. Reached from the menu itself, the
// information page offers no way back into it.
TEST_F(MinePages, OvenMenuAndRenameAreReachedFromTheDeviceInformationBar) {
    signIn();
    KOUserInfo::userInfo()->deviceModel()->setCustom_device_name(QStringLiteral("Kitchen"));
    KTNavigationController* nav = launchOnMine();
    ASSERT_TRUE(nav);
    tapShownText(nav->topViewController(), KOLocalized(QStringLiteral("设备信息")));
    settle();
    auto* about = qobject_cast<KODeviceAboutController*>(nav->topViewController());
    ASSERT_TRUE(about);
    KOBarButton* item = shownMenuItem(about);
    ASSERT_TRUE(item) << "the information page's bar offers no menu";
    EXPECT_EQ(item, about->baseNavigationRightItem());
    EXPECT_EQ(item->currentTitle(), KOLocalized(QStringLiteral("设备菜单")));
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    settle();
    ASSERT_TRUE(
        KOPageFactory::isPageOfClass(nav->topViewController(), QStringLiteral("KODeviceMenuController")));
    KTViewController* menu = nav->topViewController();
    tapShownText(menu, KOLocalized(QStringLiteral("编辑名称")));
    settle();
    ASSERT_TRUE(
        KOPageFactory::isPageOfClass(nav->topViewController(), QStringLiteral("KODeviceEditNameController")));
    QLineEdit* field = nav->topViewController()->view()->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("Kitchen"));

    nav->popViewController(false);
    settle();
    ASSERT_EQ(nav->topViewController(), menu);
    tapShownText(menu, KOLocalized(QStringLiteral("设备信息")));
    settle();
    auto* fromMenu = qobject_cast<KODeviceAboutController*>(nav->topViewController());
    ASSERT_TRUE(fromMenu);
    EXPECT_NE(fromMenu, about);
    EXPECT_FALSE(shownMenuItem(fromMenu));
    EXPECT_FALSE(fromMenu->baseNavigationRightItem()->isVisible());
    // Back on the first information page, the way into the menu is still there.
    nav->popToViewController(about, false);
    settle();
    item = shownMenuItem(about);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->currentTitle(), KOLocalized(QStringLiteral("设备菜单")));
}

// The unbind question, from "设备信息" and from "设备菜单", opens with the focus and the ring on
// "取消": the Return that opened it and one more keep the oven. "确定" is a Tab away.
TEST_F(MinePages, TheUnbindQuestionOpensOnCancelFromBothPlaces) {
    signIn();
    KTNavigationController* nav = launchOnMine();
    ASSERT_TRUE(nav);
    KTWindow* window = AppDelegate::shared()->window();
    ASSERT_TRUE(window);
    QApplication::setActiveWindow(window);
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    const auto ringAround = [&](QWidget* w) {
        return ring->isVisible() && KTTestSupport::ringMarks(ring, w);
    };
    const auto shownCard = [window]() -> KPAlertView* {
        for (KPAlertView* card : window->findChildren<KPAlertView*>())
            if (card->isVisible())
                return card;
        return nullptr;
    };
    tapShownText(nav->topViewController(), KOLocalized(QStringLiteral("设备信息")));
    settle();
    auto* about = qobject_cast<KODeviceAboutController*>(nav->topViewController());
    ASSERT_TRUE(about);
    QPushButton* menuUnbind = nullptr;
    for (const char* place : {"设备信息", "设备菜单"}) {
        SCOPED_TRACE(place);
        KTViewController* page = nav->topViewController();
        if (menuUnbind)
            QTest::mouseClick(menuUnbind, Qt::LeftButton, {}, menuUnbind->rect().center());
        else
            tapShownText(page, KOLocalized(QStringLiteral("设备解绑")));
        settle();
        KPAlertView* card = shownCard();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->title(), KOLocalized(QStringLiteral("设备解绑")));
        EXPECT_EQ(QApplication::focusWidget(), card->cancelButton())
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(ringAround(card->cancelButton()));
        KTTestSupport::pressKey(window, Qt::Key_Return);
        settle();
        EXPECT_FALSE(shownCard());
        EXPECT_EQ(nav->topViewController(), page);
        EXPECT_FALSE(KOUserInfo::userInfo()->isUnbindingDevice());
        EXPECT_TRUE(KOUserInfo::userInfo()->deviceModel());
        // Asked again, "确定" is the next stop.
        if (menuUnbind)
            QTest::mouseClick(menuUnbind, Qt::LeftButton, {}, menuUnbind->rect().center());
        else
            tapShownText(page, KOLocalized(QStringLiteral("设备解绑")));
        settle();
        card = shownCard();
        ASSERT_TRUE(card);
        KTTestSupport::pressKey(window, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), card->destructiveButton());
        EXPECT_TRUE(ringAround(card->destructiveButton()));
        KTTestSupport::pressKey(window, Qt::Key_Escape);
        settle();
        EXPECT_FALSE(shownCard());
        if (menuUnbind)
            break;
        QTest::mouseClick(shownMenuItem(about), Qt::LeftButton, {}, shownMenuItem(about)->rect().center());
        settle();
        auto* menu = qobject_cast<KODeviceMenuController*>(nav->topViewController());
        ASSERT_TRUE(menu);
        menuUnbind = menu->unbindButton();
    }
    EXPECT_TRUE(menuUnbind);
}

// In every language the bar's "设备菜单" shows whole, beside the page title and clear of it, with
// a finger's room to press it.
TEST_F(MinePages, DeviceInformationBarKeepsTitleAndMenuApartInEveryLanguage) {
    signIn();
    for (const QString& language : QStringList{"zh_CN", "zh_TW", "en_US", "es_US"}) {
        SCOPED_TRACE(language.toStdString());
        KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), language);
        KTLocalization::reload();
        delete window;
        auto* mine = new KOMineViewController;
        KTNavigationController* nav = host(mine);
        mine->collectionView()->tapRow({MineMenuIndexDeviceInfo, 0});
        settle();
        auto* about = qobject_cast<KODeviceAboutController*>(nav->topViewController());
        ASSERT_TRUE(about);
        KOBarButton* item = shownMenuItem(about);
        ASSERT_TRUE(item);
        KOBarButton* title = about->baseNavigationLeftItem();
        EXPECT_EQ(item->currentTitle(), KOLocalized(QStringLiteral("设备菜单")));
        EXPECT_EQ(title->currentTitle(), KOLocalized(QStringLiteral("设备信息")));
        // Set like the rename page's "保存": the bar's own right-hand face and colour.
        EXPECT_EQ(item->titleFont(), KTFont::medium(18));
        EXPECT_EQ(item->currentTitleColor(), QColor(0xFF, 0x3F, 0x00));
        const int needed = QFontMetrics(item->titleFont()).horizontalAdvance(item->currentTitle());
        EXPECT_GE(item->width(), needed + 16);
        EXPECT_GE(item->width(), 44);
        EXPECT_GE(item->height(), 44);
        EXPECT_EQ(item->geometry().right(), about->view()->width() - 1);
        EXPECT_LE(title->geometry().right(), item->geometry().left());
        EXPECT_TRUE(title->isVisible());
        // The page's own title is read whole, never cut short by the action beside it.
        EXPECT_GE(title->width(), title->sizeHint().width()) << title->currentTitle().toStdString();
        // The back button still answers where its title starts.
        QWidget* window = about->view()->window();
        EXPECT_EQ(window->childAt(title->mapTo(window, QPoint(30, title->height() / 2))), title);
    }
}

// Where the sharing code cannot be fetched, the box in its place says so with its texts kept
// inside its margins in every language, and the tip that comes with it lies clear of the box.
TEST_F(MinePages, TheSharingCodesFailureKeepsItsTextsInsideItsBoxInEveryLanguage) {
    signIn();
    allowWarning(QStringLiteral("connection refused"));
    for (const QString& language : QStringList{"zh_CN", "zh_TW", "en_US", "es_US"}) {
        SCOPED_TRACE(language.toStdString());
        KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), language);
        KTLocalization::reload();
        delete window;
        auto* page = new KODeviceShareController;
        host(page);
        // The suite's server refuses: the fetch fails as without a network.
        ASSERT_TRUE(KTTestSupport::waitUntil(*clock, [&] { return page->failLabel()->isVisible(); }));
        QPushButton* box = page->failLabel();
        auto* title = box->findChild<QLabel*>(QStringLiteral("shareFailTitle"));
        ASSERT_TRUE(title && title->isVisible());
        EXPECT_EQ(KTTestSupport::cutOf(title), "");
        const QList<QRectF> inks = KTTestSupport::lineInks(title);
        ASSERT_GE(inks.size(), 2);
        const QPoint titleInBox = title->mapTo(box, QPoint(0, 0));
        for (const QRectF& ink : inks) {
            const QRectF inBox = ink.translated(titleInBox);
            EXPECT_GE(inBox.left(), 12) << "left edge";
            EXPECT_LE(inBox.right(), box->width() - 12) << "right edge";
            EXPECT_GE(inBox.top(), 12) << "top edge";
            EXPECT_LE(inBox.bottom(), box->height() - 12) << "bottom edge";
        }
        // The tip came with the failure and shows now, below the box rather than over its texts.
        KOProgressHUD* hud = KOProgressHUD::HUDForView(page->view());
        ASSERT_TRUE(hud && hud->isVisible());
        const QRect tip(hud->mapTo(window, hud->bezelFrame().topLeft()), hud->bezelFrame().size());
        const QRect shownBox(box->mapTo(window, QPoint(0, 0)), box->size());
        EXPECT_FALSE(tip.intersects(shownBox));
        EXPECT_TRUE(QRect(QPoint(0, 0), window->size()).contains(tip));
    }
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

// By keyboard: the settings page has no action, so Tab stops at nothing empty at the bar's right
// end; the language page's 保存 is a stop once another language is chosen.
TEST_F(MinePages, TabStopsOnlyOnTheBarActionsAPageShows) {
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("zh_CN"));
    auto* setup = new KOAppSetupController;
    KTNavigationController* nav = host(setup);
    const auto visited = [this] {
        const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window);
        EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
        QStringList names;
        for (const auto& w : walk.visited)
            names << (w ? w->objectName() : QString());
        return names;
    };
    EXPECT_FALSE(visited().contains(QStringLiteral("baseNavigationRightItem")));

    auto* page = new KOAppLanguageViewController;
    nav->pushViewController(page, false);
    settle();
    page->tableView()->tapRow({0, 2});
    settle();
    ASSERT_TRUE(page->baseNavigationRightItem()->isEnabled());
    EXPECT_TRUE(visited().contains(QStringLiteral("baseNavigationRightItem")));
}

// By keyboard: Return on a language marks it and reloads the list; the focus and its ring stay on
// the chosen row, and Tab and Shift+Tab go on from there in reading order (保存 lies above the
// first row), so the next Return does not go back and lose the choice.
TEST_F(MinePages, AChosenLanguageKeepsTheFocusAndTabGoesOnFromIt) {
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("zh_CN"));
    auto* setup = new KOAppSetupController;
    KTNavigationController* nav = host(setup);
    auto* page = new KOAppLanguageViewController;
    nav->pushViewController(page, false);
    settle();
    QApplication::setActiveWindow(window);
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    const auto ringAround = [&](QWidget* w) {
        return w && ring->isVisible() &&
               QRect(w->mapTo(window, QPoint()), w->size()).contains(ring->geometry().center());
    };
    const auto row = [page](int r) -> QWidget* { return page->tableView()->cellForRow({0, r}); };
    KOBarButton* save = page->baseNavigationRightItem();
    struct Case {
        int chosen;
        bool forward;
        int nextRow; // -1: 保存
    };
    for (const Case& c : {Case{2, true, 3}, Case{1, false, 0}, Case{0, false, -1}}) {
        SCOPED_TRACE(c.chosen);
        for (int i = 0; i < 20 && QApplication::focusWidget() != row(c.chosen); ++i)
            KTTestSupport::pressKey(window, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), row(c.chosen));
        KTTestSupport::pressKey(window, Qt::Key_Return);
        settle();
        auto* chosen =
            qobject_cast<KOAppLanguageTableViewCell*>(page->tableView()->cellForRow({0, c.chosen}));
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(chosen->isMarked());
        EXPECT_EQ(QApplication::focusWidget(), chosen)
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(ringAround(chosen));
        EXPECT_TRUE(save->isEnabled());
        KTTestSupport::pressKey(window, c.forward ? Qt::Key_Tab : Qt::Key_Backtab);
        QWidget* next = c.nextRow >= 0 ? row(c.nextRow) : save;
        EXPECT_EQ(QApplication::focusWidget(), next)
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(ringAround(next));
    }
    EXPECT_EQ(nav->topViewController(), page);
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
    // The suite's server refuses: the language waits for a later start.
    allowWarning(QStringLiteral("[mine] language not taken by the server"));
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
    // The refused change ends within the case, not in the next one.
    EXPECT_TRUE(KTTestSupport::waitUntil([] { return !KOLanguageSync::shared().isSyncingLanguage(); }));
}

TEST_F(MinePages, AboutPageOpensDocumentsAndTheEnvironmentPageOnFiveTaps) {
    // The document pages come without a web view: no web engine starts here.
    auto* about = new KOAppAboutController(KOInfoWebVC::WebViewMaker{});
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
    // On the server in use, over https.
    const QUrl address(doc->url());
    EXPECT_EQ(address.scheme(), QStringLiteral("https"));
    EXPECT_EQ(address.host(), QUrl(KOServerEnvironment::currentServer()).host());
    EXPECT_TRUE(address.path().endsWith(QStringLiteral("/static/docs/privacy-policy.html")));
    EXPECT_EQ(address.query(), QStringLiteral("lang=zh_CN"));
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
    EXPECT_EQ(blank.url(), KOServerEnvironment::currentServer() +
                               QStringLiteral("/static/docs/user-agreement.html?lang=zh_CN"));
    EXPECT_EQ(blank.title(), QStringLiteral("用户协议"));
}

TEST_F(MinePages, DocumentAddressesComeFromTheEnvironmentOverHttpsOnly) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("env.json"));
    struct Case {
        const char* name;
        QString server;
        QString own; // the entry's own address for the user agreement
        QString expected;
        QString language = QStringLiteral("zh_CN");
    };
    const Case cases[] = {
        {"server's folder", QStringLiteral("https://docs-a.invalid:8443/app"), QString(),
         QStringLiteral("https://docs-a.invalid:8443/app/static/docs/user-agreement.html?lang=zh_CN")},
        {"server's folder, in English", QStringLiteral("https://docs-a.invalid:8443/app"), QString(),
         QStringLiteral("https://docs-a.invalid:8443/app/static/docs/user-agreement.html?lang=en_US"),
         QStringLiteral("en_US")},
        {"entry's own address, whatever the language", QStringLiteral("https://docs-b.invalid/app"),
         QStringLiteral("https://cdn.invalid/ua.html"), QStringLiteral("https://cdn.invalid/ua.html"),
         QStringLiteral("es_US")},
        {"plain http is refused", QStringLiteral("https://docs-c.invalid/app"),
         QStringLiteral("http://cdn.invalid/ua.pdf?OSSAccessKeyId=x"), QString()},
        {"plain http server", QStringLiteral("http://docs-d.invalid/app"), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), c.language);
        QJsonObject entry{{"name", "docs"}, {"value", c.server}, {"type", "test"}};
        if (!c.own.isEmpty())
            entry.insert(QStringLiteral("userAgreement"), c.own);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QJsonDocument(entry).toJson());
        out.close();
        qputenv("KORVEL_ENV_FILE", file.toUtf8());
        KTUserDefaults::standard().setObject(KOServerEnvironment::CurrentEnvKey, c.server);
        EXPECT_EQ(KOInfoWebVC::documentAddress(InfoWebTypeUserAgreement), c.expected);
    }
    qunsetenv("KORVEL_ENV_FILE");
    KTUserDefaults::standard().removeObject(KOServerEnvironment::CurrentEnvKey);
    KTUserDefaults::standard().removeObject(QStringLiteral("KOLanguage"));
}

// A document page that cannot load says so on a blank view and in a tip, rather than stay white:
// without a secure address to load, and without a web engine to load it with (its module missing,
// or it may not start here), in which case the maker makes nothing.
TEST_F(MinePages, DocumentPageThatCannotLoadShowsTheFailure) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("env.json"));
    struct Case {
        const char* name;
        QString server;
        QString url;    // the address the page takes
        int viewsAsked; // of the maker, which has no web engine to make them with
    };
    const Case cases[] = {
        {"no secure address", QStringLiteral("http://docs-e.invalid/app"), QString(), 0},
        {"no web engine", QStringLiteral("https://docs-f.invalid/app"),
         QStringLiteral("https://docs-f.invalid/app/static/docs/privacy-policy.html?lang=zh_CN"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(
            QJsonDocument(QJsonObject{{"name", "docs"}, {"value", c.server}, {"type", "test"}}).toJson());
        out.close();
        qputenv("KORVEL_ENV_FILE", file.toUtf8());
        KTUserDefaults::standard().setObject(KOServerEnvironment::CurrentEnvKey, c.server);
        int asked = 0;
        auto* page = new KOInfoWebVC([&asked](QWidget*) -> KOWebView* {
            ++asked;
            return nullptr;
        });
        page->setType(InfoWebTypePrivacyPolicy);
        host(page);
        // The tip is still up a second after the page opened.
        const QStringList tips = shownTips();
        settle();
        qunsetenv("KORVEL_ENV_FILE");
        KTUserDefaults::standard().removeObject(KOServerEnvironment::CurrentEnvKey);
        EXPECT_EQ(page->url(), c.url);
        EXPECT_EQ(asked, c.viewsAsked);
        EXPECT_FALSE(page->webView());
        EXPECT_EQ(page->title(), QStringLiteral("隐私政策"));
        auto* blank = qobject_cast<KOBlankView*>(KOView::viewWithTag(page->view(), KOView::kBlankViewTag));
        ASSERT_TRUE(blank);
        EXPECT_TRUE(blank->isVisible());
        EXPECT_EQ(blank->titleLabel()->text(), QStringLiteral("加载失败"));
        EXPECT_EQ(blank->geometry(), page->view()->rect());
        EXPECT_EQ(tips.join(QLatin1Char('|')).toStdString(), "加载失败");
        delete window;
        window = nullptr;
    }
}

// The oven's manual without a web engine to show it with says so as the document page does, on the
// blank view below its bar (whose back button stays usable) and in a tip, and fetches nothing.
TEST_F(MinePages, ManualPageWithoutAWebEngineShowsTheFailure) {
    const QString server = KPNetworkConfigure::shareInstance()->generalServer();
    struct Case {
        const char* name;
        QString url;
    };
    const Case cases[] = {
        {"a web page", QStringLiteral("https://docs.invalid/manual.html")},
        {"a PDF from the app's server", server + QStringLiteral("/static/KO-A2-Manual.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        auto* page = new KODeviceSpecificationsController([&asked](QWidget*) -> KOWebView* {
            ++asked;
            return nullptr;
        });
        page->setUrl(c.url);
        host(page);
        // The tip is still up a second after the page opened.
        const QStringList tips = shownTips();
        settle();
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(page->webView());
        EXPECT_FALSE(page->isDownloading());
        EXPECT_TRUE(page->shownUrl().isEmpty());
        auto* blank = qobject_cast<KOBlankView*>(KOView::viewWithTag(page->view(), KOView::kBlankViewTag));
        ASSERT_TRUE(blank);
        EXPECT_TRUE(blank->isVisible());
        EXPECT_EQ(blank->titleLabel()->text(), QStringLiteral("加载失败"));
        const QWidget* bar = page->baseNavigationBar();
        EXPECT_EQ(QRect(blank->mapTo(page->view(), QPoint()), blank->size()),
                  QRect(0, bar->geometry().bottom() + 1, page->view()->width(),
                        page->view()->height() - bar->geometry().bottom() - 1));
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(tips.join(QLatin1Char('|')).toStdString(), "加载失败");
        delete window;
        window = nullptr;
    }
}

// Addresses the server hands out open only from the web: the manual page shows (or keeps) only an
// http(s) address, and the picture cache fetches only those. A local file, an inline or resource
// address, a script or another protocol is neither shown nor read.
TEST_F(MinePages, ServerAddressesOpenOnlyFromTheWeb) {
    QTemporaryDir dir;
    // A real picture and page on disk: read, they would show.
    const QString picture = dir.filePath(QStringLiteral("local.png"));
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    QByteArray png;
    {
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        png = f.readAll();
    }
    // Nothing listens on the discard port: an accepted address is tried and fails on loopback.
    struct Row {
        QString address;
        bool web;
    } rows[] = {
        {QStringLiteral("https://127.0.0.1:9/recipe.png"), true},
        {QStringLiteral("http://127.0.0.1:9/recipe.png"), true},
        {QUrl::fromLocalFile(picture).toString(), false},
        {QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()), false},
        {QStringLiteral("qrc:/images/logo.png"), false},
        {QStringLiteral("ftp://127.0.0.1:9/recipe.png"), false},
        {QStringLiteral("javascript:alert(document.cookie)"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address.left(60).toStdString());
        // The manual page, without a web engine: shownUrl() says what the view would be given.
        auto* page = new KODeviceSpecificationsController(KOInfoWebVC::WebViewMaker{});
        page->setUrl(row.address);
        host(page);
        EXPECT_EQ(page->shownUrl(), row.web ? QUrl(row.address) : QUrl());
        EXPECT_FALSE(page->isDownloading());
        delete window;
        window = nullptr;

        QTemporaryDir folder;
        KTImageCache cache(folder.path());
        bool answered = false;
        QImage got;
        cache.load(QUrl(row.address), nullptr, [&](const QImage& image) {
            answered = true;
            got = image;
        });
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return answered; }));
        EXPECT_TRUE(got.isNull());
        EXPECT_EQ(cache.fetchCount(), row.web ? 1 : 0);
    }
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

// A nickname may be as long as its field takes (16 characters); where it is longer than its place,
// the person reads its start and an ellipsis, never a glyph cut in half at the edge.
TEST_F(MinePages, ALongNicknameEndsInAnEllipsisWhereItDoesNotFit) {
    signIn();
    const QString nick = QStringLiteral("烤箱达人烤箱达人烤箱达人烤箱达人");
    ASSERT_EQ(nick.size(), 16);
    KOUserInfo::userInfo()->setNick_name(nick);
    struct Case {
        const char* name;
        std::function<QLabel*()> show;
    };
    const Case cases[] = {
        {"personal-centre header",
         [&]() -> QLabel* {
             auto* page = new KOMineViewController;
             host(page);
             auto* header = qobject_cast<KOMineHeader*>(page->collectionView()->cellForRow({0, 0}));
             return header ? header->titleLabel() : nullptr;
         }},
        {"account page",
         [&]() -> QLabel* {
             auto* page = new KOInfosEditController;
             host(page);
             auto* cell = qobject_cast<KOInfosEditCell*>(page->tableView()->cellForRow({0, 1}));
             return cell ? cell->subLabel() : nullptr;
         }},
    };
    int cut = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLabel* label = c.show();
        ASSERT_TRUE(label);
        ASSERT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), nick);
        // What is drawn: the label's shown text where it has one, else its whole text.
        const QVariant shownProperty = label->property("shownText");
        const QString shown = shownProperty.isValid() ? shownProperty.toString() : label->text();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width())
            << shown.toStdString();
        // The whole name where it fits; else as much of its start as fits, and "…".
        if (shown != nick) {
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(nick.startsWith(shown.chopped(1)));
            EXPECT_GE(shown.size(), 5); // not a stub
            ++cut;
        }
        delete window;
        window = nullptr;
    }
    EXPECT_GE(cut, 1); // the header's 24-point line is narrower than the name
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

TEST_F(MinePages, CachePurgeRemovesPicturesAndEveryKindOfWebDataAndSaysWhatFailed) {
    allowWarning(QStringLiteral("[mine] cache purge left"));
    if (ranInANewProcessAfterAWebPage())
        return;
    auto* setup = new KOAppSetupController;
    host(setup);
    auto put = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    const QString picture = KTImageCache::shared().folder() + QStringLiteral("/cached.png");
    const QString store = KOWebDataStore::storagePath();
    const QString indexedDb = store + QStringLiteral("/IndexedDB/https_docs_0.indexeddb.leveldb/LOG");
    // Each kind the engine keeps, where it keeps it, and one a later engine may add.
    const QStringList webData{store + QStringLiteral("/Cookies"),
                              store + QStringLiteral("/Cookies-journal"),
                              store + QStringLiteral("/Local Storage/leveldb/000003.log"),
                              store + QStringLiteral("/Session Storage/000003.log"),
                              indexedDb,
                              store + QStringLiteral("/Service Worker/Database/000003.log"),
                              store + QStringLiteral("/Service Worker/ScriptCache/index"),
                              store + QStringLiteral("/Service Worker/CacheStorage/0a1b/index"),
                              store + QStringLiteral("/databases/Databases.db"),
                              store + QStringLiteral("/File System/Origins/000003.log"),
                              store + QStringLiteral("/TransportSecurity"),
                              store + QStringLiteral("/WebStorage/QuotaManager"),
                              KOWebDataStore::cachePath() + QStringLiteral("/Cache/index")};
    struct Case {
        const char* name;
        bool blockIndexedDb;
        QString toast;
    };
    const Case cases[] = {{"everything goes", false, QStringLiteral("清除成功")},
                          {"IndexedDB cannot go", true, QStringLiteral("部分缓存未能清除")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(put(picture));
        for (const QString& path : webData)
            ASSERT_TRUE(put(path));
        const QString blocked = store + QStringLiteral("/IndexedDB/https_docs_0.indexeddb.leveldb");
        if (c.blockIndexedDb &&
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), blocked}) != 0)
            GTEST_SKIP() << "this file system keeps no folder from being removed";
        std::optional<QStringList> failed;
        KOAppSetupController::purgeCaches([&](const QStringList& left) { failed = left; });
        EXPECT_FALSE(QFile::exists(picture));
        EXPECT_TRUE(shownTips().contains(QStringLiteral("清除缓存")));
        QApplication::processEvents(); // the web data store reports back
        clock->advance(400);
        EXPECT_FALSE(failed.has_value());
        clock->advance(200);
        ASSERT_TRUE(failed.has_value());
        EXPECT_TRUE(shownTips().contains(c.toast));
        if (c.blockIndexedDb) {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), blocked});
            EXPECT_EQ(*failed, QStringList{QStringLiteral("IndexedDB")});
            EXPECT_TRUE(QFile::exists(indexedDb));
            EXPECT_FALSE(shownTips().contains(QStringLiteral("清除成功")));
        } else {
            EXPECT_TRUE(failed->isEmpty());
        }
        // Every other kind went either way.
        for (const QString& path : webData) {
            if (path == indexedDb)
                continue;
            EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
        }
        QDir(store).removeRecursively();
        clock->advance(3000);
        QApplication::processEvents();
    }
}

// Web data the purge cannot even list is still reported as left behind, never as cleared.
TEST_F(MinePages, CachePurgeThatCannotListTheWebDataSaysItFailed) {
    allowWarning(QStringLiteral("[mine] cache purge left"));
    if (ranInANewProcessAfterAWebPage())
        return;
    auto* setup = new KOAppSetupController;
    host(setup);
    // Where the folder should be stands a file that cannot go: nothing there can be listed.
    const QString store = KOWebDataStore::storagePath();
    QDir(store).removeRecursively();
    QDir().mkpath(QFileInfo(store).path());
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), store}) != 0) {
        QFile::remove(store);
        GTEST_SKIP() << "this file system keeps no file from being removed";
    }
    std::optional<QStringList> failed;
    KOAppSetupController::purgeCaches([&](const QStringList& left) { failed = left; });
    QApplication::processEvents();
    clock->advance(600);
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), store});
    QFile::remove(store);
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->isEmpty());
    EXPECT_TRUE(shownTips().contains(QStringLiteral("部分缓存未能清除")));
    EXPECT_FALSE(shownTips().contains(QStringLiteral("清除成功")));
    clock->advance(3000);
    QApplication::processEvents();
}

// A purge with pages open leaves their folders to go when they close; a run that ended first
// leaves them behind. Before the next run's first page only the newest generation stays, and it
// is the one pages and the purge use.
TEST_F(MinePages, WebDataLeftFromAnEarlierPurgeGoesBeforeTheFirstPage) {
    if (ranInANewProcessAfterAWebPage())
        return;
    auto put = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    const QString data = KTPaths::appData();
    const QString caches = KTPaths::caches();
    const QStringList older{data + QStringLiteral("/WebData"), data + QStringLiteral("/WebData-2"),
                            caches + QStringLiteral("/WebCache"), caches + QStringLiteral("/WebCache-2")};
    for (const QString& folder : older)
        ASSERT_TRUE(put(folder + QStringLiteral("/Local Storage/leveldb/LOG")));
    const QString newestStorage = data + QStringLiteral("/WebData-3/Local Storage/leveldb/LOG");
    const QString newestCache = caches + QStringLiteral("/WebCache-3/Cache/index");
    const QString unrelated = data + QStringLiteral("/WebData-notes/keep");
    for (const QString& path : {newestStorage, newestCache, unrelated})
        ASSERT_TRUE(put(path));

    EXPECT_EQ(KOWebDataStore::storagePath(), data + QStringLiteral("/WebData-3"));
    EXPECT_EQ(KOWebDataStore::cachePath(), caches + QStringLiteral("/WebCache-3"));
    for (const QString& folder : older)
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    EXPECT_TRUE(QFile::exists(newestStorage));
    EXPECT_TRUE(QFile::exists(unrelated));

    // With no engine running the purge empties the generation in use.
    host(new KOAppSetupController);
    std::optional<QStringList> failed;
    KOAppSetupController::purgeCaches([&](const QStringList& left) { failed = left; });
    QApplication::processEvents();
    clock->advance(600);
    ASSERT_TRUE(failed.has_value());
    EXPECT_TRUE(failed->isEmpty());
    EXPECT_TRUE(shownTips().contains(QStringLiteral("清除成功")));
    EXPECT_FALSE(QFile::exists(newestStorage));
    EXPECT_FALSE(QFile::exists(newestCache));
    clock->advance(3000);
    QApplication::processEvents();
    for (const QString& folder : {data + QStringLiteral("/WebData-3"), caches + QStringLiteral("/WebCache-3"),
                                  data + QStringLiteral("/WebData-notes")})
        QDir(folder).removeRecursively();
}

TEST_F(MinePages, SigningOutOfflineKeepsTheSessionAndSaysWhy) {
    signIn();
    ASSERT_TRUE(launchOnMine());
    KTViewController* shell = root();
    KPNetworkConfigure* settings = KPNetworkConfigure::shareInstance();
    const QString server = settings->generalServer();
    // Nothing listens on port 9 of this machine: the server cannot be reached.
    settings->setGeneralServer(QStringLiteral("https://127.0.0.1:9/app"));
    TipRecorder tips;
    KOInfosEditController::signOut();
    ASSERT_TRUE(KTTestSupport::waitUntil(*clock, [&] { return tips.saw(QStringLiteral("网络连接失败")); }))
        << tips.texts().join('|').toStdString();
    settle(2000);
    EXPECT_TRUE(KOUserInfo::isLogin());
    EXPECT_TRUE(KTUserDefaults::standard().contains(QStringLiteral("KOUserInfo")));
    EXPECT_EQ(root(), shell);
    settings->setGeneralServer(server);
}

TEST_F(MinePages, AnUploadAnswerWithoutAnAddressKeepsTheStoredPhoto) {
    signIn();
    const QString old = KTTestSupport::refusingServer() + QStringLiteral("/photos/old.jpg");
    const QString fresh = KTTestSupport::refusingServer() + QStringLiteral("/photos/new.jpg");
    KOUserInfo::userInfo()->setPhoto(old);
    auto* account = new KOInfosEditController;
    host(account);
    QImage picture(120, 120, QImage::Format_RGB32);
    picture.fill(Qt::red);
    struct Case {
        QString address;
        QString stored;
    };
    const Case cases[] = {{QString(), old}, {fresh, fresh}};
    for (const Case& c : cases) {
        account->didUploadPhoto(KOUploadedPhoto{picture, c.address});
        EXPECT_EQ(KOUserInfo::userInfo()->photo(), c.stored);
        ASSERT_TRUE(account->cellPictureView());
        const QImage shown = account->cellPictureView()->grab().toImage();
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    }
}

TEST_F(MinePages, TheCameraViewHandsOnOnlyATakenPicture) {
    window = new KTWindow;
    window->resize(375, 812);
    window->show();
    int calls = 0;
    QImage got;
    auto picked = [&](const QImage& image) {
        ++calls;
        got = image;
    };
    QPointer<KOCameraCaptureView> cancelled = KOCameraCaptureView::present(window, picked);
    EXPECT_EQ(cancelled->geometry(), window->rect());
    EXPECT_TRUE(cancelled->shutterButton()->isVisibleTo(cancelled));
    QTest::mouseClick(cancelled->cancelButton(), Qt::LeftButton);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(cancelled.isNull());

    QPointer<KOCameraCaptureView> taken = KOCameraCaptureView::present(window, picked);
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    taken->finish(photo);
    taken->finish(photo);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, photo);
    EXPECT_TRUE(taken.isNull());
}

namespace {
// A camera that never films and fails when told to.
class FailingCameraFeed : public KOCameraFeed {
public:
    using KOCameraFeed::KOCameraFeed;
    void start() override {}
    void stop() override {}
    bool isActive() const override { return false; }
    bool hasTorch() const override { return false; }
    void setTorchOn(bool) override {}
    bool isReadyForCapture() const override { return false; }
    void capture() override {}
    void fail(Failure failure) {
        emit errorOccurred(QStringLiteral("Camera is in use by another application"), failure);
    }
};

KPAlertView* shownAlertIn(QWidget* window) {
    const auto cards = window->findChildren<KPAlertView*>();
    return cards.isEmpty() ? nullptr : cards.last();
}

// The PATH for the length of a test: a folder that holds the desktop's settings program (a script
// that leaves a mark when run), or one that holds nothing.
class SettingsProgramOnPath {
public:
    explicit SettingsProgramOnPath(bool present) : m_path(qgetenv("PATH")) {
        if (present) {
            QFile script(m_folder.filePath(QStringLiteral("gnome-control-center")));
            if (script.open(QIODevice::WriteOnly)) {
                // Only the shell's own words: the PATH names no other program.
                script.write("#!/bin/sh\n: > '" + QFile::encodeName(markPath()) + "'\n");
                script.close();
                script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
            }
        }
        qputenv("PATH", QFile::encodeName(m_folder.path()));
    }
    ~SettingsProgramOnPath() { qputenv("PATH", m_path); }
    QString markPath() const { return m_folder.filePath(QStringLiteral("opened")); }

private:
    QTemporaryDir m_folder;
    QByteArray m_path;
};
} // namespace

// A source that gives no picture says why. A camera or album that may not be used: the alert with
// the page's own text and "设置", which opens the desktop's settings program, or only "知道了"
// where there is none to open. A busy or missing camera is no matter of permission: a tip says so.
// Never the camera's own text.
TEST_F(MinePages, ASourceThatGivesNoPictureSaysWhy) {
    allowWarning(QStringLiteral("[mine] camera:"));
    QPointer<FailingCameraFeed> feed;
    QPointer<KOCameraCaptureView> view;
    KOCameraFeed::Failure failure = KOCameraFeed::FailureDenied;
    int pictures = 0;
    auto* account =
        new KOInfosEditController([&](bool camera, QWidget* host, std::function<void(const QImage&)> picked,
                                      KOInfosEditController::Refused refused) {
            if (!camera) {
                refused(KOCameraFeed::FailureDenied);
                return;
            }
            feed = new FailingCameraFeed;
            view = new KOCameraCaptureView(
                host,
                [&, picked](const QImage& image) {
                    ++pictures;
                    picked(image);
                },
                refused, feed);
        });
    host(account);
    const QString cameraDenied = QStringLiteral("相机尚未授权，如需访问请先设置权限！");
    struct Case {
        bool camera;
        KOCameraFeed::Failure failure;
        bool settingsProgram;
        QString message; // the alert's; none: a tip
        QString cancel;  // the alert's buttons
        QString destructive;
    };
    const Case cases[] = {
        {true, KOCameraFeed::FailureDenied, true, cameraDenied, QStringLiteral("取消"),
         QStringLiteral("设置")},
        {true, KOCameraFeed::FailureDenied, false, cameraDenied, QString(), QStringLiteral("知道了")},
        {true, KOCameraFeed::FailureUnavailable, true, QString(), QString(), QString()},
        {false, KOCameraFeed::FailureDenied, true, QStringLiteral("相册尚未授权，如需访问请先设置权限！"),
         QStringLiteral("取消"), QStringLiteral("设置")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("camera %1 failure %2 settings %3")
                         .arg(c.camera)
                         .arg(c.failure)
                         .arg(c.settingsProgram)
                         .toStdString());
        SettingsProgramOnPath path(c.settingsProgram);
        KPTipsUtil::hideHUD();
        failure = c.failure;
        account->pickImage(c.camera);
        if (c.camera) {
            ASSERT_TRUE(feed);
            EXPECT_EQ(shownAlertIn(window), nullptr);
            feed->fail(failure);
            settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(view.isNull());
            EXPECT_EQ(pictures, 0);
        }
        settle(100);
        for (KOProgressHUD* hud : window->findChildren<KOProgressHUD*>())
            EXPECT_FALSE(hud->isVisible() && hud->label()->text().contains(QStringLiteral("in use")));
        KPAlertView* alert = shownAlertIn(window);
        if (c.message.isEmpty()) {
            EXPECT_EQ(alert, nullptr);
            KOProgressHUD* tip = KOProgressHUD::HUDForView(KOWindowCate::mainWindow());
            ASSERT_TRUE(tip && tip->label());
            EXPECT_EQ(tip->label()->text(), QStringLiteral("没有摄像头或摄像头不可用"));
            continue;
        }
        ASSERT_TRUE(alert);
        EXPECT_TRUE(alert->title().isEmpty());
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(alert->cancelTitle(), c.cancel);
        EXPECT_EQ(alert->destructiveTitle(), c.destructive);
        alert->destructiveTapped();
        settle();
        if (c.settingsProgram) {
            EXPECT_TRUE(KTTestSupport::waitUntil([&] { return QFile::exists(path.markPath()); }))
                << "the settings program was not opened";
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shownAlertIn(window), nullptr);
    }
}

// Every other way to the system settings offers what works here, as the avatar's alert does:
// where the desktop has a settings program, the button that opens it; where it has none, the
// alert's "知道了" alone and the reminders banner without its button. Each keeps its own texts.
TEST_F(MinePages, EveryOtherWayToTheSystemSettingsOffersOnlyWhatWorksHere) {
    signIn();
    // The reminders page reads its switches: nothing listens on port 9 of this machine.
    struct ServerBack {
        QString server = KPNetworkConfigure::shareInstance()->generalServer();
        ~ServerBack() { KPNetworkConfigure::shareInstance()->setGeneralServer(server); }
    } serverBack;
    KPNetworkConfigure::shareInstance()->setGeneralServer(QStringLiteral("https://127.0.0.1:9/app"));
    enum Caller { StartPageCamera, NetworkAlert, Reminders };
    struct Case {
        Caller caller;
        bool settingsProgram;
        QString cancel;  // the alert's
        QString confirm; // the alert's other button, or the banner's; none: not offered
    };
    const Case cases[] = {
        {StartPageCamera, true, QStringLiteral("取消"), QStringLiteral("去开启")},
        {StartPageCamera, false, QString(), QStringLiteral("知道了")},
        {NetworkAlert, true, QStringLiteral("取消"), QStringLiteral("确定")},
        {NetworkAlert, false, QString(), QStringLiteral("知道了")},
        {Reminders, true, QString(), QStringLiteral("去开启")},
        {Reminders, false, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("caller %1 settings %2").arg(c.caller).arg(c.settingsProgram).toStdString());
        SettingsProgramOnPath path(c.settingsProgram);
        delete window;
        window = nullptr;
        if (c.caller == Reminders) {
            notifications->denied = true;
            auto* page = new KODeviceRemindController(notifications);
            host(page);
            ASSERT_TRUE(page->alertView()->isVisible());
            EXPECT_EQ(page->startOpenBtn()->isVisible(), !c.confirm.isEmpty());
            if (!c.confirm.isEmpty()) {
                EXPECT_EQ(page->startOpenBtn()->text(), c.confirm);
                QTest::mouseClick(page->startOpenBtn(), Qt::LeftButton);
            }
            // The read has failed before the page goes.
            EXPECT_TRUE(KTTestSupport::waitUntil([&] { return page->isReadFailed(); }));
        } else {
            host(new KTViewController);
            QString title;
            QString message;
            if (c.caller == StartPageCamera) {
                auto camera = std::make_shared<TestCameraAccess>();
                camera->allowed = false;
                KOBindPreviewViewController start(camera, {});
                start.bindingBtnHandel();
                message = QStringLiteral("相机权限未开启，请进入“设置-隐私-相机”中开启相机权限");
            } else {
                // Off by the published status and by the monitor alike.
                KTReachability::shared().setStatusForTesting(KTReachability::StatusNotReachable);
                ComponentLaunch::shareLaunch()->setNetworkStatus(NetworkStatusNotReachable);
                bool passed = false;
                KOLoginModViewModel::monitorNetworkChangeClickBtnWithCallback([&] { passed = true; });
                EXPECT_FALSE(passed);
                title = QStringLiteral("检测到当前网络未打开");
                message = QStringLiteral("是否打开网络进行刷新");
            }
            settle(100);
            KPAlertView* alert = shownAlertIn(window);
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), title);
            EXPECT_EQ(alert->message(), message);
            EXPECT_EQ(alert->cancelTitle(), c.cancel);
            EXPECT_EQ(alert->destructiveTitle(), c.confirm);
            alert->destructiveTapped();
            settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(shownAlertIn(window), nullptr);
        }
        if (c.settingsProgram) {
            EXPECT_TRUE(KTTestSupport::waitUntil([&] { return QFile::exists(path.markPath()); }))
                << "the settings program was not opened";
        }
    }
}

namespace {
// KORVEL_CAMERA for the length of a test: the file standing in for the camera, or none.
class CameraStandIn {
public:
    explicit CameraStandIn(const QString& file)
        : m_was(qgetenv("KORVEL_CAMERA")), m_had(qEnvironmentVariableIsSet("KORVEL_CAMERA")) {
        if (file.isEmpty())
            qunsetenv("KORVEL_CAMERA");
        else
            qputenv("KORVEL_CAMERA", QFile::encodeName(file));
    }
    ~CameraStandIn() {
        if (m_had)
            qputenv("KORVEL_CAMERA", m_was);
        else
            qunsetenv("KORVEL_CAMERA");
    }

private:
    QByteArray m_was;
    bool m_had;
};
} // namespace

// "拍照" without a usable camera: no camera at all, or a stand-in file that films nothing, a video
// no picture comes out of included (the same rule the scan page's start keeps). Nothing opens in its place
// (the album has its own choice on the sheet); only the console says why.
TEST_F(MinePages, TakingAPictureWithoutACameraShowsNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = dir.filePath(QStringLiteral("camera.png"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture\n");
    }
    struct Case {
        const char* name;
        QString file; // the stand-in; empty: none
    };
    // A video by its first bytes with no frame after them: the scan page's start says no camera
    // for it too.
    const QString video = dir.filePath(QStringLiteral("clip.mp4"));
    {
        QFile file(video);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\0\0\0\x18"
                              "ftypmp42\0\0\0\0mp42isom",
                              24) +
                   QByteArray(4096, '\x5a'));
    }
    const Case cases[] = {{"no stand-in and no camera", QString()},
                          {"text as the stand-in", text},
                          {"a video by its first bytes only", video},
                          {"missing stand-in", dir.filePath(QStringLiteral("missing.png"))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CameraStandIn standIn(c.file);
        if (c.file.isEmpty() && KOCameraCaptureView::hasCamera()) {
            SUCCEED() << "this machine has a camera";
            continue;
        }
        auto* account = new KOInfosEditController;
        host(account);
        const QPoint middle = account->view()->mapTo(window, account->view()->rect().center());
        QWidget* before = window->childAt(middle);
        ASSERT_TRUE(before);
        account->tableView()->tapRow({0, 0});
        settle();
        auto* sheet = window->overlayOfType<KrvOptionAlert>();
        ASSERT_TRUE(sheet);
        ASSERT_GE(sheet->optionButtons().size(), 2);
        QPushButton* takePicture = sheet->optionButtons().at(0);
        ASSERT_EQ(takePicture->text(), QStringLiteral("拍照"));
        PlayerLogCapture console;
        QTest::mouseClick(takePicture, Qt::LeftButton, {}, takePicture->rect().center());
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(console.count(QStringLiteral("模拟器不支持拍照功能")), 1);
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QFileDialog*>(top) && top->isVisible())
                << "the album opened on its own";
        for (QFileDialog* album : window->findChildren<QFileDialog*>())
            EXPECT_FALSE(album->isVisible()) << "the album opened in the window";
        EXPECT_TRUE(window->findChildren<KOCameraCaptureView*>().isEmpty());
        EXPECT_FALSE(KOProgressHUD::HUDForView(account->view()));
        EXPECT_EQ(window->childAt(middle), before) << "the account page is in front again";
        delete window;
        window = nullptr;
    }
}

// A picture standing in for the camera is filmed for the avatar as the scan page films it: the
// camera view shows it, and the shutter takes it and hands it to the upload.
TEST_F(MinePages, APictureStandingInForTheCameraIsFilmedAndTaken) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("camera.png"));
    QImage picture(120, 160, QImage::Format_RGB32);
    picture.fill(QColor(0, 160, 0));
    ASSERT_TRUE(picture.save(file));
    const CameraStandIn standIn(file);
    ASSERT_TRUE(KOCameraCaptureView::hasCamera());
    auto* account = new KOInfosEditController;
    host(account);
    account->tableView()->tapRow({0, 0});
    settle();
    auto* sheet = window->overlayOfType<KrvOptionAlert>();
    ASSERT_TRUE(sheet);
    QPushButton* takePicture = sheet->optionButtons().at(0);
    ASSERT_EQ(takePicture->text(), QStringLiteral("拍照"));
    QTest::mouseClick(takePicture, Qt::LeftButton, {}, takePicture->rect().center());
    settle();
    const auto views = window->findChildren<KOCameraCaptureView*>();
    ASSERT_EQ(views.size(), 1);
    KOCameraCaptureView* view = views.first();
    ASSERT_TRUE(view->isVisible());
    // The picture fills the area above the shutter bar, in front of the account page.
    const QPoint middle(window->width() / 2, 200);
    EXPECT_EQ(window->childAt(middle), view);
    const QImage shown = view->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, 200), QColor(0, 160, 0));
    KTButton* shutter = view->shutterButton();
    const QPoint shutterAt = shutter->mapTo(window, shutter->rect().center());
    ASSERT_EQ(window->childAt(shutterAt), shutter);
    TipRecorder tips;
    QTest::mouseClick(shutter, Qt::LeftButton, {}, shutter->rect().center());
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->findChildren<KOCameraCaptureView*>().isEmpty());
    // Caught as it showed: the upload may have answered since.
    const TipRecorder::Tip* upload = tips.last(QStringLiteral("上传头像"));
    ASSERT_TRUE(upload) << tips.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(upload->host == account->view() || account->view()->isAncestorOf(upload->host));
}

// The album opens on the person's pictures, else on their home folder: never on the folder the
// app was started in.
TEST_F(MinePages, TheAlbumOpensOnThePicturesElseTheHomeFolder) {
    allowWarning(QStringLiteral("does not support propagateSizeHints"));
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    struct Restore {
        QByteArray home = qgetenv("HOME");
        QByteArray config = qgetenv("XDG_CONFIG_HOME");
        bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        ~Restore() {
            qputenv("HOME", home);
            if (hadConfig)
                qputenv("XDG_CONFIG_HOME", config);
            else
                qunsetenv("XDG_CONFIG_HOME");
        }
    } restore;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    ASSERT_NE(QDir::currentPath(), home.path());
    auto* account = new KOInfosEditController;
    host(account);
    struct Case {
        const char* name;
        bool picturesFolder;
        QString opensOn;
    };
    const Case cases[] = {{"no pictures folder", false, home.path()},
                          {"a pictures folder", true, home.filePath(QStringLiteral("Pictures"))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.picturesFolder) {
            ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Pictures")));
        }
        QFileDialog* album = openAlbum(account);
        ASSERT_TRUE(album);
        EXPECT_EQ(QFileInfo(album->directory().absolutePath()).canonicalFilePath(),
                  QFileInfo(c.opensOn).canonicalFilePath());
        album->reject();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The album opens inside the phone's window, in the app's language: every button it shows lies
// on the screen under the finger that presses it, and focus stays on what can be seen.
TEST_F(MinePages, TheAlbumOpensInsideThePhoneWindowWithItsButtonsInReach) {
    allowWarning(QStringLiteral("does not support propagateSizeHints"));
    auto* account = new KOInfosEditController;
    host(account);
    QFileDialog* album = openAlbum(account);
    ASSERT_TRUE(album);
    EXPECT_FALSE(album->isWindow()) << "a window of its own";
    EXPECT_TRUE(window->rect().contains(QRect(album->mapTo(window, QPoint(0, 0)), album->size())));

    auto* buttons = album->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    struct Press {
        QDialogButtonBox::StandardButton which;
        QString text;
    };
    const Press presses[] = {{QDialogButtonBox::Open, QStringLiteral("确定")},
                             {QDialogButtonBox::Cancel, QStringLiteral("取消")}};
    for (const Press& p : presses) {
        SCOPED_TRACE(p.text.toStdString());
        QPushButton* button = buttons->button(p.which);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), p.text);
        ASSERT_TRUE(button->isVisible());
        const QPoint spot = button->mapTo(window, button->rect().center());
        EXPECT_TRUE(window->rect().contains(spot));
        EXPECT_EQ(window->childAt(spot), button);
    }
    // Every text it shows comes from the language tables: none of the desktop's English.
    for (QWidget* w : album->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text() + button->toolTip();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
            << w->objectName().toStdString() << ": " << text.toStdString();
    }
    if (QWidget* focus = QApplication::focusWidget()) {
        EXPECT_TRUE(focus->isVisible()) << focus->objectName().toStdString();
    }

    // "取消" closes it where the person pressed it, and the page is in front again.
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    settle();
    EXPECT_TRUE(window->findChildren<QFileDialog*>().isEmpty() ||
                !window->findChild<QFileDialog*>()->isVisible());
    EXPECT_FALSE(account->viewModel()->uploadUserPhotoCommand().executing().value());
}

// A file picked in the album that holds no picture: the page says it is no picture, and nothing
// is uploaded.
TEST_F(MinePages, APickedFileThatIsNoPictureSaysSo) {
    // The album is a window of its own, whose size limits the test platform cannot pass on.
    allowWarning(QStringLiteral("does not support propagateSizeHints"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString broken = folder.filePath(QStringLiteral("photo.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture in here");
    file.close();
    auto* account = new KOInfosEditController;
    host(account);
    account->pickImage(false);
    settle();
    QFileDialog* album = window->findChild<QFileDialog*>();
    ASSERT_TRUE(album);
    // Typed into the name field, as a person would; the dialog's own list loads the folder later.
    auto* name = album->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(broken);
    static_cast<QDialog*>(album)->accept();
    EXPECT_EQ(album->result(), QDialog::Accepted);
    settle(100);
    EXPECT_FALSE(account->viewModel()->uploadUserPhotoCommand().executing().value());
    KOProgressHUD* tip = KOProgressHUD::HUDForView(account->view());
    ASSERT_TRUE(tip && tip->label());
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->label()->text(), QStringLiteral("所选文件不是图片"));
}

TEST_F(MinePages, LinkingAnAccountSendsItsFiveFieldsWithFlagZero) {
    KOBindPhoneNumLoginRequest request;
    request.setFlag(2);
    request.setOpenCode(QStringLiteral("qq-open"));
    request.setLogin_confirm_flag(false);
    const QJsonObject params = request.normalParams();
    const QStringList keys = params.keys();
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()),
              (QSet<QString>{"flag", "third_type", "third_code", "login_confirm_flag", "mobile_id"}));
    EXPECT_EQ(params.value(QStringLiteral("flag")), QJsonValue(0));
    EXPECT_EQ(params.value(QStringLiteral("third_type")).toInt(), 1);
}

TEST_F(MinePages, HelpOpensFeedbackAndTheManualOfTheCurrentOven) {
    // The manual's web engine finds no graphics on the test platform.
    allowWarning(QStringLiteral("No suitable graphics backend found"));
    auto* help = new KOHelpAndFeedBackViewController;
    KTNavigationController* nav = host(help);
    help->tableView()->tapRow({0, 1});
    settle();
    KTViewController* manual = nav->topViewController();
    EXPECT_TRUE(KOPageFactory::isPageOfClass(manual, QStringLiteral("KODeviceSpecificationsController")));
    EXPECT_TRUE(manual->property("url").toString().isEmpty());
    nav->popViewController(false);
    settle();
    const QString manualAddress = KTTestSupport::refusingServer() + QStringLiteral("/m.pdf");
    auto oven = KOOvenDeviceModel::fromDictionary({{"did", "oven-9"}, {"deviceExplain", manualAddress}});
    KOUserInfo::userInfo()->setCurrDeviceModel(oven);
    help->tableView()->tapRow({0, 1});
    settle();
    EXPECT_EQ(nav->topViewController()->property("url").toString(), manualAddress);
    // The page's download (refused) ends before the page goes, not in the next case.
    auto* manualPage = qobject_cast<KODeviceSpecificationsController*>(nav->topViewController());
    ASSERT_TRUE(manualPage);
    EXPECT_TRUE(KTTestSupport::waitUntil(*clock, [&] { return !manualPage->isDownloading(); }));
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
    // The favourites list with the personal centre's coordinator as its delegate, as an opener
    // sets it up.
    auto* favourites = new KOCollectController(&sender);
    favourites->setDelegate(page->coordinator());
    nav->pushViewController(favourites, false);
    settle();
    const QJsonArray list{
        QJsonObject{{"id", "f-1"}, {"cookId", "r-6"}, {"name", "烤红薯"}},
        QJsonObject{{"id", "f-2"}, {"cookId", "r-7"}, {"name", "烤鸡翅"}, {"cookTime", "25分钟"}}};
    ASSERT_TRUE(sender.answer(KPNetworkResponse(
        1, KPNetworkURLRequest(),
        QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonObject{{"list", list}, {"totalCount", 2}}}})
            .toJson(),
        200, QString())));
    ASSERT_EQ(favourites->tableView()->numberOfSections(), 2);
    favourites->tableView()->tapRow(KTIndexPath(1, 0));
    settle();
    auto* detail = qobject_cast<KOMenuDetailController*>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    // The page's own values, which its detail request and its header read.
    EXPECT_EQ(detail->cookId(), QStringLiteral("r-7"));
    EXPECT_EQ(detail->deviceId(), QStringLiteral("oven-1"));
    EXPECT_EQ(detail->viewModel()->name, QStringLiteral("烤鸡翅"));
    EXPECT_EQ(detail->viewModel()->cookTime, QStringLiteral("25分钟"));
    EXPECT_TRUE(detail->viewModel()->favoriteOn());
}

TEST_F(MinePages, CoordinatorTakesRemovedFavouritesOutOfTheList) {
    signIn();
    auto* page = new KOMineViewController;
    host(page);
    QList<KOCollectModelPtr> source;
    for (int i = 0; i < 6; ++i) {
        auto m = std::make_shared<KOCollectModel>(CollectOptionList);
        m->recipeId = QString::number(i);
        source << m;
    }
    KTTableView table;
    page->coordinator()->deleteCollect(
        &table, source, {KTIndexPath(2, 0), KTIndexPath(0, 0), KTIndexPath(5, 0), KTIndexPath(6, 0)});
    QStringList left;
    for (const auto& m : source)
        left << m->recipeId;
    EXPECT_EQ(left, (QStringList{"1", "3", "4"}));
}

namespace {
// What a label shows a reader: its text as it is when the label takes it as plain text, else the
// text of the markup.
QString shownText(const QLabel* label) {
    const bool plain = label->textFormat() == Qt::PlainText ||
                       (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
    if (plain)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}
} // namespace

// Nicknames, phones, recipe names, message texts and the server's messages come from outside:
// each label that shows one shows its characters, never markup (a bold name or a picture loaded
// from a path the text names).
TEST_F(MinePages, TextFromOutsideIsShownAsPlainText) {
    signIn();
    struct Case {
        const char* name;
        QString text;
        // Shows text through the real page and returns the label that shows it.
        std::function<QLabel*(const QString& text)> show;
        // What the label is to read: the text itself unless the page changes it (a masked phone).
        std::function<QString(const QString& text)> expected = [](const QString& t) { return t; };
    };
    const QString bold = QStringLiteral("<b>Ada</b>");
    const QString picture = QStringLiteral("<img src=\"/tmp/korvel-markup.png\">Ada");
    // Eleven characters, as a phone is: the pages mask the middle four and the tag stays.
    const QString phone = QStringLiteral("<b>1</b>234");
    auto mineHeader = [this]() {
        auto* page = new KOMineViewController;
        host(page);
        return qobject_cast<KOMineHeader*>(page->collectionView()->cellForRow({0, 0}));
    };
    auto accountCell = [this](const KTIndexPath& row) {
        auto* page = new KOInfosEditController;
        host(page);
        return qobject_cast<KOInfosEditCell*>(page->tableView()->cellForRow(row));
    };
    const std::vector<Case> cases = {
        {"personal-centre nickname", bold,
         [&](const QString& t) {
             KOUserInfo::userInfo()->setNick_name(t);
             return mineHeader()->titleLabel();
         }},
        {"personal-centre nickname with a picture", picture,
         [&](const QString& t) {
             KOUserInfo::userInfo()->setNick_name(t);
             return mineHeader()->titleLabel();
         }},
        {"personal-centre phone", phone,
         [&](const QString& t) {
             KOUserInfo::userInfo()->setPhone(t);
             return mineHeader()->phoneLabel();
         },
         [](const QString& t) { return KOMineHeader::maskedPhone(t); }},
        {"account page nickname", bold,
         [&](const QString& t) {
             KOUserInfo::userInfo()->setNick_name(t);
             return accountCell({0, 1})->subLabel();
         }},
        {"account page phone", phone,
         [&](const QString& t) {
             KOUserInfo::userInfo()->setPhone(t);
             return accountCell({1, 0})->subLabel();
         },
         [](const QString& t) { return KOLoginUtil::transPhoneNumWithString(t); }},
        {"change-password phone", phone,
         [&](const QString& t) {
             KOUserInfo::userInfo()->setPhone(t);
             auto* page = new KOChangePwdShowVC;
             host(page);
             return page->subTitlePhone();
         },
         [](const QString& t) { return KOLoginUtil::transPhoneNumWithString(t); }},
        {"verification-code page phone", phone,
         [&](const QString& t) {
             auto* page = new KOInputVerificationCodeVC;
             page->setPhoneStr(t);
             host(page);
             return page->subTitleLb();
         },
         [](const QString& t) { return QStringLiteral("已发送6位验证码至 ") + t; }},
        {"the server's message in a tip", bold,
         [&](const QString& t) {
             host(new KOAppSetupController);
             KPTipsUtil::showTips(t, window);
             KOProgressHUD* tip = KOProgressHUD::HUDForView(window);
             return tip ? tip->label() : nullptr;
         }},
        {"the server's message on an empty list", picture,
         [&](const QString& t) {
             auto* page = new KOAppSetupController;
             host(page);
             KOView::showBlankWithMessage(page->view(), t);
             auto* blank = page->view()->findChild<KOBlankView*>();
             return blank ? blank->titleLabel() : nullptr;
         }},
        {"a recipe name in the search results", QStringLiteral("<b>烤鸡</b>"),
         [&](const QString& t) -> QLabel* {
             auto* page = new KORecipeSearchController(&sender);
             host(page);
             page->queryAssociativeKeywordsWithKeyword(QStringLiteral("烤"));
             QJsonObject body{
                 {"code", 0},
                 {"data", QJsonArray{QJsonObject{{"id", "1"}, {"name", t}, {"total_time", 600}}}},
                 {"total", 1}};
             EXPECT_TRUE(sender.answer(
                 KPNetworkResponse(1, KPNetworkURLRequest(), QJsonDocument(body).toJson(), 200, QString())));
             settle();
             auto* card = qobject_cast<KOMenuTabCell*>(page->resultsTable()->cellForRow({0, 0}));
             return card ? card->headTLabel() : nullptr;
         }},
        {"a recipe's setting value", bold,
         [&](const QString& t) {
             auto* page = new KOMenuDetailController(&sender);
             page->setCookId(QStringLiteral("10001"));
             host(page);
             const QString steps = QStringLiteral(
                 R"([{"position":1,"opts":{"cookTime":600,"preHeatEnable":false,"ovenTemp":200}}])");
             const QJsonObject data{
                 {"id", "10001"},
                 {"name", "烤鸡"},
                 {"setings",
                  QJsonArray{QJsonObject{{"fieldName", "weight"},
                                         {"paramName", "重量"},
                                         {"value", QJsonArray{QJsonObject{{"value", t}, {"unit", "g"}}}}}}},
                 {"control_steps",
                  QJsonArray{
                      QJsonObject{{"id", "p1"}, {"weight", t}, {"code", steps}, {"control_step", steps}}}}};
             EXPECT_TRUE(sender.answer(KPNetworkResponse(
                 1, KPNetworkURLRequest(), QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson(),
                 200, QString())));
             settle();
             return page->selectedSettingLabel();
         },
         [](const QString& t) { return t + QStringLiteral(" g"); }},
        {"a message's content", picture,
         [&](const QString& t) {
             auto* page = new KOMessageDetailController;
             page->setMessageModel(KOMessageListsModel::fromJson(
                 QJsonObject{{"id", "1"}, {"alert", "a"}, {"title", "b"}, {"content", t}}));
             host(page);
             return page->tableHeader()->contentLab();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLabel* label = c.show(c.text);
        ASSERT_TRUE(label);
        EXPECT_EQ(shownText(label), c.expected(c.text));
        KPTipsUtil::hideHUD();
        delete window;
        window = nullptr;
    }
}

// The device information and reminder pages are one grey, #F5F6F8, from the bar down: the same
// under the bar, beside the rows and at the foot.
TEST_F(MinePages, DeviceInformationAndReminderPagesAreOneGreyUnderTheirBar) {
    signIn();
    const QColor grey(0xF5, 0xF6, 0xF8);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page == 0 ? "device information" : "reminders");
        delete window;
        window = nullptr;
        KOMineBaseController* shown = nullptr;
        if (page == 0)
            shown = new KODeviceAboutController;
        else
            shown = new KODeviceRemindController(notifications);
        host(shown);
        const QImage shot = window->grab().toImage();
        const int bar = KOMineBaseController::barHeight();
        const int w = shot.width();
        for (const QPoint& at : {QPoint(w / 2, 4), QPoint(4, bar + 4), QPoint(w - 4, bar + 40),
                                 QPoint(4, shot.height() / 2), QPoint(w - 4, shot.height() - 4)})
            EXPECT_EQ(shot.pixelColor(at).name(), grey.name()) << "at " << at.x() << "," << at.y();
    }
}

namespace {
// The first and last rows of a rendered rectangle that hold ink (a pixel darker than light grey).
std::pair<int, int> inkRows(const QImage& shot, const QRect& area) {
    int first = -1, last = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 200) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}
} // namespace

// Each row title of the device menu sits level with its arrow: the middle of the drawn first
// letter is the middle of the drawn arrow, in every language.
TEST_F(MinePages, DeviceMenuTitlesSitLevelWithTheirArrows) {
    signIn();
    for (const QString& language : QStringList{"zh_CN", "en_US", "es_US"}) {
        SCOPED_TRACE(language.toStdString());
        KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), language);
        KTLocalization::reload();
        delete window;
        window = nullptr;
        auto* menu = new KODeviceMenuController;
        host(menu);
        for (int section = 0; section < 4; ++section) {
            SCOPED_TRACE(section);
            auto* cell = qobject_cast<KOAppSetupCell*>(menu->tableView()->cellForRow({section, 0}));
            ASSERT_TRUE(cell && cell->isVisible());
            const QImage shot = cell->grab().toImage();
            // The title's first letter (a capital or a Chinese character: no descender to pull
            // the middle down).
            QRect first = cell->titleLabel()->geometry();
            first.setWidth(QFontMetrics(cell->titleLabel()->font())
                               .horizontalAdvance(cell->titleLabel()->text().left(1)));
            const auto [titleTop, titleBottom] = inkRows(shot, first);
            const auto [arrowTop, arrowBottom] = inkRows(shot, cell->customAccessoryView()->geometry());
            ASSERT_GE(titleTop, 0) << "no title drawn";
            ASSERT_GE(arrowTop, 0) << "no arrow drawn";
            EXPECT_NEAR((titleTop + titleBottom) / 2.0, (arrowTop + arrowBottom) / 2.0, 1.0)
                << "title " << titleTop << "-" << titleBottom << " arrow " << arrowTop << "-" << arrowBottom;
        }
    }
}

// The start page's guide by keyboard: its panels are a stop with the ring, Right and Left turn one
// whole panel (the indicator follows), and the page's buttons are reached as before.
TEST_F(MinePages, TheGuideIsATabStopAndTheArrowsTurnOneWholePanel) {
    auto camera = std::make_shared<TestCameraAccess>();
    auto* start = new KOBindPreviewViewController(camera, {});
    host(start);
    QApplication::setActiveWindow(window);
    KTScrollView* guide = start->contentScrollView();
    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window);
    QStringList visited;
    for (const auto& w : walk.visited)
        visited << KTTestSupport::describe(w);
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(walk.visited.contains(guide)) << visited.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walk.visited.contains(start->bindingBtn()));
    EXPECT_TRUE(walk.visited.contains(start->logoutBtn()));
    for (int i = 0; i < 5 && QApplication::focusWidget() != guide; ++i)
        KTTestSupport::pressKey(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), guide);
    const int width = guide->viewport()->width();
    for (const auto& [key, panel] : {std::pair{Qt::Key_Right, 1}, std::pair{Qt::Key_Right, 2},
                                     std::pair{Qt::Key_Right, 2}, std::pair{Qt::Key_Left, 1}}) {
        KTTestSupport::pressKey(window, key);
        settle(600);
        EXPECT_EQ(guide->contentOffset().x(), panel * width);
        EXPECT_EQ(start->currentPage(), panel);
        EXPECT_TRUE(KTKeyboard::of(window)->focusRing()->isVisible());
    }
}

// The avatar sheet by keyboard: Escape closes it as its "取消" does, whether the focus is in it or
// has been sent back to the window, and either way the focus and its ring come back to the avatar
// row that opened it, so the next Return opens the sheet again.
TEST_F(MinePages, EscapeOrCancelClosesTheAvatarSheetAndTheFocusReturnsToItsRow) {
    auto* account = new KOInfosEditController;
    host(account);
    QApplication::setActiveWindow(window);
    KTTableViewCell* avatarRow = account->tableView()->cellForRow({0, 0});
    ASSERT_TRUE(avatarRow);
    KTKeyboard* keyboard = KTKeyboard::of(window);
    enum Close : int { ByEscape, ByEscapeWithFocusOnTheWindow, ByCancel };
    for (Close close : {ByEscape, ByEscapeWithFocusOnTheWindow, ByCancel}) {
        SCOPED_TRACE(int(close));
        for (int i = 0; i < 12 && QApplication::focusWidget() != avatarRow; ++i)
            KTTestSupport::pressKey(window, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), avatarRow)
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        KTTestSupport::pressKey(window, Qt::Key_Return);
        settle();
        auto* sheet = window->overlayOfType<KrvOptionAlert>();
        ASSERT_TRUE(sheet && sheet->isVisible());
        ASSERT_EQ(sheet->optionButtons().size(), 3);
        if (close == ByEscapeWithFocusOnTheWindow)
            window->setFocus(Qt::OtherFocusReason);
        if (close == ByCancel) {
            // "取消" reached by Tab and pressed by Return, as a keyboard user closes it.
            QAbstractButton* cancel = sheet->optionButtons().at(2);
            for (int i = 0; i < 6 && QApplication::focusWidget() != cancel; ++i)
                KTTestSupport::pressKey(window, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), cancel);
            KTTestSupport::pressKey(window, Qt::Key_Return);
        } else
            KTTestSupport::pressBackKey(window, KTTestSupport::BackEscape, QPoint());
        settle();
        EXPECT_FALSE(window->overlayOfType<KrvOptionAlert>()) << "the sheet is still open";
        // The page is still in front, and the focus with its ring is on the row.
        EXPECT_EQ(account->navigationController()->topViewController(), account);
        EXPECT_EQ(QApplication::focusWidget(), avatarRow)
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        QWidget* ring = keyboard->focusRing();
        EXPECT_TRUE(ring->isVisible());
        EXPECT_TRUE(KTTestSupport::ringMarks(ring, avatarRow));
        EXPECT_LT(ring->height(), avatarRow->height() + 16) << "the ring surrounds more than the row";
    }
}

// The album over the account page by keyboard: it says what it is for, Tab stays inside it,
// Escape closes it as its "取消" does and nothing more (the account page stays in front), and the
// focus comes back to the avatar row.
TEST_F(MinePages, EscapeClosesTheAlbumAloneAndNoKeyReachesThePageBehindIt) {
    allowWarning(QStringLiteral("does not support propagateSizeHints"));
    auto* account = new KOInfosEditController;
    KTNavigationController* nav = host(new KTViewController);
    nav->pushViewController(account, false);
    settle();
    QApplication::setActiveWindow(window);
    // The avatar row, then the sheet's "相册", by keyboard.
    KTTableViewCell* avatarRow = account->tableView()->cellForRow({0, 0});
    for (int i = 0; i < 12 && QApplication::focusWidget() != avatarRow; ++i)
        KTTestSupport::pressKey(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), avatarRow);
    KTTestSupport::pressKey(window, Qt::Key_Return);
    settle();
    auto* sheet = window->overlayOfType<KrvOptionAlert>();
    ASSERT_TRUE(sheet && sheet->optionButtons().size() == 3);
    QAbstractButton* albumOption = sheet->optionButtons().at(1);
    for (int i = 0; i < 6 && QApplication::focusWidget() != albumOption; ++i)
        KTTestSupport::pressKey(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), albumOption);
    KTTestSupport::pressKey(window, Qt::Key_Return);
    settle();
    QPointer<QFileDialog> album = window->findChild<QFileDialog*>();
    ASSERT_TRUE(album && album->isVisible());
    auto* title = album->findChild<QLabel*>(QStringLiteral("albumTitle"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("选择图片"));
    EXPECT_TRUE(KTTestSupport::isOnTop(title));
    for (int i = 0; i < 12; ++i) {
        KTTestSupport::pressKey(window, Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && album->isAncestorOf(focus))
            << "Tab left the album for " << KTTestSupport::describe(focus).toStdString();
    }
    KTTestSupport::pressBackKey(window, KTTestSupport::BackEscape, QPoint());
    settle();
    EXPECT_TRUE(!album || !album->isVisible()) << "Escape left the album open";
    EXPECT_EQ(nav->topViewController(), account) << "Escape left the account page";
    EXPECT_EQ(QApplication::focusWidget(), account->tableView()->cellForRow({0, 0}))
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
}

// The language chosen by keyboard: after "保存" the screens are built again in the new language,
// and the focus with its ring is on the rebuilt settings page's language row that opened the
// choice, not on its back arrow.
TEST_F(MinePages, AfterSavingALanguageByKeyboardTheFocusIsOnTheLanguageRowAgain) {
    // The suite's server refuses: the language waits for a later start.
    allowWarning(QStringLiteral("[mine] language not taken by the server"));
    signIn();
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("zh_CN"));
    KTNavigationController* nav = launchOnMine();
    ASSERT_TRUE(nav);
    KTWindow* shown = AppDelegate::shared()->window();
    QApplication::setActiveWindow(shown);
    nav->pushViewController(new KOAppSetupController, false);
    settle();
    auto* setup = qobject_cast<KOAppSetupController*>(nav->topViewController());
    ASSERT_TRUE(setup);
    const auto tabTo = [&](QWidget* target) {
        for (int i = 0; i < 30 && QApplication::focusWidget() != target; ++i)
            KTTestSupport::pressKey(shown, Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    };
    ASSERT_TRUE(tabTo(setup->tableView()->cellForRow({0, 0})));
    KTTestSupport::pressKey(shown, Qt::Key_Return);
    settle();
    auto* languages = qobject_cast<KOAppLanguageViewController*>(nav->topViewController());
    ASSERT_TRUE(languages);
    ASSERT_TRUE(tabTo(languages->tableView()->cellForRow({0, 2})));
    KTTestSupport::pressKey(shown, Qt::Key_Return);
    settle();
    ASSERT_TRUE(tabTo(languages->baseNavigationRightItem()));
    KTTestSupport::pressKey(shown, Qt::Key_Return);
    settle();
    EXPECT_EQ(KTUserDefaults::standard().string(QStringLiteral("KOLanguage")), QStringLiteral("en_US"));
    auto* rebuilt = qobject_cast<KTTabBarController*>(root());
    ASSERT_TRUE(rebuilt);
    auto* newNav = qobject_cast<KTNavigationController*>(rebuilt->selectedViewController());
    ASSERT_TRUE(newNav);
    auto* newSetup = qobject_cast<KOAppSetupController*>(newNav->topViewController());
    ASSERT_TRUE(newSetup);
    KTTableViewCell* row = newSetup->tableView()->cellForRow({0, 0});
    ASSERT_TRUE(row);
    EXPECT_EQ(QApplication::focusWidget(), row)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    QWidget* ring = KTKeyboard::of(shown)->focusRing();
    EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, row));
    EXPECT_TRUE(KTTestSupport::waitUntil([] { return !KOLanguageSync::shared().isSyncingLanguage(); }));
}

// Signed in by keyboard, the start page without an oven comes in place of the sign-in page: the
// focus starts on the guide, with the ring, not on "退出登录" in the corner above it.
TEST_F(MinePages, TheStartPageAfterASignInByKeyboardOpensOnTheGuide) {
    auto* signInPage = new KTViewController;
    KTNavigationController* signInNav = host(signInPage);
    auto* signInButton = new QPushButton(QStringLiteral("登录"), signInPage->view());
    signInButton->setGeometry(20, 500, 335, 48);
    signInButton->setFocusPolicy(Qt::TabFocus);
    signInButton->show();
    QApplication::setActiveWindow(window);
    for (int i = 0; i < 5 && QApplication::focusWidget() != signInButton; ++i)
        KTTestSupport::pressKey(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), signInButton);

    auto camera = std::make_shared<TestCameraAccess>();
    auto* start = new KOBindPreviewViewController(camera, {});
    window->setRootViewController(new KONavigationController(start));
    delete signInNav;
    settle();
    KTScrollView* guide = start->contentScrollView();
    EXPECT_EQ(QApplication::focusWidget(), guide)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, guide));
}

// The personal tab, its account and settings pages, and the message centre in their main states.
#include "Gallery.h"
#include "KTView.h"

#include "messages/KOMessageCenterController.h"
#include "messages/KOMessageDetailController.h"
#include "messages/KOMessageListsController.h"
#include "mine/KOAppAboutController.h"
#include "mine/KOAppLanguageViewController.h"
#include "mine/KOAppSetupController.h"
#include "mine/KOHelpAndFeedBackViewController.h"
#include "mine/KOInfosAssociatedController.h"
#include "mine/KOInfosEditController.h"
#include "mine/KOInfosEditNameController.h"
#include "mine/KOMineViewController.h"
#include "session/KOUserInfo.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOView.h"
#include "widgets/KPTipsUtil.h"

#include <KTManualScheduler.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Fills the shared user info with a sample person. It is cleared first because, with withNickname
// false, nothing here would overwrite a name set for an earlier picture.
void signIn(bool withNickname) {
    KOUserInfo* info = KOUserInfo::userInfo();
    info->clearInfoCompletion();
    info->setToken(QStringLiteral("gallery"));
    info->setPhone(QStringLiteral("13812345678"));
    if (withNickname)
        info->setNick_name(QStringLiteral("烘焙达人"));
}

// A window with the personal tab's root and, when given, a page pushed onto it.
QWidget* showPage(KTViewController* page, bool withNickname = true) {
    // The manual clock and the signed-in user are in place before the window and its root are
    // made. The page passed in was constructed by the caller before this point, so its constructor
    // runs ahead of both.
    KTManualScheduler::installNew();
    signIn(withNickname);
    auto* window = new KTWindow;
    auto* root = new KOMineViewController;
    auto* nav = new KONavigationController(root);
    window->setRootViewController(nav);
    // A null page leaves the personal tab's root on top.
    if (page)
        nav->pushViewController(page, false);
    return window;
}

// Brings a page to rest. The first pass lets waiting events start their timers, the clock then
// runs those due within 2000, and the next pass delivers what they posted. The HUD is hidden last,
// as the steps before may have brought it up. Without a manual clock the advance is skipped.
void mineSettle(QWidget*) {
    QApplication::processEvents();
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(2000);
    QApplication::processEvents();
    KPTipsUtil::hideHUD();
    QApplication::processEvents();
}

// The usual last step of a picture: settle while the user and the clock are still there, then
// clear the shared user and drop the manual clock, so neither reaches the next picture.
void mineFinish(QWidget* w) {
    mineSettle(w);
    KOUserInfo::userInfo()->clearInfoCompletion();
    KTScheduler::install(nullptr);
}

// Makes a sample message from an index of 0 or more. Alert and content repeat every three; the day
// counts down from 14 to 11 and the hour up from 0 to 8, each staying one digit so the time keeps
// its format. For i = 5 that gives 系统升级, day 13, 05:30.
KOMessageListsModelPtr message(int i) {
    static const char* alerts[] = {"预热完成", "烹饪完成", "系统升级"};
    static const char* contents[] = {"您的烤箱已预热完成，请放入食材开始烹饪。",
                                     "本次烹饪已完成，请小心取出食物。",
                                     "烤箱固件已发布新版本，升级后可获得更稳定的控温体验。"};
    return KOMessageListsModel::fromJson(
        QJsonObject{{"id", 100 + i},
                    {"alert", alerts[i % 3]},
                    {"title", "烤箱已预热到设定温度"},
                    {"content", contents[i % 3]},
                    {"created_time", QStringLiteral("2026-12-1%1 0%2:30:00").arg(4 - i % 4).arg(i % 9)}});
}

} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("mine-personal-centre"), [] { return showPage(nullptr); }, mineFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("mine-personal-centre-signed-out"),
    [] {
        QWidget* w = showPage(nullptr);
        // showPage signs in on every call, so the user can be cleared only after it has returned.
        KOUserInfo::userInfo()->clearInfoCompletion();
        return w;
    },
    mineFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("mine-account"), [] { return showPage(new KOInfosEditController); }, mineFinish);
// The sign-out question over the page whose button asks it: both name the action alike.
KORVEL_GALLERY_ITEM(
    QStringLiteral("mine-account-sign-out-question"), [] { return showPage(new KOInfosEditController); },
    [](QWidget* w) {
        // Settles first so that the page is in place before the question opens over it; mineFinish
        // then settles again, which gives the question its own time on the clock before the user
        // is cleared.
        mineSettle(w);
        auto* nav = qobject_cast<KTNavigationController*>(static_cast<KTWindow*>(w)->rootViewController());
        if (auto* page = nav ? qobject_cast<KOInfosEditController*>(nav->topViewController()) : nullptr)
            page->showLogoutConfirmation();
        mineFinish(w);
    });
KORVEL_GALLERY_ITEM(
    QStringLiteral("mine-nickname"),
    [] {
        auto* page = new KOInfosEditNameController;
        page->setNickName(QStringLiteral("烘焙达人"));
        return showPage(page);
    },
    mineFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("mine-linked-accounts"),
    [] {
        auto* page = new KOInfosAssociatedController;
        QWidget* w = showPage(page);
        // Called for its effect: it makes sure the page's view is loaded before its table and view
        // model are used.
        page->view();
        // The request is cancelled so that no late answer replaces the sample one. As the answer
        // goes straight to the view model, the table is made opaque, the HUD hidden and the rows
        // reloaded by hand below.
        page->viewModel()->associatedInfoCommand().cancel();
        page->viewModel()->takeAssociatedInfos(
            QJsonObject{{"data", QJsonArray{QJsonObject{{"third_type", 0}}}}});
        KTView::setAlpha(page->tableView(), 1);
        KPTipsUtil::hideHUDWithView(page->view());
        page->tableView()->reloadData();
        return w;
    },
    mineFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("mine-settings"), [] { return showPage(new KOAppSetupController); }, mineFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("mine-language"),
    [] {
        auto* page = new KOAppLanguageViewController;
        QWidget* w = showPage(page);
        page->view();
        page->tableView()->tapRow({0, 2});
        return w;
    },
    mineFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("mine-about"), [] { return showPage(new KOAppAboutController); }, mineFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("mine-help"), [] { return showPage(new KOHelpAndFeedBackViewController); }, mineFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("messages-centre-new-reminders"),
    [] {
        {
            // The inner block ends this object's life before the page is built, so the page opens
            // the settings after the writing is over.
            KTUserDefaults suite(KOMessageCenterController::suitePath());
            suite.setObject(QStringLiteral("KODeviceNotification"), true);
        }
        return showPage(new KOMessageCenterController);
    },
    [](QWidget* w) {
        // The file goes after the page has settled, so the page can still read it, and the stored
        // reminder does not carry over into later pictures.
        mineFinish(w);
        QFile::remove(KOMessageCenterController::suitePath());
    });

namespace {
QWidget* messageList(bool editing) {
    auto* page = new KOMessageListsController;
    QWidget* w = showPage(page);
    page->view();
    // As with the linked accounts, the request is cancelled and six sample messages take its
    // place, followed by the display steps done by hand.
    page->viewModel()->messageListCommand().cancel();
    for (int i = 0; i < 6; ++i)
        page->viewModel()->messageList().append(message(i));
    KTView::setAlpha(page->tableView(), 1);
    KPTipsUtil::hideHUDWithView(page->view());
    page->tableView()->reloadData();
    page->baseNavigationRightItem()->show();
    // Editing comes after the reload, when the rows exist to be tapped; the two taps leave two of
    // the six messages chosen.
    if (editing) {
        page->toggleEditing(true);
        page->tableView()->tapRow({1, 0});
        page->tableView()->tapRow({3, 0});
    }
    return w;
}
} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("messages-list"), [] { return messageList(false); }, mineFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("messages-list-editing"), [] { return messageList(true); }, mineFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("messages-detail"),
    [] {
        auto* page = new KOMessageDetailController;
        // message() builds a new record on each call, so replacing its content here changes no
        // other picture. Index 2 gives the 系统升级 alert, which fits the longer text.
        auto record = message(2);
        record->content =
            QStringLiteral("烤箱固件已发布新版本，升级后可获得更稳定的控温体验和更快的预热速度。\n"
                           "升级过程中请勿断电，升级完成后烤箱会自动重启。");
        QWidget* w = showPage(page);
        page->setMessageModel(record);
        return w;
    },
    mineFinish);

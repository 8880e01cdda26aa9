// The message lists of each kind, their failure and long-title states, and the two documents as
// the testbed cloud serves them.
#include "Gallery.h"

#include "messages/KOMessageDetailController.h"
#include "messages/KOMessageListsController.h"
#include "mine/KOMineViewController.h"
#include "session/KOUserInfo.h"
#include "widgets/KONavigationController.h"
#include "widgets/KPTipsUtil.h"

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTScheduler.h>
#include <KTView.h>
#include <KTWindow.h>
#include <TestSupport.h>

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shared start of the list and detail items. The page is pushed over a mine page, so it appears
// with a page to go back to. The clock and the token are in place before any controller is
// created; galleryMessagesFinish resets both the scheduler and the user record.
QWidget* galleryMessagesShow(KTViewController* page) {
    KTManualScheduler::installNew();
    KOUserInfo::userInfo()->setToken(QStringLiteral("gallery"));
    auto* window = new KTWindow;
    auto* nav = new KONavigationController(new KOMineViewController);
    window->setRootViewController(nav);
    nav->pushViewController(page, false);
    return window;
}

// Lets the page settle on the manual clock, then clears what the items share. The order matters:
// the tip is hidden after the clock has moved, so one raised by a timer goes too, and the user
// record is cleared only once the page has finished its work.
void galleryMessagesFinish(QWidget*) {
    QApplication::processEvents();
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(2000);
    QApplication::processEvents();
    KPTipsUtil::hideHUD();
    QApplication::processEvents();
    KOUserInfo::userInfo()->clearInfoCompletion();
    KTScheduler::install(nullptr);
}

// Records as the server sends them: the kind in "type", newest first.
KOMessageListsModelPtr galleryMessagesRecord(uint kind, int i) {
    // The texts repeat by index: for records 0 to 4 the device list uses entries 0, 1, 2, 0, 1 and
    // the system list 0, 1, 0, 1, 0.
    static const char* device[] = {"您的烤箱已预热完成，请放入食材开始烹饪。",
                                   "本次烹饪已完成，请小心取出食物，注意防烫。",
                                   "烹饪还剩1分钟即将完成，请做好取出食物的准备。"};
    static const char* system[] = {"烤箱固件已发布新版本，升级后可获得更稳定的控温体验。升级过程中请勿断电。",
                                   "本周新增了十道空气炸食谱，快去食谱页看看吧。"};
    // Every kind other than MessageTypeDevice gets a system text.
    const QString content =
        kind == MessageTypeDevice ? QString::fromUtf8(device[i % 3]) : QString::fromUtf8(system[i % 2]);
    // Each record is three hours older than the one before: i = 0 gives 20:05:00 and i = 4 gives
    // 08:05:00, padded to two digits. From i = 7 the hour would be negative, so a longer list
    // needs another step.
    return KOMessageListsModel::fromJson(QJsonObject{
        {"id", 500 + i},
        {"type", QString::number(kind)},
        {"content", content},
        {"created_time", QStringLiteral("2026-12-14 %1:05:00").arg(20 - 3 * i, 2, 10, QLatin1Char('0'))}});
}

// Fills a real list page without a server: the page is shown, its own load is stopped, and the
// records go straight into its view model. What a finished load would do to the page is then done
// by hand.
QWidget* galleryMessagesList(uint kind) {
    auto* page = new KOMessageListsController;
    page->setMessageType(kind);
    QWidget* w = galleryMessagesShow(page);
    // Loads the view before the cancel below, so that a request started by the loading is stopped
    // as well.
    page->view();
    // Without this, the outcome of the page's own load could replace the records added here or
    // show a failure over them.
    page->viewModel()->messageListCommand().cancel();
    for (int i = 0; i < 5; ++i) {
        KOMessageListsModelPtr record = galleryMessagesRecord(kind, i);
        // Records pass the view model's own filter, so the list holds only what the page would
        // accept for its kind; a refused one is left out without notice.
        if (page->viewModel()->acceptsRecord(*record))
            page->viewModel()->messageList().append(record);
    }
    // No load completes here, so the table is made visible and the busy sign removed directly.
    KTView::setAlpha(page->tableView(), 1);
    KPTipsUtil::hideHUDWithView(page->view());
    // The records were appended behind the table's back, and it shows them only after being told
    // to read its data again.
    page->tableView()->reloadData();
    page->baseNavigationRightItem()->show();
    return w;
}

// Shows the document in a plain text browser of 375 by 812, with no app page, window or manual
// clock around it, which is why the document items have no finishing step.
QWidget* galleryMessagesDocument(const QString& file) {
    auto* page = new QWidget;
    page->resize(375, 812);
    page->setStyleSheet(QStringLiteral("background: white;"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new QTextBrowser(page);
    browser->setFrameShape(QFrame::NoFrame);
    browser->setFont(KTFont::regular(15));
    // The cloud's page in the app's language: docs/<language>/, the Chinese one in docs/ itself.
    const QString language = KTLocalization::currentLanguage();
    const QString folder = KTTestSupport::sourceDir() + QStringLiteral("/testbed/cloud/static/docs/");
    QFile source(folder + (language == QLatin1String("zh_CN") ? QString() : language + QLatin1Char('/')) +
                 file);
    // Each page links the folder's stylesheet, as the cloud serves every language at one address.
    browser->document()->setBaseUrl(QUrl::fromLocalFile(folder));
    // The base address is already set at this point because the linked stylesheet is fetched while
    // the HTML is read. A file that can't be opened doesn't stop the run: the picture then reads,
    // for example, "missing: privacy-policy.html".
    browser->setHtml(source.open(QIODevice::ReadOnly) ? QString::fromUtf8(source.readAll())
                                                      : QStringLiteral("missing: ") + file);
    layout->addWidget(browser);
    return page;
}

} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("messages-list-device-reminders"), [] { return galleryMessagesList(MessageTypeDevice); },
    galleryMessagesFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("messages-list-system-notices"), [] { return galleryMessagesList(MessageTypeSystem); },
    galleryMessagesFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("messages-list-load-failed"),
    [] {
        // No kind is set, so the page keeps the one it was created with.
        auto* page = new KOMessageListsController;
        QWidget* w = galleryMessagesShow(page);
        page->view();
        // The page's own load is stopped first, so that its result can't replace the failure shown
        // next.
        page->viewModel()->messageListCommand().cancel();
        page->showLoadFailure(QStringLiteral("网络连接失败"));
        return w;
    },
    galleryMessagesFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("messages-detail-long-title"),
    [] {
        auto* page = new KOMessageDetailController;
        QWidget* w = galleryMessagesShow(page);
        // The alert and the title carry different long texts, so the picture tells which of them
        // the page displays. The line break in the content checks that the body keeps its lines.
        page->setMessageModel(KOMessageListsModel::fromJson(QJsonObject{
            {"alert", "烤箱固件已发布新版本，升级后可获得更稳定的控温体验"},
            {"title", "升级过程中请勿断电，升级完成后烤箱会自动重启"},
            {"created_time", "2026-12-14 20:05:00"},
            {"content", "烤箱固件已发布新版本，升级后可获得更稳定的控温体验。\n升级过程中请勿断电。"}}));
        return w;
    },
    galleryMessagesFinish);
KORVEL_GALLERY_ITEM(QStringLiteral("documents-user-agreement"),
                    [] { return galleryMessagesDocument(QStringLiteral("user-agreement.html")); });
KORVEL_GALLERY_ITEM(QStringLiteral("documents-privacy-policy"),
                    [] { return galleryMessagesDocument(QStringLiteral("privacy-policy.html")); });

// The message records, requests and pages that need no server.
#include "KTView.h"
#include "ShellUiFixture.h"

#include "KTButton.h"
#include "KTLabel.h"
#include "TestKeyboardWalk.h"
#include "TestNotificationSettings.h"
#include "binding/KODeviceRemindController.h"
#include "messages/KOMessageCenterController.h"
#include "messages/KOMessageDetailController.h"
#include "messages/KOMessageListsCell.h"
#include "messages/KOMessageListsController.h"
#include "messages/KOMessageListsModel.h"
#include "messages/KOMessageListsViewModel.h"
#include "mine/KOAppLanguageViewController.h"
#include "mine/KOAppSetupController.h"
#include "widgets/KOBarButton.h"
#include "widgets/KOBlankView.h"
#include "widgets/KOChooseView.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOView.h"
#include "widgets/KPAlertView.h"

#include <KPNetworkResponse.h>
#include <KTLocalization.h>
#include <TestBackKeys.h>
#include <TestRequestSender.h>

#include <QDateTime>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>

TEST(MessageRequests, PageSizeReadsTenUnlessSet) {
    KOMessageListsModel fresh;
    EXPECT_EQ(fresh.pageSize(), 10);
    KOMessageListsModel zero;
    zero.setPageSize(0);
    EXPECT_EQ(zero.normalParams().value(QStringLiteral("pageSize")).toInt(), 10);
    KOMessageListsModel query(MessageRequestOptionQuery);
    query.pageNo = 1;
    const QJsonObject params = query.normalParams();
    EXPECT_EQ(params.value(QStringLiteral("pageNo")).toInt(), 1);
    EXPECT_FALSE(params.contains(QStringLiteral("createTime")));
    EXPECT_EQ(query.requestMethod(), uint(RequestMethodGet));
    EXPECT_EQ(query.requestURL(), QStringLiteral("/v1.0/messages/query"));
}

TEST(MessageRequests, OptionsFixPathAndMethod) {
    KOMessageListsModel batch(MessageRequestOptionBatchDelete);
    batch.messageIds = QStringLiteral("4,9");
    EXPECT_EQ(batch.requestURL(), QStringLiteral("/v1.0/messages/batch"));
    EXPECT_EQ(batch.requestMethod(), uint(RequestMethodDelete));
    const QJsonObject params = batch.normalParams();
    EXPECT_EQ(params.value(QStringLiteral("messageIds")).toString(), QStringLiteral("4,9"));
    EXPECT_EQ(params.value(QStringLiteral("pageNo")).toInt(-1), 0);
    KOMessageListsModel other(2);
    EXPECT_TRUE(other.requestURL().isEmpty());
    EXPECT_EQ(other.requestMethod(), uint(RequestMethodPost));
}

TEST(MessageRequests, RecordsMapIdAndKeepTheirTexts) {
    const auto record = KOMessageListsModel::fromJson(QJsonObject{{"id", 1234567890123.0},
                                                                  {"alert", "预热完成"},
                                                                  {"content", "请放入食材"},
                                                                  {"created_time", "2021-03-05 08:09:10"}});
    EXPECT_EQ(record->messageId, QStringLiteral("1234567890123"));
    EXPECT_EQ(record->alert, QStringLiteral("预热完成"));
    EXPECT_EQ(record->created_time, QStringLiteral("2021-03-05 08:09:10"));
    EXPECT_EQ(KOMessageListsModel::fromJson(QJsonObject{{"id", "77"}})->messageId, QStringLiteral("77"));
}

TEST(MessageRequests, ReadReportBuildsItsPathFromTheText) {
    KOMessageRequest numeric(QStringLiteral("42"));
    numeric.messageId = QStringLiteral("42").toLongLong();
    EXPECT_EQ(numeric.requestURL(), QStringLiteral("/v1.0/messages/42/read-flag"));
    EXPECT_EQ(numeric.requestMethod(), uint(RequestMethodPut));
    EXPECT_EQ(numeric.requestContenType(), uint(RequestContentTypeForm));
    EXPECT_EQ(numeric.normalParams().value(QStringLiteral("messageId")).toInt(), 42);
    // An id that is not a number still names one path segment; its value is 0.
    KOMessageRequest odd(QStringLiteral("a/b?c"));
    odd.messageId = QStringLiteral("a/b?c").toLongLong();
    EXPECT_EQ(odd.requestURL(), QStringLiteral("/v1.0/messages/a%2Fb%3Fc/read-flag"));
    EXPECT_EQ(odd.normalParams().value(QStringLiteral("messageId")).toInt(-1), 0);
}

TEST(MessageRequests, EachListHoldsOnlyItsKind) {
    struct Case {
        const char* type;
        bool device;
        bool system;
    };
    const Case cases[] = {{"0", true, false}, {"1", false, true}, {"", false, true}, {"7", false, true}};
    const KOMessageListsViewModel device(MessageTypeDevice);
    const KOMessageListsViewModel system(MessageTypeSystem);
    for (const Case& c : cases) {
        const auto record = KOMessageListsModel::fromJson(QJsonObject{{"id", 1}, {"type", c.type}});
        EXPECT_EQ(device.acceptsRecord(*record), c.device) << c.type;
        EXPECT_EQ(system.acceptsRecord(*record), c.system) << c.type;
    }
}

TEST(MessageRequests, MessagesAreFoundByIdWhereverTheyMoved) {
    KOMessageListsViewModel vm;
    for (const char* id : {"5", "9", "12"})
        vm.messageList().append(KOMessageListsModel::fromJson(QJsonObject{{"id", id}}));
    EXPECT_EQ(vm.indexOfMessage(QStringLiteral("12")), 2);
    vm.messageList().prepend(KOMessageListsModel::fromJson(QJsonObject{{"id", "20"}}));
    EXPECT_EQ(vm.indexOfMessage(QStringLiteral("12")), 3);
    EXPECT_EQ(vm.indexOfMessage(QStringLiteral("4")), -1);
}

class MessagePages : public ShellUiTest {};

TEST_F(MessagePages, DetailShowsTheMessageAndGrowsWithItsContent) {
    KOMessageDetailController page;
    auto record = KOMessageListsModel::fromJson(QJsonObject{{"alert", "系统升级"},
                                                            {"title", "烤箱固件有新版本"},
                                                            {"created_time", "2021-03-05 08:09:10"},
                                                            {"content", "第一段。\n第二段。"}});
    page.setMessageModel(record);
    KOMessageContentView* header = page.tableHeader();
    EXPECT_EQ(header->titleLab()->text(), QStringLiteral("系统升级"));
    EXPECT_EQ(header->detailLab()->text(), QStringLiteral("烤箱固件有新版本"));
    EXPECT_EQ(header->timeLab()->text(), QStringLiteral("2021-03-05 08:09"));
    const int shortHeight = header->height();
    EXPECT_GT(shortHeight, KOMessageContentView::ContentTop + 20);
    record->content =
        QString(40, QLatin1Char('\n')).replace(QLatin1Char('\n'), QStringLiteral("很长的一段消息内容。\n"));
    page.setMessageModel(record);
    EXPECT_GT(header->height(), 812);
    // A time in another form shows nothing.
    record->created_time = QStringLiteral("yesterday");
    page.setMessageModel(record);
    EXPECT_TRUE(header->timeLab()->text().isEmpty());
}

TEST_F(MessagePages, DetailOpenedFromTheListIsShownOnScreen) {
    auto* page = new KOMessageDetailController;
    page->setMessageModel(
        KOMessageListsModel::fromJson(QJsonObject{{"alert", "预热完成"}, {"content", "请放入食材。"}}));
    auto* window = new KTWindow;
    window->setRootViewController(new KONavigationController(page));
    window->show();
    clock->advance(1000);
    QApplication::processEvents();
    QScrollArea* scroll = page->tableView();
    EXPECT_EQ(scroll->parentWidget(), page->view());
    EXPECT_TRUE(scroll->isVisible());
    EXPECT_DOUBLE_EQ(KTView::alpha(scroll), 1.0);
    EXPECT_GT(scroll->height(), 600);
    EXPECT_EQ(page->tableHeader()->width(), scroll->width());
    EXPECT_TRUE(page->tableHeader()->isVisible());
    delete window;
}

TEST_F(MessagePages, DetailWithoutAMessageShowsOnlyTheBar) {
    auto* page = new KOMessageDetailController;
    auto* window = new KTWindow;
    window->setRootViewController(new KONavigationController(page));
    window->show();
    clock->advance(1000);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(KTView::alpha(page->tableView()), 0.0);
    delete window;
}

TEST(MessageRequests, SwipeActionShowsTheDeleteImageAtTheRowsHeight) {
    int taps = 0;
    std::unique_ptr<QWidget> button(KOMessageListsCell::makeSwipeDeleteButton(96, [&]() { ++taps; }));
    EXPECT_EQ(button->size(), QSize(90, 96));
    static_cast<QPushButton*>(button.get())->click();
    EXPECT_EQ(taps, 1);
}

TEST_F(MessagePages, LongTitlesEndInAnEllipsisOnOneLine) {
    const QString longText = QString(60, QChar(0x4E2D)) + QStringLiteral("🍞");
    KOMessageListsCell cell;
    cell.resize(375, KOMessageListsCell::RowHeight);
    cell.show();
    cell.titleLabel()->setText(longText);
    QApplication::processEvents();
    EXPECT_EQ(cell.titleLabel()->text(), longText);
    EXPECT_TRUE(cell.titleLabel()->isTruncated());
    EXPECT_EQ(cell.titleLabel()->visibleLineCount(), 1);
    EXPECT_LE(cell.titleLabel()->geometry().right(), cell.width());

    auto* page = new KOMessageDetailController;
    page->setMessageModel(
        KOMessageListsModel::fromJson(QJsonObject{{"alert", longText}, {"title", longText}}));
    auto* window = new KTWindow;
    window->setRootViewController(new KONavigationController(page));
    window->show();
    clock->advance(1000);
    QApplication::processEvents();
    KOMessageContentView* header = page->tableHeader();
    for (KTLabel* label : {header->titleLab(), header->detailLab()}) {
        EXPECT_GT(label->width(), 300);
        EXPECT_TRUE(label->isTruncated());
        EXPECT_EQ(label->visibleLineCount(), 1);
    }
    // A short title is shown whole.
    page->setMessageModel(KOMessageListsModel::fromJson(QJsonObject{{"alert", "预热完成"}}));
    EXPECT_FALSE(header->titleLab()->isTruncated());
    delete window;
}

namespace {

// The fixed texts of a page that do not fit their place: a one-line text wider than the room it
// is drawn in (shown cut, or ending in "…"), or wrapped lines taller than their label.
QStringList cutTexts(QWidget* page) {
    QStringList cut;
    auto check = [&](QWidget* w, const QString& text, const QFont& font, double room) {
        const double needed = QFontMetricsF(font).horizontalAdvance(text);
        if (!text.isEmpty() && !text.contains(QLatin1Char('\n')) && needed > room + 0.5)
            cut << QStringLiteral("%1 \"%2\" needs %3 in %4")
                       .arg(QString::fromLatin1(w->metaObject()->className()), text)
                       .arg(needed, 0, 'f', 1)
                       .arg(room);
    };
    const auto widgets = page->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(page) || w->width() <= 0)
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QRect room = label->contentsRect();
            if (label->textFormat() == Qt::RichText)
                continue;
            if (!label->wordWrap())
                check(label, label->text(), label->font(), room.width());
            else if (label->heightForWidth(room.width()) > room.height())
                cut << QStringLiteral("QLabel \"%1\" wraps taller than %2")
                           .arg(label->text())
                           .arg(room.height());
        } else if (auto* label = qobject_cast<KTLabel*>(w)) {
            if (label->isTruncated())
                cut << QStringLiteral("KTLabel \"%1\" cut").arg(label->text());
        } else if (auto* button = qobject_cast<KTButton*>(w)) {
            for (KTButton::State state : {KTButton::StateNormal, KTButton::StateSelected})
                check(button, button->title(state), button->font(), button->titleRect().width());
        } else if (auto* button = qobject_cast<KOBarButton*>(w)) {
            check(button, button->currentTitle(), button->titleFont(), button->width());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            check(button, button->text(), button->font(), button->width());
        }
    }
    return cut;
}

} // namespace

// In every language each fixed text of the message pages and the settings pages is shown whole.
TEST_F(MessagePages, EveryFixedTextOfTheMessageAndSettingsPagesFitsInEveryLanguage) {
    allowWarning(QStringLiteral("127.0.0.1"));
    struct Page {
        const char* name;
        std::function<KTViewController*()> make;
        std::function<void(KTViewController*)> prepare = {};
    };
    auto denied = std::make_shared<TestNotificationSettings>();
    denied->denied = true;
    auto noService = std::make_shared<TestNotificationSettings>();
    noService->service = false;
    auto shortMessage = [] {
        return KOMessageListsModel::fromJson(QJsonObject{
            {"id", "1"}, {"alert", "预热完成"}, {"content", "好"}, {"created_time", "2021-03-05 08:09:10"}});
    };
    const Page pages[] = {
        {"message centre", [] { return new KOMessageCenterController; }},
        {"message list in edit mode",
         [] {
             auto* list = new KOMessageListsController;
             list->setMessageType(MessageTypeSystem);
             return list;
         },
         [&](KTViewController* page) {
             auto* list = static_cast<KOMessageListsController*>(page);
             list->viewModel()->messageList().append(shortMessage());
             list->tableView()->reloadData();
             KOView::hideBlank(list->tableView());
             list->toggleEditing(true);
             list->toggleTableViewCellAllSelected(true);
         }},
        {"message detail",
         [&] {
             auto* detail = new KOMessageDetailController;
             detail->setMessageModel(shortMessage());
             return detail;
         }},
        {"reminder settings", [&] { return new KODeviceRemindController(denied); }},
        {"reminder settings without a notification service",
         [&] { return new KODeviceRemindController(noService); }},
        {"app settings", [] { return new KOAppSetupController; }},
        {"language", [] { return new KOAppLanguageViewController; }},
    };
    for (const QString& language : KTLocalization::supportedLanguages()) {
        KTLocalization::setLanguage(language);
        for (const Page& p : pages) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(language, QLatin1String(p.name)).toStdString());
            auto* window = new KTWindow;
            window->resize(375, 812);
            auto* root = new KTViewController;
            auto* nav = new KONavigationController(root);
            window->setRootViewController(nav);
            window->show();
            KTViewController* page = p.make();
            nav->pushViewController(page, false);
            clock->advance(1000);
            QApplication::processEvents();
            if (p.prepare)
                p.prepare(page);
            clock->advance(1000);
            QApplication::processEvents();
            const QStringList cut = cutTexts(page->view());
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
            delete window;
            flush();
        }
    }
}

namespace {

// A message list on the phone's screen whose requests wait in a scripted server until the case
// answers them; the envelope is the service's (code 0 is success, the text under "msg").
class MessageListOnScreen {
public:
    MessageListOnScreen(KTManualScheduler* clock, uint kind) : m_clock(clock) {
        KPNetworkConfigure* configure = KPNetworkConfigure::shareInstance();
        m_msgKeys = configure->respondeMsgKeys();
        m_dataKeys = configure->respondeDataKeys();
        configure->setRespondeMsgKeys({QStringLiteral("msg")});
        configure->setRespondeDataKeys({QStringLiteral("data")});
        window = new KTWindow;
        window->resize(375, 812);
        auto* nav = new KONavigationController(new KTViewController);
        window->setRootViewController(nav);
        window->show();
        list = new KOMessageListsController(&server);
        list->setMessageType(kind);
        nav->pushViewController(list, false);
        settle();
    }
    ~MessageListOnScreen() {
        delete window;
        KPNetworkConfigure::shareInstance()->setRespondeMsgKeys(m_msgKeys);
        KPNetworkConfigure::shareInstance()->setRespondeDataKeys(m_dataKeys);
    }

    void settle() {
        for (int i = 0; i < 4; ++i) {
            m_clock->advance(400);
            QApplication::processEvents();
        }
    }
    // Answers what the page asks, one request at a time, with reply(n) for the n-th request the
    // page sent (counted from 0), until the page asks nothing more or limit requests were sent.
    void serve(const std::function<QJsonObject(int)>& reply, int limit = 120) {
        while (server.waitingCount() > 0 && int(server.sent().size()) <= limit) {
            const int n = int(server.sent().size()) - server.waitingCount();
            server.answer(response(reply(n)));
            settle();
        }
    }
    int requests() const { return int(server.sent().size()); }
    static KPNetworkResponse response(const QJsonObject& body) {
        return KPNetworkResponse(1, KPNetworkURLRequest(), QJsonDocument(body).toJson(QJsonDocument::Compact),
                                 200, QString());
    }

    // The widget a finger finds in the middle of the list, and the empty text there if any.
    QWidget* underTheMiddleOfTheList() const {
        QWidget* viewport = list->tableView()->viewport();
        return window->childAt(viewport->mapTo(window, viewport->rect().center()));
    }
    QString emptyTextShown() const {
        for (QWidget* w = underTheMiddleOfTheList(); w; w = w->parentWidget())
            if (auto* blank = qobject_cast<KOBlankView*>(w))
                return blank->isVisible() && blank->titleLabel()->isVisible() ? blank->titleLabel()->text()
                                                                              : QString();
        return QString();
    }

    TestRequestSender server;
    KTWindow* window = nullptr;
    KOMessageListsController* list = nullptr;

private:
    KTManualScheduler* m_clock;
    QStringList m_msgKeys;
    QStringList m_dataKeys;
};

// Ten messages of the n-th page, the first `ofKind` of them of the given kind, the rest of the
// other; every page's ids and times are its own, older page after page.
QJsonArray messagePage(int n, int ofKind, uint kind) {
    QJsonArray records;
    for (int i = 0; i < 10; ++i) {
        const int id = 1000 - n * 10 - i;
        const bool mine = i < ofKind;
        const bool device = (kind == MessageTypeDevice) == mine;
        records.append(QJsonObject{{"id", QString::number(id)},
                                   {"type", device ? "0" : "1"},
                                   {"content", QStringLiteral("消息%1").arg(id)},
                                   {"created_time", QDateTime(QDate(2024, 1, 1), QTime(12, 0))
                                                        .addSecs(-60 * (n * 10 + i))
                                                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    }
    return records;
}

// The list query's reply; total counts the messages at or before the query's cursor, as the
// server counts them, so it shrinks page by page.
QJsonObject listReply(const QJsonValue& data, int total) {
    return QJsonObject{{"code", 0}, {"msg", "ok"}, {"data", data}, {"total", total}};
}

// The user pulls up until the list holds more than it keeps (every page all of the kind, the server
// holding far more), then clears every row in the edit mode.
void clearAFullList(MessageListOnScreen& screen, uint kind) {
    KORefreshAutoNormalFooter* footer = screen.list->refreshFooter();
    while (!screen.list->isShowingEverything() && screen.requests() < 40) {
        footer->beginRefreshing();
        QApplication::processEvents();
        ASSERT_EQ(screen.server.waitingCount(), 1);
        screen.server.answer(
            MessageListOnScreen::response(listReply(messagePage(screen.requests() - 1, 10, kind), 1000)));
        screen.settle();
    }
    ASSERT_GT(screen.list->tableView()->numberOfSections(), KOMessageListsViewModel::ListCap);
    screen.list->toggleEditing(true);
    screen.list->toggleTableViewCellAllSelected(true);
    screen.list->messageListDeleteRequestWithIndexPaths(
        screen.list->tableView()->indexPathsForSelectedRows());
    screen.settle();
    // More rows than one delete request may carry go as several.
    ASSERT_EQ(screen.server.waitingCount(), 1);
    while (screen.server.waitingCount() > 0 && screen.server.oldestWaitingParams().contains("messageIds")) {
        screen.server.answer(MessageListOnScreen::response(QJsonObject{{"code", 0}, {"msg", "ok"}}));
        screen.settle();
    }
    EXPECT_EQ(screen.list->viewModel()->pendingDeletes(), 0);
}

} // namespace

// A list whose rows end above its foot asks the next page by itself while pages bring rows of its
// kind, until the rows fill it or the server has no more; a server that keeps saying there is
// more while bringing nothing new for the list is not asked on and on: the list stops and leaves
// pulling up to the user.
TEST_F(MessagePages, AShortListAsksOnOnlyWhilePagesBringItsRows) {
    struct Case {
        const char* name;
        // The n-th reply of the server; the first one always brings two rows of the list's kind.
        std::function<QJsonObject(int)> reply;
        // At most this many requests in all, and whether the rows then reach the list's foot.
        int maxRequests;
        bool fills;
        // What the user does once the page has sent this many requests; the server then answers
        // on with reply.
        int stepAfter = 0;
        std::function<void(MessageListOnScreen&)> step = nullptr;
    };
    const uint kind = MessageTypeSystem;
    // While the list asks page after page by itself, the user pulls down: the first page is asked
    // at once, and what the pages asked before would have brought never joins it.
    const auto pullDuringTheChain = [&](MessageListOnScreen& screen) {
        ASSERT_EQ(screen.server.waitingCount(), 1);
        screen.list->refreshHeader()->beginRefreshing();
        screen.settle();
        ASSERT_GE(screen.server.waitingCount(), 1);
        // The newest request is the refresh; whatever the chain still waits for is answered late.
        const QJsonObject refresh = screen.server.sent().last()->normalParams();
        EXPECT_EQ(refresh.value("pageNo").toInt(), 1);
        EXPECT_TRUE(refresh.value("createTime").toString().isEmpty());
        ASSERT_TRUE(screen.server.answerLatest(
            MessageListOnScreen::response(listReply(messagePage(40, 10, kind), 1000))));
        screen.settle();
        while (screen.server.waitingCount() > 0) {
            screen.server.answer(MessageListOnScreen::response(listReply(messagePage(50, 10, kind), 1000)));
            screen.settle();
        }
        EXPECT_FALSE(screen.list->refreshHeader()->isRefreshing());
        KTTableView* table = screen.list->tableView();
        ASSERT_EQ(table->numberOfSections(), 10);
        for (int s = 0; s < 10; ++s)
            EXPECT_EQ(screen.list->viewModel()->messageList().at(s)->messageId, QString::number(600 - s));
    };
    const Case cases[] = {
        {"two of ten are the list's, many pages",
         [&](int n) { return listReply(messagePage(n, 2, kind), 1000); }, 8, true},
        {"two of ten are the list's, three pages",
         [&](int n) { return listReply(messagePage(n, 2, kind), 30 - 10 * n); }, 3, false},
        {"then data that is no list",
         [&](int n) {
             return n == 0 ? listReply(messagePage(0, 2, kind), 1000) : listReply(QJsonObject(), 1000);
         },
         3, false},
        {"then empty pages",
         [&](int n) { return listReply(n == 0 ? messagePage(0, 2, kind) : QJsonArray(), 1000); }, 3, false},
        {"then the same page again", [&](int) { return listReply(messagePage(0, 2, kind), 1000); }, 3, false},
        {"then only the other kind",
         [&](int n) { return listReply(messagePage(n, n == 0 ? 2 : 0, kind), 1000); },
         KOMessageListsViewModel::ListCap / KOMessageListsViewModel::PageSize + 2, false},
        {"a full list cleared while the server holds more",
         [&](int n) { return listReply(messagePage(n, 10, kind), 1000); }, 30, true, 2,
         // What the list stopped at was its own limit, not the server's end: it asks again.
         [&](MessageListOnScreen& screen) { clearAFullList(screen, kind); }},
        {"pulled down while pages of the other kind are asked",
         [&](int n) { return listReply(messagePage(n, n == 0 ? 2 : 0, kind), 1000); }, 12, true, 4,
         pullDuringTheChain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageListOnScreen screen(clock.get(), kind);
        if (c.step) {
            screen.serve(c.reply, c.stepAfter - 1);
            c.step(screen);
        }
        screen.serve(c.reply);
        EXPECT_LE(screen.requests(), c.maxRequests);
        EXPECT_EQ(screen.server.waitingCount(), 0);
        // Nothing more is asked however long the list stands.
        const int asked = screen.requests();
        screen.settle();
        EXPECT_EQ(screen.requests(), asked);
        KTTableView* table = screen.list->tableView();
        EXPECT_GE(table->numberOfSections(), 2);
        const int rowsEnd = table->contentSize().height() - screen.list->refreshFooter()->height();
        EXPECT_EQ(rowsEnd > table->viewport()->height(), c.fills) << rowsEnd;
        EXPECT_TRUE(screen.list->refreshFooter()->isVisible());
        EXPECT_FALSE(screen.list->refreshFooter()->isRefreshing());
        EXPECT_EQ(screen.emptyTextShown().toStdString(), "");
    }
}

// The server's "no more data" (90008) ends the list where it stands: its message is shown and the
// footer says everything is loaded. A list that loaded pages and is left empty says so where the
// user looks, once the message has gone, instead of offering a retry or showing nothing; on the
// first load there is no list yet: it stays out of sight and says nothing of being empty.
TEST_F(MessagePages, NoMoreDataFromTheServerLeavesAnEmptyListSayingSo) {
    const QJsonObject noMore{{"code", KOMessageListsController::ServerCodeNoMoreData},
                             {"msg", "没有更多数据了"}};
    struct Case {
        const char* name;
        // Answered in turn before the user pulls up; then the server answers 90008.
        QList<QJsonObject> first;
        // Whether the list comes into view, saying it is empty.
        bool listShown;
        // What the user does first.
        std::function<void(MessageListOnScreen&)> before = nullptr;
    };
    const uint kind = MessageTypeDevice;
    const Case cases[] = {
        {"on the first load", {}, false},
        {"after pages with nothing of the list's kind", {listReply(messagePage(0, 0, kind), 100)}, true},
        {"after data that is no list",
         {listReply(messagePage(0, 0, kind), 100), listReply(QJsonObject(), 100)},
         true},
        {"after a full list was cleared",
         {},
         true,
         [&](MessageListOnScreen& screen) {
             screen.server.answer(MessageListOnScreen::response(listReply(messagePage(0, 10, kind), 1000)));
             screen.settle();
             clearAFullList(screen, kind);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageListOnScreen screen(clock.get(), kind);
        if (c.before)
            c.before(screen);
        for (const QJsonObject& reply : c.first) {
            ASSERT_EQ(screen.server.waitingCount(), 1);
            screen.server.answer(MessageListOnScreen::response(reply));
            screen.settle();
        }
        if (screen.server.waitingCount() == 0) {
            // An empty list that may hold more and asks nothing by itself: the user pulls it up.
            ASSERT_TRUE(screen.list->refreshFooter()->isVisible());
            screen.list->refreshFooter()->beginRefreshing();
            QApplication::processEvents();
        }
        ASSERT_EQ(screen.server.waitingCount(), 1);
        screen.server.answer(MessageListOnScreen::response(noMore));
        QApplication::processEvents();
        EXPECT_TRUE(shownTips().contains(QStringLiteral("没有更多数据了")))
            << shownTips().join(' ').toStdString();
        screen.settle();
        EXPECT_EQ(screen.server.waitingCount(), 0);
        EXPECT_TRUE(screen.list->isShowingEverything());
        EXPECT_FALSE(screen.list->isShowingLoadFailure());
        EXPECT_FALSE(screen.list->baseNavigationRightItem()->isVisible());
        if (c.listShown) {
            EXPECT_EQ(screen.emptyTextShown().toStdString(), "消息列表为空～");
            EXPECT_FALSE(screen.list->refreshFooter()->isVisible());
            EXPECT_DOUBLE_EQ(KTView::alpha(screen.list->tableView()), 1.0);
        } else {
            EXPECT_EQ(screen.emptyTextShown().toStdString(), "");
            EXPECT_EQ(KOView::viewWithTag(screen.list->tableView(), KOView::kBlankViewTag), nullptr);
            EXPECT_DOUBLE_EQ(KTView::alpha(screen.list->tableView()), 0.0);
        }
        // Nothing more is asked by itself.
        const int asked = screen.requests();
        screen.settle();
        EXPECT_EQ(screen.requests(), asked);
    }
}

// "编辑" makes room for the check circles: each white card moves right and narrows, keeping its
// margin and its rounded corners inside the row, in both lists.
TEST_F(MessagePages, InTheEditModeEachCardNarrowsInsideItsRow) {
    for (uint kind : {uint(MessageTypeDevice), uint(MessageTypeSystem)}) {
        SCOPED_TRACE(kind);
        MessageListOnScreen screen(clock.get(), kind);
        screen.serve([&](int n) { return listReply(n == 0 ? messagePage(0, 10, kind) : QJsonArray(), 10); });
        KTTableView* table = screen.list->tableView();
        ASSERT_GE(table->numberOfSections(), 2);
        KOBarButton* edit = screen.list->baseNavigationRightItem();
        const QPoint editAt = edit->mapTo(screen.window, edit->rect().center());
        ASSERT_EQ(screen.window->childAt(editAt), edit);
        ASSERT_EQ(edit->currentTitle(), KOLocalized(QStringLiteral("编辑")));
        QTest::mouseClick(screen.window->childAt(editAt), Qt::LeftButton, {}, edit->rect().center());
        screen.settle();
        ASSERT_EQ(edit->currentTitle(), KOLocalized(QStringLiteral("完成")));

        const QImage shot = screen.window->grab().toImage();
        const QColor white(Qt::white);
        for (int section : {0, 1}) {
            SCOPED_TRACE(section);
            KTTableViewCell* cell = table->cellForRow({section, 0});
            ASSERT_TRUE(cell && cell->isVisible());
            auto* card = cell->findChild<QWidget*>(QStringLiteral("bgView"));
            ASSERT_TRUE(card && card->isVisible());
            const QRect row(cell->mapTo(screen.window, QPoint(0, 0)), cell->size());
            const QRect shown(card->mapTo(screen.window, QPoint(0, 0)), card->size());
            // Right of the check circle, and 16 points short of the row's right edge.
            EXPECT_GE(shown.left(), row.left() + KTTableViewCell::EditingInset) << shown.left();
            EXPECT_EQ(shown.right(), row.right() - 16) << shown.right() << " row " << row.right();
            // Drawn so: white inside the card near its right edge, the page's grey in the margin
            // beside it, and the card's top right corner rounded off.
            const int middle = shown.center().y();
            EXPECT_EQ(shot.pixelColor(shown.right() - 2, middle), white);
            EXPECT_NE(shot.pixelColor(shown.right() + 8, middle), white);
            EXPECT_NE(shot.pixelColor(shown.right(), shown.top()), white);
            EXPECT_EQ(shot.pixelColor(shown.right() - 12, shown.top() + 12), white);
        }
    }
}

// "编辑" shows once the list has messages, after the page was laid out empty: it is then a stop of
// the keyboard, with its ring, and Return switches the list to editing as a tap does.
TEST_F(MessagePages, EditIsReachedByTabOnceTheListHasMessagesAndReturnPressesIt) {
    for (uint kind : {uint(MessageTypeDevice), uint(MessageTypeSystem)}) {
        SCOPED_TRACE(kind);
        MessageListOnScreen screen(clock.get(), kind);
        screen.serve([&](int n) { return listReply(n == 0 ? messagePage(0, 10, kind) : QJsonArray(), 10); });
        KOBarButton* edit = screen.list->baseNavigationRightItem();
        ASSERT_TRUE(edit->isVisible());
        // From the back arrow, so that the walk goes round once before the list's reused rows.
        QApplication::setActiveWindow(screen.window);
        screen.list->baseNavigationLeftItem()->setFocus(Qt::OtherFocusReason);
        const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(screen.window);
        QStringList visited;
        for (const auto& w : walk.visited)
            visited << KTTestSupport::describe(w);
        EXPECT_TRUE(walk.faults.isEmpty())
            << walk.faults.join(QLatin1Char('\n')).toStdString() << "\nvisited:\n"
            << visited.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(walk.visited.contains(edit))
            << KTTestSupport::describe(edit).toStdString() << " under "
            << KTTestSupport::describe(
                   screen.window->childAt(edit->mapTo(screen.window, edit->rect().center())))
                   .toStdString()
            << " policy " << edit->focusPolicy();
        for (int i = 0; i < 40 && QApplication::focusWidget() != edit; ++i)
            KTTestSupport::pressKey(screen.window, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), edit);
        KTTestSupport::pressKey(screen.window, Qt::Key_Return);
        screen.settle();
        EXPECT_EQ(edit->currentTitle(), KOLocalized(QStringLiteral("完成")));
    }
}

// By keyboard alone in the edit mode: the batch delete's question opens on "取消", so Return keeps
// the messages; Escape then leaves the edit mode as "完成" does, and only the next Escape leaves
// the page.
TEST_F(MessagePages, TheDeleteQuestionOpensOnCancelAndEscapeLeavesTheEditModeBeforeThePage) {
    const uint kind = MessageTypeDevice;
    MessageListOnScreen screen(clock.get(), kind);
    screen.serve([&](int n) { return listReply(n == 0 ? messagePage(0, 10, kind) : QJsonArray(), 10); });
    KOMessageListsController* list = screen.list;
    KTNavigationController* nav = list->navigationController();
    ASSERT_TRUE(nav);
    QApplication::setActiveWindow(screen.window);
    QWidget* ring = KTKeyboard::of(screen.window)->focusRing();
    const auto ringAround = [&](QWidget* w) {
        return ring->isVisible() && KTTestSupport::ringMarks(ring, w);
    };
    const auto shownCard = [&]() -> KPAlertView* {
        for (KPAlertView* card : screen.window->findChildren<KPAlertView*>())
            if (card->isVisible())
                return card;
        return nullptr;
    };
    KOBarButton* edit = list->baseNavigationRightItem();
    for (int i = 0; i < 40 && QApplication::focusWidget() != edit; ++i)
        KTTestSupport::pressKey(screen.window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    KTTestSupport::pressKey(screen.window, Qt::Key_Return);
    screen.settle();
    ASSERT_EQ(edit->currentTitle(), KOLocalized(QStringLiteral("完成")));

    KTButton* selectAll = list->chooseView()->chooseBtn();
    for (int i = 0; i < 60 && QApplication::focusWidget() != selectAll; ++i)
        KTTestSupport::pressKey(screen.window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), selectAll);
    KTTestSupport::pressKey(screen.window, Qt::Key_Return);
    KTButton* remove = list->chooseView()->commitBtn();
    ASSERT_TRUE(remove->isEnabled());
    KTTestSupport::pressKey(screen.window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), remove);
    const int asked = screen.requests();
    KTTestSupport::pressKey(screen.window, Qt::Key_Return);
    screen.settle();
    KPAlertView* card = shownCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(QApplication::focusWidget(), card->cancelButton())
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(ringAround(card->cancelButton()));
    KTTestSupport::pressKey(screen.window, Qt::Key_Return);
    screen.settle();
    EXPECT_FALSE(shownCard());
    EXPECT_EQ(screen.requests(), asked) << "nothing was deleted";
    EXPECT_EQ(list->tableView()->numberOfSections(), 10);
    EXPECT_EQ(edit->currentTitle(), KOLocalized(QStringLiteral("完成")));

    // Escape: out of the edit mode, on the page still, under the finger.
    KTTestSupport::pressBackKey(screen.window, KTTestSupport::BackEscape, screen.window->rect().center());
    screen.settle();
    EXPECT_EQ(nav->topViewController(), list);
    EXPECT_EQ(edit->currentTitle(), KOLocalized(QStringLiteral("编辑")));
    EXPECT_FALSE(list->tableView()->isEditing());
    const QPoint editAt = edit->mapTo(screen.window, edit->rect().center());
    EXPECT_EQ(screen.window->childAt(editAt), edit);
    // The next one leaves the page.
    KTTestSupport::pressBackKey(screen.window, KTTestSupport::BackEscape, screen.window->rect().center());
    screen.settle();
    EXPECT_NE(nav->topViewController(), list);
}

namespace {

// The row whose cell w is, or -1.
int rowOf(KTTableView* table, const QWidget* w) {
    for (int s = 0; s < table->numberOfSections(); ++s)
        if (w && table->cellForRow({s, 0}) == w)
            return s;
    return -1;
}

// What the user meets of the control with the focus: it is w, wholly inside what shows of the
// list (when it is in one), found under a finger at its centre, and ringed.
testing::AssertionResult focusShownOn(KTWindow* window, const QWidget* w, const QWidget* viewport = nullptr) {
    QWidget* focus = QApplication::focusWidget();
    if (!w || focus != w)
        return testing::AssertionFailure() << "focus on " << KTTestSupport::describe(focus).toStdString()
                                           << ", not " << KTTestSupport::describe(w).toStdString();
    const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
    if (viewport && !QRect(viewport->mapTo(window, QPoint(0, 0)), viewport->size()).contains(at))
        return testing::AssertionFailure()
               << "not wholly in sight: " << KTTestSupport::describe(w).toStdString();
    const QWidget* hit = QApplication::widgetAt(w->mapToGlobal(w->rect().center()));
    if (hit != w && !w->isAncestorOf(hit))
        return testing::AssertionFailure()
               << "under its centre " << KTTestSupport::describe(hit).toStdString();
    const QWidget* ring = KTKeyboard::of(window)->focusRing();
    if (!ring->isVisible() || !KTTestSupport::ringMarks(ring, w))
        return testing::AssertionFailure() << "no ring around " << KTTestSupport::describe(w).toStdString();
    return testing::AssertionSuccess();
}

// Ten messages on screen, the list switched to the edit mode by keys; the focus rests on "完成".
void editByKeys(MessageListOnScreen& screen) {
    screen.serve([&](int n) {
        return listReply(n == 0 ? messagePage(0, 10, screen.list->messageType()) : QJsonArray(), 10);
    });
    ASSERT_EQ(screen.list->tableView()->numberOfSections(), 10);
    QApplication::setActiveWindow(screen.window);
    KOBarButton* edit = screen.list->baseNavigationRightItem();
    for (int i = 0; i < 40 && QApplication::focusWidget() != edit; ++i)
        KTTestSupport::pressKey(screen.window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    KTTestSupport::pressKey(screen.window, Qt::Key_Return);
    screen.settle();
    ASSERT_TRUE(screen.list->tableView()->isEditing());
    ASSERT_EQ(QApplication::focusWidget(), edit);
}

} // namespace

// The bar at the foot comes after every row in reading order, yet it is near by keys: Shift+Tab
// from the page's first control wraps round to it at once ("删除" only while a row is chosen),
// and End or Page Down in the list reach its last row.
TEST_F(MessagePages, InTheEditModeTheBarIsOneShiftTabAwayAndEndReachesTheLastRow) {
    for (bool chosen : {false, true}) {
        SCOPED_TRACE(chosen);
        MessageListOnScreen screen(clock.get(), MessageTypeDevice);
        editByKeys(screen);
        KOMessageListsController* list = screen.list;
        KTTableView* table = list->tableView();
        KTButton* selectAll = list->chooseView()->chooseBtn();
        KTButton* remove = list->chooseView()->commitBtn();
        // Tab into the first row and choose it with Space.
        KTTestSupport::pressKey(screen.window, Qt::Key_Tab);
        ASSERT_EQ(rowOf(table, QApplication::focusWidget()), 0);
        if (chosen)
            KTTestSupport::pressKey(screen.window, Qt::Key_Space);
        ASSERT_EQ(remove->isEnabled(), chosen);
        // Back through "完成" to the back arrow, and on round to the bar.
        KTTestSupport::pressKey(screen.window, Qt::Key_Tab, Qt::ShiftModifier);
        KTTestSupport::pressKey(screen.window, Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_TRUE(focusShownOn(screen.window, list->baseNavigationLeftItem()));
        KTTestSupport::pressKey(screen.window, Qt::Key_Tab, Qt::ShiftModifier);
        if (chosen) {
            EXPECT_TRUE(focusShownOn(screen.window, remove));
            KTTestSupport::pressKey(screen.window, Qt::Key_Tab, Qt::ShiftModifier);
        }
        EXPECT_TRUE(focusShownOn(screen.window, selectAll));

        // From the first row, End goes to the last; Home back, and Page Down gets there too.
        KTTestSupport::pressKey(screen.window, Qt::Key_Tab, Qt::ShiftModifier);
        KTTestSupport::pressKey(screen.window, Qt::Key_Home);
        ASSERT_EQ(rowOf(table, QApplication::focusWidget()), 0);
        KTTestSupport::pressKey(screen.window, Qt::Key_End);
        EXPECT_EQ(rowOf(table, QApplication::focusWidget()), 9);
        EXPECT_TRUE(focusShownOn(screen.window, table->cellForRow({9, 0}), table->viewport()));
        KTTestSupport::pressKey(screen.window, Qt::Key_Home);
        EXPECT_TRUE(focusShownOn(screen.window, table->cellForRow({0, 0}), table->viewport()));
        for (int i = 0; i < 10 && rowOf(table, QApplication::focusWidget()) != 9; ++i)
            KTTestSupport::pressKey(screen.window, Qt::Key_PageDown);
        EXPECT_EQ(rowOf(table, QApplication::focusWidget()), 9);
        EXPECT_TRUE(focusShownOn(screen.window, table->cellForRow({9, 0}), table->viewport()));
        // The choice was kept all the way.
        EXPECT_EQ(table->indexPathsForSelectedRows().size(), chosen ? 1 : 0);
    }
}

// Shift+Tab from "全选" back into the list lands on the row next to the bar: the last one in
// sight (one cut off at the foot comes up whole), the last row where the list is at its end.
TEST_F(MessagePages, ShiftTabFromSelectAllLandsOnTheLastRowInSightWhole) {
    MessageListOnScreen screen(clock.get(), MessageTypeDevice);
    editByKeys(screen);
    KOMessageListsController* list = screen.list;
    KTTableView* table = list->tableView();
    KTButton* selectAll = list->chooseView()->chooseBtn();
    const int height = table->viewport()->height();
    const int end = table->verticalScrollBar()->maximum();
    ASSERT_GT(end, 300);
    // At the top; a row cut off at the foot; scrolled midway; at the end.
    for (int offset : {0, 50, 300, end}) {
        SCOPED_TRACE(offset);
        table->setContentOffset(QPointF(0, offset));
        QApplication::processEvents();
        ASSERT_EQ(int(table->contentOffset().y()), offset);
        int lastInSight = -1;
        for (int s = 0; s < table->numberOfSections(); ++s)
            if (table->rectForRow({s, 0}).top() < offset + height)
                lastInSight = s;
        ASSERT_GE(lastInSight, 0);
        list->baseNavigationLeftItem()->setFocus(Qt::OtherFocusReason);
        KTTestSupport::pressKey(screen.window, Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_TRUE(focusShownOn(screen.window, selectAll));
        KTTestSupport::pressKey(screen.window, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(rowOf(table, QApplication::focusWidget()), lastInSight);
        EXPECT_TRUE(focusShownOn(screen.window, table->cellForRow({lastInSight, 0}), table->viewport()));
    }
}

// Rows chosen by keys and deleted from the bar by keys: once the server deleted them, the focus is
// on the row now in the place of the first one deleted (the last row where the last went), in
// sight and ringed, and the edit mode stays; a list left empty ends the edit mode and leaves the
// focus on the page's first control.
TEST_F(MessagePages, DeletingByKeysLeavesTheFocusOnTheRowInTheFirstPlaceDeleted) {
    struct Case {
        const char* name;
        QList<int> chosen;
        bool all;
        int focusRow;    // -1: the back arrow
        QString message; // what the focused row shows
    };
    const QList<Case> cases = {
        {"one row", {2}, false, 2, QStringLiteral("消息997")},
        {"two rows apart", {4, 2}, false, 2, QStringLiteral("消息997")},
        {"the first row", {0}, false, 0, QStringLiteral("消息999")},
        {"the last row", {9}, false, 8, QStringLiteral("消息992")},
        {"every row", {}, true, -1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageListOnScreen screen(clock.get(), MessageTypeDevice);
        editByKeys(screen);
        KOMessageListsController* list = screen.list;
        KTTableView* table = list->tableView();
        if (c.all) {
            KTTestSupport::pressKey(screen.window, Qt::Key_Tab, Qt::ShiftModifier);
            KTTestSupport::pressKey(screen.window, Qt::Key_Tab, Qt::ShiftModifier);
            ASSERT_EQ(QApplication::focusWidget(), list->chooseView()->chooseBtn());
            KTTestSupport::pressKey(screen.window, Qt::Key_Return);
        } else {
            // Down the rows with Tab (End for the last), Space on each one chosen.
            KTTestSupport::pressKey(screen.window, Qt::Key_Tab);
            for (int row : c.chosen) {
                if (row == 9)
                    KTTestSupport::pressKey(screen.window, Qt::Key_End);
                for (int i = 0; i < 12 && rowOf(table, QApplication::focusWidget()) != row; ++i)
                    KTTestSupport::pressKey(
                        screen.window, Qt::Key_Tab,
                        rowOf(table, QApplication::focusWidget()) < row ? Qt::NoModifier : Qt::ShiftModifier);
                ASSERT_EQ(rowOf(table, QApplication::focusWidget()), row);
                KTTestSupport::pressKey(screen.window, Qt::Key_Space);
            }
            // Home, back through "完成" and the back arrow round to "删除".
            KTTestSupport::pressKey(screen.window, Qt::Key_Home);
            for (int i = 0; i < 3; ++i)
                KTTestSupport::pressKey(screen.window, Qt::Key_Tab, Qt::ShiftModifier);
        }
        ASSERT_EQ(table->indexPathsForSelectedRows().size(), c.all ? 10 : c.chosen.size());
        KTButton* remove = list->chooseView()->commitBtn();
        if (c.all)
            KTTestSupport::pressKey(screen.window, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), remove);
        // The question opens on "取消": Tab to "确定" and press it.
        KTTestSupport::pressKey(screen.window, Qt::Key_Return);
        screen.settle();
        KTTestSupport::pressKey(screen.window, Qt::Key_Tab);
        KTTestSupport::pressKey(screen.window, Qt::Key_Return);
        screen.settle();
        ASSERT_EQ(screen.server.waitingCount(), 1);
        ASSERT_TRUE(screen.server.oldestWaitingParams().contains("messageIds"));
        screen.server.answer(MessageListOnScreen::response(QJsonObject{{"code", 0}, {"msg", "ok"}}));
        screen.settle();
        // A list short of its foot asks on: the server has nothing more.
        screen.serve([](int) { return listReply(QJsonArray(), 0); });
        EXPECT_EQ(table->numberOfSections(), c.all ? 0 : 10 - int(c.chosen.size()));
        if (c.focusRow < 0) {
            EXPECT_TRUE(focusShownOn(screen.window, list->baseNavigationLeftItem()));
            EXPECT_FALSE(table->isEditing());
            continue;
        }
        auto* cell = qobject_cast<KOMessageListsCell*>(table->cellForRow({c.focusRow, 0}));
        ASSERT_TRUE(cell);
        EXPECT_TRUE(focusShownOn(screen.window, cell, table->viewport()));
        EXPECT_EQ(cell->titleLabel()->text(), c.message);
        EXPECT_TRUE(table->isEditing());
        EXPECT_TRUE(table->indexPathsForSelectedRows().isEmpty());
    }
}

// Space on a row in the edit mode chooses it and shows its circle filled, and again lets it go;
// outside the edit mode Return opens the message.
TEST_F(MessagePages, SpaceChoosesARowInTheEditModeAndReturnOpensItOutside) {
    MessageListOnScreen screen(clock.get(), MessageTypeDevice);
    editByKeys(screen);
    KOMessageListsController* list = screen.list;
    KTTableView* table = list->tableView();
    KTNavigationController* nav = list->navigationController();
    ASSERT_TRUE(nav);
    KTTestSupport::pressKey(screen.window, Qt::Key_Tab);
    KTTestSupport::pressKey(screen.window, Qt::Key_Tab);
    KTTableViewCell* cell = table->cellForRow({1, 0});
    ASSERT_TRUE(focusShownOn(screen.window, cell, table->viewport()));
    // Inside the edit circle, clear of its tick.
    const QPoint circle =
        cell->mapTo(screen.window, QPoint(KTTableViewCell::EditingInset / 2, cell->height() / 2 - 7));
    const QColor empty = screen.window->grab().toImage().pixelColor(circle);
    KTTestSupport::pressKey(screen.window, Qt::Key_Space);
    screen.settle();
    EXPECT_EQ(table->indexPathsForSelectedRows(), QList<KTIndexPath>{KTIndexPath(1, 0)});
    EXPECT_TRUE(cell->isSelected());
    EXPECT_TRUE(list->chooseView()->commitBtn()->isEnabled());
    const QColor filled = screen.window->grab().toImage().pixelColor(circle);
    EXPECT_GT(filled.red(), 200) << filled.name().toStdString();
    EXPECT_LT(filled.blue(), 120) << filled.name().toStdString();
    EXPECT_NE(filled, empty);
    EXPECT_TRUE(focusShownOn(screen.window, cell, table->viewport()));
    KTTestSupport::pressKey(screen.window, Qt::Key_Space);
    screen.settle();
    EXPECT_TRUE(table->indexPathsForSelectedRows().isEmpty());
    EXPECT_EQ(screen.window->grab().toImage().pixelColor(circle), empty);
    EXPECT_FALSE(list->chooseView()->commitBtn()->isEnabled());
    EXPECT_EQ(nav->topViewController(), list);

    // Out of the edit mode by "完成"; Return on the row opens its message.
    KTTestSupport::pressKey(screen.window, Qt::Key_Tab, Qt::ShiftModifier);
    KTTestSupport::pressKey(screen.window, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), list->baseNavigationRightItem());
    KTTestSupport::pressKey(screen.window, Qt::Key_Return);
    screen.settle();
    ASSERT_FALSE(table->isEditing());
    KTTestSupport::pressKey(screen.window, Qt::Key_Tab);
    KTTestSupport::pressKey(screen.window, Qt::Key_Tab);
    ASSERT_EQ(rowOf(table, QApplication::focusWidget()), 1);
    KTTestSupport::pressKey(screen.window, Qt::Key_Return);
    screen.settle();
    auto* detail = qobject_cast<KOMessageDetailController*>(nav->topViewController());
    ASSERT_TRUE(detail);
    ASSERT_TRUE(detail->messageModel());
    EXPECT_EQ(detail->messageModel()->messageId, QStringLiteral("999"));
    EXPECT_TRUE(table->indexPathsForSelectedRows().isEmpty());
}

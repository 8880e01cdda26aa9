// The message records, requests and pages that need no server.
#include "KTView.h"
#include "ShellUiFixture.h"

#include "KTButton.h"
#include "KTLabel.h"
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
#include "widgets/KOChooseView.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOView.h"

#include <QFontMetricsF>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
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

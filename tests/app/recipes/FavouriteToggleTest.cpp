// The favourite toggle of a recipe card (on the recipes tab) and of the recipe detail page, against
// a real local HTTPS server whose answers the test scripts: only an answer whose own code is 200
// changes the favourite; the envelope's usual success code 0, any other code and a failed transfer
// leave it as it was and say why.
#include "../shell/ShellScriptedServer.h"

#include "mine/KOMineCoordinator.h"
#include "recipedetail/KOMenuDetailController.h"
#include "recipedetail/KOMenuDetailHeaderView.h"
#include "recipes/KOCollectController.h"
#include "recipes/KOMenuHomeViewController.h"
#include "recipes/KOMenuTabCell.h"
#include "recipes/KOMenuViewModel.h"
#include "session/KOOvenDeviceModel.h"
#include "session/KOServerEnvironment.h"
#include "session/KOUserInfo.h"
#include "shell/NetworkLaunch.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOProgressHUD.h"

#include <KTButton.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTNotificationCenter.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>
#include <TestSupport.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// One server serves the whole suite: SetUpTestSuite creates it and TearDownTestSuite deletes it,
// so it is null outside that span. What a round must not inherit, the recorded calls and the
// handler, is replaced at the start of each round.
ShellScriptedServer* g_favouriteServer = nullptr;
const QString kRecipe = QStringLiteral("10001");
const QString kOven = QStringLiteral("KRV1");
const QString kAddPath = QStringLiteral("/cloudcookbook/insertdevicefavoritelist");
const QString kRemovePath = QStringLiteral("/cloudcookbook/deletedevicefavoritelist");

// One scripted answer to a favourite call and what the user should meet after it.
struct FavouriteAnswer {
    const char* name;
    ShellScriptedServer::Reply reply;
    bool success;
    // Left empty in the success rows. There the card test expects no toast at all, while the
    // detail page test checks its own success tips instead of this field.
    QString toast; // the failure's toast
};

// The rows pair a reply with the toast it should lead to. A reply that carries its own msg is
// expected to show that text; one without a msg, or one whose transfer failed, is expected to show
// the fallback. Code 200 counts both as a number and as text.
QList<FavouriteAnswer> favouriteAnswers() {
    const QString fallback = QStringLiteral("操作失败，请重试!");
    // The HTTP status is fixed at 200 here, so these rows differ only in the body. The rows that
    // need another status or content type build their Reply by hand.
    auto json = [](const char* body) { return ShellScriptedServer::Reply{200, body, "application/json"}; };
    return {
        {"code 200", json(R"({"code":200,"msg":"操作成功"})"), true, {}},
        {"code 200 as text", json(R"({"code":"200","msg":"操作成功"})"), true, {}},
        {"code 0 with a message", json(R"({"code":0,"msg":"请求成功"})"), false, QStringLiteral("请求成功")},
        {"code 0 without a message", json(R"({"code":0})"), false, fallback},
        {"code 500", json(R"({"code":500,"msg":"收藏失败"})"), false, QStringLiteral("收藏失败")},
        {"HTTP 500", ShellScriptedServer::Reply{500, "", "application/json"}, false, fallback},
        // The transfer fails after an HTTP 200: the module reports that status as the code.
        {"HTTP 200 of a content type not read",
         ShellScriptedServer::Reply{200, R"({"code":200})", "application/octet-stream"}, false, fallback},
    };
}

// The list gives the favourite as a JSON boolean, whereas detailData gives it as the text "1" or
// "0". Each test therefore goes through the form its own page reads.
QJsonObject recipeItem(bool favourite) {
    return QJsonObject{
        {"id", kRecipe}, {"name", "蜜汁烤鸡翅"}, {"total_time", 2100}, {"favorite", favourite}};
}

QJsonObject detailData(bool favourite) {
    return QJsonObject{{"id", kRecipe},
                       {"name", "蜜汁烤鸡翅"},
                       {"lang", "zh_CN"},
                       {"cook_time", "1200"},
                       {"favorite", favourite ? "1" : "0"},
                       {"control_steps", QJsonArray()}};
}

// Gives an empty string when there is no HUD, when it has no label or when it is hidden. The waits
// below rely on this: a non-empty result means a toast is showing now, not that one was shown
// earlier.
QString toastText(QWidget* window) {
    KOProgressHUD* hud = KOProgressHUD::HUDForView(window);
    return hud && hud->label() && hud->isVisible() ? hud->label()->text() : QString();
}

class FavouriteToggle : public ::testing::Test {
protected:
    // The server has to be up before the first SetUp, which stores its baseUrl() as the current
    // environment.
    static void SetUpTestSuite() {
        g_favouriteServer = new ShellScriptedServer;
        ASSERT_TRUE(g_favouriteServer->start());
        ASSERT_TRUE(g_favouriteServer->writeLocalEnvironment());
    }
    static void TearDownTestSuite() {
        delete g_favouriteServer;
        g_favouriteServer = nullptr;
    }

    void SetUp() override {
        clock = KTManualScheduler::installNew();
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        // The order matters: clearing the defaults after the next line would wipe the server
        // address again, and the user and the network launch come after both so that they start
        // with that address already stored.
        KTUserDefaults::standard().clear();
        KTUserDefaults::standard().setObject(KOServerEnvironment::CurrentEnvKey,
                                             g_favouriteServer->baseUrl());
        KOUserInfo::restoreShared();
        NetworkLaunch::shareLaunch()->executeCommand();
        KOUserInfo::userInfo()->setToken(QStringLiteral("tok"));
        // This did is the deviceId that expectOneCall looks for in the form. The card test has no
        // other source for it, while the detail page test also passes kOven to its page.
        KOUserInfo::userInfo()->setDeviceModel(
            KOOvenDeviceModel::fromDictionary({{"did", kOven}, {"device_status", 1}}));
        posts = 0;
        lastChange.clear();
        // The handler counts the notifications and keeps the list of the latest one. It captures
        // this, so it must not outlive the fixture; owner is the key by which TearDown removes it.
        KTNotificationCenter::defaultCenter().addObserver(
            KOFavoriteListNotification, &owner, [this](const KTNotification& n) {
                ++posts;
                lastChange = n.userInfo.value("object").toList();
            });
    }
    void TearDown() override {
        KTNotificationCenter::defaultCenter().removeObserver(&owner);
        // The user is shared by the whole process, so the oven and the token set for this test are
        // taken back, or the next test to use it would start signed in with them.
        KOUserInfo::userInfo()->setDeviceModel(nullptr);
        KOUserInfo::userInfo()->setToken(QString());
        KTScheduler::install(nullptr);
    }

    // The recipe list and detail as the favourite state before the tap; the favourite calls get
    // the scripted answer; everything else fails (the device list then changes nothing).
    void script(bool favourite, const ShellScriptedServer::Reply& favouriteReply) {
        // Without this, expectOneCall would also count the calls of earlier rounds and its size
        // check of 1 would fail from the second round in the same direction.
        g_favouriteServer->clearCalls();
        // Captured by value because the handler stays installed after script() returns:
        // favouriteReply is a reference parameter, and the copy keeps the answer alive for calls
        // that arrive later.
        g_favouriteServer->setHandler([=](const ShellScriptedServer::Call& call) {
            if (call.path == QStringLiteral("/v1.0/scene/app/recipes"))
                return ShellScriptedServer::envelope(0, QStringLiteral("ok"),
                                                     QJsonArray{recipeItem(favourite)});
            if (call.path == QStringLiteral("/v1.0/scene/app/recipes/%1/infos").arg(kRecipe))
                return ShellScriptedServer::envelope(0, QStringLiteral("ok"), detailData(favourite));
            // Both directions get the same answer, so a tap that called the wrong path would still
            // look normal on screen. Only expectOneCall tells the two paths apart.
            if (call.path == kAddPath || call.path == kRemovePath)
                return favouriteReply;
            return ShellScriptedServer::Reply{500, "", "application/json"};
        });
    }

    // The favourite call that went out for a tap on a heart showing `favourite`.
    void expectOneCall(bool favourite) {
        // A heart that is on asks for removal, one that is off asks for adding: with favourite
        // true there must be one call to kRemovePath and none to kAddPath. A failed ASSERT here
        // leaves only this helper, and the test goes on with its remaining checks.
        const auto calls = g_favouriteServer->callsTo(favourite ? kRemovePath : kAddPath);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_TRUE(g_favouriteServer->callsTo(favourite ? kAddPath : kRemovePath).isEmpty());
        const QUrlQuery form(QString::fromUtf8(calls[0].rawBody));
        EXPECT_EQ(form.queryItemValue(QStringLiteral("deviceId")), kOven);
        // The two calls name the recipe differently. Removal sends cookIds as the text of a JSON
        // array, ["10001"], whose brackets and quotes may travel percent-encoded, hence the full
        // decoding; adding sends the bare id 10001 as cookId.
        if (favourite)
            EXPECT_EQ(form.queryItemValue(QStringLiteral("cookIds"), QUrl::FullyDecoded),
                      QStringLiteral("[\"10001\"]"));
        else
            EXPECT_EQ(form.queryItemValue(QStringLiteral("cookId")), kRecipe);
    }

    // After a 200: one notification naming the recipe and its new state.
    void expectOneChange(bool favourite) {
        EXPECT_EQ(posts, 1);
        ASSERT_EQ(lastChange.size(), 1);
        const QVariantMap change = lastChange.first().toMap();
        EXPECT_EQ(change.value("cookId").toString(), kRecipe);
        // The notification carries the state after the tap, so a heart that was off, favourite
        // false, must be announced as true.
        EXPECT_EQ(change.value("favorite").toBool(), !favourite);
        EXPECT_EQ(change.value("favId"), QVariant(QString("")));
    }

    std::shared_ptr<KTManualScheduler> clock;
    QObject owner;
    // Set back to 0 just before each tap, because one fixture serves all 14 rounds of a toggle
    // test (7 answers, each for adding and removing). Left alone, the 1 from a success would end
    // the next wait at once.
    int posts = 0;
    QVariantList lastChange;
};

} // namespace

TEST_F(FavouriteToggle, ACardsHeartChangesOnlyOnAnAnswerOfTwoHundred) {
    for (const FavouriteAnswer& a : favouriteAnswers()) {
        for (const bool favourite : {false, true}) {
            SCOPED_TRACE(std::string(a.name) + (favourite ? ", removing" : ", adding"));
            script(favourite, a.reply);
            // A new window for each round also keeps the toasts apart: they are looked up by
            // window, so a tip from the previous round is not taken for this round's answer.
            KTWindow window;
            auto* tab = new KOMenuHomeViewController;
            window.setRootViewController(new KONavigationController(tab));
            window.resize(375, 812);
            window.makeKeyAndVisible();
            // The list comes over the network, so the cell can be fetched only once the table has
            // its section. The script holds a single recipe, which is why row 0 is the right one.
            ASSERT_TRUE(KTTestSupport::waitUntil([&] { return tab->tableView()->numberOfSections() == 1; }));
            auto* card = qobject_cast<KOMenuTabCell*>(tab->tableView()->cellForRow(KTIndexPath(0, 0)));
            ASSERT_TRUE(card);
            // Taken before the tap, so the later check reads the model the card had when its heart
            // was pressed.
            const KOMenuModelPtr recipe = card->model();
            ASSERT_TRUE(recipe);
            ASSERT_EQ(card->heartBtn()->isSelected(), favourite);
            posts = 0;

            card->heartBtn()->click();
            // Either sign ends the wait: on the card a success posts a notification and shows no
            // toast, a failure shows a toast and posts nothing. Waiting for just one of them would
            // time out in half of the outcomes.
            ASSERT_TRUE(KTTestSupport::waitUntil([&] { return posts > 0 || !toastText(&window).isEmpty(); }));
            expectOneCall(favourite);
            if (a.success) {
                EXPECT_EQ(recipe->isFavorite(), !favourite);
                EXPECT_EQ(card->heartBtn()->isSelected(), !favourite);
                expectOneChange(favourite);
                EXPECT_EQ(toastText(&window), QString());
            } else {
                EXPECT_EQ(recipe->isFavorite(), favourite);
                EXPECT_EQ(card->heartBtn()->isSelected(), favourite);
                EXPECT_EQ(posts, 0);
                EXPECT_EQ(toastText(&window), a.toast);
            }
        }
    }
}

TEST_F(FavouriteToggle, TheDetailPagesHeartChangesOnlyOnAnAnswerOfTwoHundred) {
    for (const FavouriteAnswer& a : favouriteAnswers()) {
        for (const bool favourite : {false, true}) {
            SCOPED_TRACE(std::string(a.name) + (favourite ? ", removing" : ", adding"));
            script(favourite, a.reply);
            KTWindow window;
            window.setRootViewController(new KTViewController);
            window.resize(375, 812);
            window.makeKeyAndVisible();
            KOMenuDetailController page;
            page.setCookId(kRecipe);
            page.setDeviceId(kOven);
            // Matches the favourite in the scripted detail, so the heart starts in the same state
            // whether it is drawn from this value or from the loaded data.
            page.setFavorite(favourite);
            page.view()->resize(375, 812);
            // The start button becoming enabled is taken as the sign that the detail has loaded;
            // tapping the heart earlier would test a page still without its data.
            ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page.commitBtn()->isEnabled(); }));
            KTButton* heart = page.headerView()->heartBtn();
            ASSERT_EQ(heart->isSelected(), favourite);
            posts = 0;

            heart->click();
            ASSERT_TRUE(KTTestSupport::waitUntil([&] { return posts > 0 || !toastText(&window).isEmpty(); }));
            expectOneCall(favourite);
            // Unlike the card, this page shows a tip on success as well. It is read as soon as the
            // wait ends, so it must already be up when the notification is seen.
            KOProgressHUD* toast = KOProgressHUD::HUDForView(&window);
            ASSERT_TRUE(toast);
            // With favourite true, a success gives false and the view model should read "0"; a
            // failure keeps true and "1".
            const bool nowFavourite = a.success ? !favourite : favourite;
            EXPECT_EQ(page.viewModel()->isFavorite(),
                      nowFavourite ? QStringLiteral("1") : QStringLiteral("0"));
            // Both hearts (the header's and the strip's) show the state the server holds.
            EXPECT_EQ(heart->isSelected(), nowFavourite);
            EXPECT_EQ(page.heartBtn()->isSelected(), nowFavourite);
            if (a.success) {
                expectOneChange(favourite);
                // Removal: a plain text tip; addition: the success tip with its mark.
                EXPECT_EQ(toast->label()->text(),
                          favourite ? QStringLiteral("已取消收藏") : QStringLiteral("收藏成功"));
                EXPECT_EQ(toast->mode(), favourite ? KOProgressHUD::ModeText : KOProgressHUD::ModeCustomView);
            } else {
                EXPECT_EQ(posts, 0);
                EXPECT_EQ(toast->label()->text(), a.toast);
                EXPECT_EQ(toast->mode(), KOProgressHUD::ModeText);
            }
        }
    }
}

namespace {
const QString kListPath = QStringLiteral("/cloudcookbook/selectdevicefavoritelist");

QJsonObject favouritesOf(const QStringList& ids) {
    QJsonArray list;
    for (const QString& id : ids)
        list.append(QJsonObject{{"id", id}, {"cookId", id}, {"name", "菜" + id}});
    return QJsonObject{{"list", list}, {"totalCount", ids.size()}};
}
} // namespace

// The favourites page takes a favourite out only when the server says it removed it: the
// service's success code, or the 200 its removals answer with when the server wrote it. A
// transfer that fails after an HTTP 200 carries 200 as its code too, and removed nothing.
TEST_F(FavouriteToggle, TheFavouritesPageRemovesOnlyWhatTheServerRemoved) {
    auto json = [](const char* body) { return ShellScriptedServer::Reply{200, body, "application/json"}; };
    const struct {
        const char* name;
        ShellScriptedServer::Reply reply;
        bool removed;
        QString toast; // empty: any failure text
    } cases[] = {
        {"code 0", json(R"({"code":0,"msg":"ok"})"), true, {}},
        {"code 200", json(R"({"code":200,"msg":"取消收藏成功"})"), true, {}},
        {"code 500", json(R"({"code":500,"msg":"删除失败"})"), false, QStringLiteral("删除失败")},
        {"HTTP 200 of a content type not read",
         ShellScriptedServer::Reply{200, R"({"code":200})", "application/octet-stream"},
         false,
         {}},
        {"HTTP 200 without a body", json(""), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_favouriteServer->clearCalls();
        g_favouriteServer->setHandler([&](const ShellScriptedServer::Call& call) {
            // The list answer holds both a and b even after the removal. A result of just b
            // therefore has to come from the page's own list being changed, not from loading it
            // again.
            if (call.path == kListPath)
                return ShellScriptedServer::envelope(0, QStringLiteral("ok"), favouritesOf({"a", "b"}));
            if (call.path == kRemovePath)
                return c.reply;
            return ShellScriptedServer::Reply{500, "", "application/json"};
        });
        // Declared ahead of the window so that it is destroyed after it, since the page in that
        // window has it as its delegate.
        KOMineCoordinator coordinator(nullptr); // takes the removed rows out, as in the app
        KTWindow window;
        auto* page = new KOCollectController;
        page->setDelegate(&coordinator);
        window.setRootViewController(new KONavigationController(page));
        window.resize(375, 812);
        window.makeKeyAndVisible();
        // Reads the view model anew on each call, so the same helper serves the wait for the load
        // and the checks after the removal.
        const auto ids = [&] {
            QStringList list;
            for (const auto& m : page->viewModel()->collectList())
                list << m->recipeId;
            return list;
        };
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return ids().size() == 2; }));
        QStringList announced;
        int announcements = 0;
        QObject listener;
        KTNotificationCenter::defaultCenter().addObserver(
            CollectListEmptyNotification, &listener, [&](const KTNotification& n) {
                ++announcements;
                announced = n.userInfo.value("object").toStringList();
            });

        page->collectListDeleteRequestWithRecipeIds(QStringList{"a"});
        // A removal is announced without a toast and a failure shows a toast without an
        // announcement, so either ends the wait. The toast is looked up on the page's view here,
        // not on the window as in the toggle tests.
        ASSERT_TRUE(KTTestSupport::waitUntil(
            [&] { return announcements > 0 || !toastText(page->view()).isEmpty(); }));
        ASSERT_EQ(g_favouriteServer->callsTo(kRemovePath).size(), 1);
        if (c.removed) {
            EXPECT_EQ(ids(), QStringList{"b"});
            EXPECT_EQ(announced, QStringList{"a"});
            EXPECT_EQ(toastText(page->view()), QString());
        } else {
            // The extra parentheses keep the macro from splitting its arguments at the comma
            // inside the braces; the single-element list above has no comma and needs none.
            EXPECT_EQ(ids(), (QStringList{"a", "b"}));
            EXPECT_EQ(announcements, 0);
            const QString toast = toastText(page->view());
            // Some failure text is required in every failing row, even where the table leaves the
            // wording open; the exact text is compared only where the row gives one, as for code
            // 500.
            EXPECT_FALSE(toast.isEmpty());
            if (!c.toast.isEmpty()) {
                EXPECT_EQ(toast, c.toast);
            }
        }
    }
}

/*
 * Drives the recipe, search, detail, favourites and message pages, and the view models beneath
 * them, against a testbed cloud that is started once for the suite. The fixture signs in and binds
 * an oven in the first case that gets through it; later cases reuse that session and cloud, so
 * what one case leaves in the account is met by the next. Calls answer asynchronously: a case
 * starts one, then waits in KTTestSupport::waitUntil until a callback has filled a local or a page
 * shows the expected rows. Timers and the wall time come from a manual scheduler, installed anew
 * for each case and advanced by hand where a pull-down header has to move.
 */
#include "../shell/ShellTestPresenter.h"
#include "messages/KOMessageListsController.h"
#include "messages/KOMessageListsViewModel.h"
#include "recipedetail/KOMenuDetailViewModel.h"
#include "recipedetail/KOMenuStartFlow.h"
#include "recipes/KOCollectController.h"
#include "recipes/KOMenuHomeViewController.h"
#include "recipes/KOMenuTabCell.h"
#include "recipes/KOMenuViewModel.h"
#include "recipes/KORecipeSearchController.h"
#include "session/KOAccountRequests.h"
#include "session/KODateText.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOServerEnvironment.h"
#include "session/KOSessionNotifications.h"
#include "session/KOUserInfo.h"
#include "shell/NetworkLaunch.h"
#include "widgets/KOBlankView.h"
#include "widgets/KOMenuSearchNavigationBar.h"
#include "widgets/KONavigationController.h"
#include "widgets/KORefreshAutoNormalFooter.h"
#include "widgets/KORefreshNormalHeader.h"
#include "widgets/KOView.h"

#include <KPNetworkModule.h>
#include <KTButton.h>
#include <KTFont.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTNavigationController.h>
#include <KTNotificationCenter.h>
#include <KTPhoneProfile.h>
#include <KTScrollView.h>
#include <KTSecretStore.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>
#include <TestKeyboardWalk.h>
#include <TestSupport.h>
#include <TestbedCloud.h>
#include <TestbedSignIn.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The bind call takes this key, while the list and favourite calls take the did on the next line.
// The recipes tab case checks that the session's oven really has that did.
const QString kOvenKey = QStringLiteral("bk-7f3a9c41e2d84b06");
const QString kOven = QStringLiteral("KRV8A1C2E0001");
// This did is never bound here, so a favourite sent with it has to be refused.
const QString kOtherOven = QStringLiteral("KRV8A1C2E0002");

// The recipe calls of the recipes tab, the search page and the detail page against the testbed
// cloud, signed in with an account that has the first oven bound.
class RecipesTestbed : public ::testing::Test {
protected:
    // The cloud outlives the single case. A favourite that a case adds and does not remove would
    // change the flags and counts the later cases expect.
    static void SetUpTestSuite() {
        ASSERT_TRUE(TestbedCloud::start(QStringLiteral(TESTBED_CLOUD_BIN), {true}));
    }
    static void TearDownTestSuite() { TestbedCloud::stop(); }

    // Runs before each case: the scheduler and presenter are replaced each time, while the sign-in
    // is done once and remembered in a static. The scheduler goes in first, so the requests and
    // pages that follow find it in place.
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        // Starts the manual wall time at the real one. The pull-header case moves it to fixed
        // hours of the day, and this line puts it right again for whichever case runs next.
        clock->setWallNow(QDateTime::currentMSecsSinceEpoch());
        presenter = ShellTestPresenter::install();
        // One account for the suite: the oven binds to its first owner only.
        static bool signedIn = false;
        // With a session at hand the stores must not be cleared, as that would drop what the
        // signed-in account keeps there. Just the search history goes, because the history checks
        // compare the whole list.
        if (signedIn) {
            // What the account kept on the phone for an earlier case: its searches.
            KTUserDefaults::standard().removeObject(KORecipeSearchController::historyKey());
            listOvens();
            return;
        }
        // Both stores are emptied before restoreShared, so the shared user cannot come back from a
        // token that an earlier run left on this machine.
        KTUserDefaults::standard().clear();
        KTSecretStore::remove(KOUserInfo::TokenService, KOUserInfo::TokenAccount);
        KOUserInfo::restoreShared();
        KOSessionNotifications::globalNoti();
        NetworkLaunch::shareLaunch()->executeCommand();
        signInAndBind();
        // An ASSERT inside signInAndBind leaves that method but not SetUp, so the failure has to
        // be asked for here. After a failed sign-in the flag stays false and the next case goes
        // through the whole path again.
        signedIn = !HasFatalFailure();
        listOvens();
    }
    // Runs once the case's body has returned and its local windows are destroyed, so the pages go
    // while the scheduler and presenter are still installed.
    void TearDown() override {
        KOShellPresenter::install(nullptr);
        KTScheduler::install(nullptr);
    }

    // Makes an asynchronous request look like a blocking call: the callback fills the optional and
    // the wait ends as soon as it holds a value. On a timeout the EXPECT fails the case and the
    // caller gets a default response instead of reading an empty optional.
    KPNetworkResponse send(const std::shared_ptr<KPNetworkRequest>& request) {
        std::optional<KPNetworkResponse> result;
        KONetworkBaseRequest::send(request, [&](const KPNetworkResponse& r) { result = r; });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(KPNetworkResponse());
    }

    // The pages read the bound oven from the session, as after a start-up. (A call that meets the
    // cloud's "not your oven" answer clears it, as the app does.)
    void listOvens() {
        bool listed = false;
        // The callback's arguments are ignored; it just ends the wait. What counts is the check
        // below that the session then has a device model.
        KOLoginModViewModel::getDeviceListCallback(false, [&](bool, bool, const QString&) { listed = true; });
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return listed; }));
        ASSERT_TRUE(KOUserInfo::userInfo()->deviceModel());
    }

    // Must run after the network launch in SetUp. It passes the fixture's own send to the sign-in
    // helper, so the helper's requests block in the same way, and then binds the oven to the new
    // session.
    void signInAndBind() {
        const QString phone = QStringLiteral("13900000177");
        KPNetworkResponse answer;
        ASSERT_TRUE(signInWithTestbedCode(
            phone, [this](const std::shared_ptr<KPNetworkRequest>& request) { return send(request); },
            &answer))
            << answer.message().toStdString();
        // Three states in one number: 0 while no answer has come, 1 for bound, -1 for refused. The
        // wait ends on either outcome and ASSERT_EQ tells them apart. An answer with code 20004
        // counts as bound even when s is false.
        int bound = 0;
        KOLoginModViewModel::bindDevice(kOvenKey,
                                        [&](bool s, qint64 code, const QJsonValue&, const QString&) {
                                            bound = s || code == 20004 ? 1 : -1;
                                        });
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return bound != 0; }));
        ASSERT_EQ(bound, 1);
    }

    // Runs one list load of the view model; true when it delivered its value.
    bool loadPage(KOMenuViewModel& vm, qint64 page, const QString& search = QString()) {
        // The request object belongs to the view model and is read when the command runs, so its
        // fields are set before execute. With a page size of 10, a book of 12 recipes takes two
        // loads.
        vm.menuRequest()->setPageNo(page);
        vm.menuRequest()->setPageSize(10);
        vm.menuRequest()->setDid(kOven);
        vm.menuRequest()->setRecipeName(search);
        // Errors are counted too, so that a failed load ends the wait at once and returns false
        // instead of running into the timeout. The recipes themselves are read from
        // dataSourceArray afterwards.
        int values = 0, errors = 0;
        KTDisposeBag bag;
        bag += vm.menuCommand().values().subscribe([&](const QVariant&) { ++values; });
        bag += vm.menuCommand().errors().subscribe([&](const KTError&) { ++errors; });
        EXPECT_TRUE(vm.menuCommand().execute(QVariant()));
        // A second start while the first runs is refused and sends nothing.
        EXPECT_FALSE(vm.menuCommand().execute(QVariant()));
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return values + errors > 0; }));
        return values == 1;
    }

    // Adds or removes one favourite and blocks until the answer is there. Removing takes a list of
    // ids, so the single one is wrapped. Callers judge the outcome by statueCode, where 200 means
    // done.
    KPNetworkResponse favourite(bool add, const QString& cookId, const QString& did) {
        std::optional<KPNetworkResponse> result;
        auto done = [&](const KPNetworkResponse& r) { result = r; };
        if (add)
            KOMenuViewModel::addCollectionWithGoodId(cookId, did, done);
        else
            KOMenuViewModel::deleteCollectionWithGoodsIdList({cookId}, did, done);
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(KPNetworkResponse());
    }

    std::shared_ptr<KTManualScheduler> clock;
    // The cases do not read this; the member holds the installed presenter for as long as the case
    // runs.
    std::shared_ptr<ShellTestPresenter> presenter;
};

} // namespace

// Page 2 is appended to the same array: 10 rows after the first load, 10 + 2 = 12 after the
// second, and that short page is what turns isShowAllPage on.
TEST_F(RecipesTestbed, ListPagesThroughTheRecipeBookAndSearchesByName) {
    KOMenuViewModel vm;
    ASSERT_TRUE(loadPage(vm, 1));
    ASSERT_EQ(vm.dataSourceArray().size(), 10);
    EXPECT_FALSE(vm.isShowAllPage());
    const KOMenuModelPtr first = vm.dataSourceArray().first();
    EXPECT_EQ(first->menuID, QStringLiteral("10001"));
    // True in the plain list and false for the search result further down, so the flag depends on
    // how the recipe was loaded.
    EXPECT_TRUE(first->isMenu);
    EXPECT_TRUE(first->app_pic_url.endsWith(QStringLiteral("/static/recipes/wings.svg")));
    EXPECT_FALSE(first->total_time.isEmpty());
    ASSERT_TRUE(loadPage(vm, 2));
    EXPECT_EQ(vm.dataSourceArray().size(), 12);
    EXPECT_TRUE(vm.isShowAllPage());

    KOMenuViewModel search;
    ASSERT_TRUE(loadPage(search, 1, QStringLiteral("鸡翅")));
    ASSERT_EQ(search.dataSourceArray().size(), 1);
    EXPECT_FALSE(search.dataSourceArray().first()->isMenu);
    EXPECT_TRUE(search.isShowAllPage());
    // The same view model searches again from page 1. That replaces the single hit instead of
    // appending to it, so a keyword without matches leaves an empty list.
    ASSERT_TRUE(loadPage(search, 1, QStringLiteral("不存在的菜")));
    EXPECT_TRUE(search.dataSourceArray().isEmpty());
}

TEST_F(RecipesTestbed, FavouritesAnswerTwoHundredAndShowInTheList) {
    // The book starts at 10001 and 10003 is its third recipe, hence index 2 below. The row before
    // it is checked as well, to show that the flag is set by id and not for the whole page.
    KPNetworkResponse added = favourite(true, QStringLiteral("10003"), kOven);
    EXPECT_EQ(added.statueCode(), 200);
    KOMenuViewModel vm;
    ASSERT_TRUE(loadPage(vm, 1));
    EXPECT_TRUE(vm.dataSourceArray().at(2)->isFavorite());
    EXPECT_FALSE(vm.dataSourceArray().at(1)->isFavorite());

    // Toggling a card's recipe removes it again and tells the other pages.
    int posts = 0;
    // The observer is registered before the toggle, so the post that ends the wait cannot be
    // missed.
    QObject owner;
    KTNotificationCenter::defaultCenter().addObserver(KOFavoriteListNotification, &owner,
                                                      [&](const KTNotification&) { ++posts; });
    const KOMenuModelPtr card = vm.dataSourceArray().at(2);
    // The card is a favourite at this point, so the toggle takes the removing path. Its own flag
    // is checked first, then page 1 is loaded again to see that the cloud agrees.
    KOMenuViewModel::addOrDeleteCollectionWith(card, kOven, nullptr, true);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return posts > 0; }));
    EXPECT_FALSE(card->isFavorite());
    ASSERT_TRUE(loadPage(vm, 1));
    EXPECT_FALSE(vm.dataSourceArray().at(2)->isFavorite());

    // Another account's oven is not ours to change.
    EXPECT_NE(favourite(true, QStringLiteral("10003"), kOtherOven).statueCode(), 200);
    // Here the oven is the account's own and the recipe id is the wrong part. The did is passed
    // explicitly, so it does not matter that the refusal above may have cleared the session's
    // oven.
    EXPECT_NE(favourite(true, QStringLiteral("99999"), kOven).statueCode(), 200);
}

// Follows one recipe from the detail answer, through the choice of a weight, to the control
// document for the oven, then checks how an unknown id is reported.
TEST_F(RecipesTestbed, DetailLoadsAndItsStartCommandMatchesTheGoldenDocument) {
    KOMenuDetailViewModel vm;
    // The raw answer is kept beside the parsed view model because KOMenuStartFlow::decide needs
    // both the document and the resolved programme.
    std::optional<QJsonObject> answer;
    std::optional<KTError> error;
    KTDisposeBag bag;
    bag += vm.recipepackageCommand().values().subscribe([&](const QJsonObject& v) { answer = v; });
    bag += vm.recipepackageCommand().errors().subscribe([&](const KTError& e) { error = e; });
    ASSERT_TRUE(
        vm.recipepackageCommand().execute(QVariantMap{{QStringLiteral("id"), QStringLiteral("10001")}}));
    // Either outcome ends the wait, so an error shows up at the next assertion without a timeout.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return answer || error; }));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(vm.name, QStringLiteral("蜜汁烤鸡翅"));
    // On the detail page the flag is a string, unlike the bool of the list's models. It has to be
    // \"0\" here, which holds as long as no other case leaves 10001 as a favourite.
    EXPECT_EQ(vm.isFavorite(), QStringLiteral("0"));
    ASSERT_GE(vm.sections().size(), 5);
    EXPECT_EQ(vm.sections()[0].items.first().settings, (QStringList{"300", "500", "800"}));
    // Picks option 1 of the first item in the first section. Of the settings 300, 500 and 800 that
    // is 500, the weight the golden document was made for; another index would give a different
    // control document.
    vm.pickerSettingItem(0, 0, 1);
    const KOMenuProgrammeChoice programme = vm.resolveProgramme();
    ASSERT_TRUE(programme.opts.has_value());
    // The oven state is filled in by hand, so the decision does not hang on a live device. With
    // these values decide must agree to send, which is asserted before its document is compared.
    KOMenuOvenState oven;
    oven.device_status_value = 1;
    oven.loadedFoodValue = 1;
    const KOMenuStartDecision d = KOMenuStartFlow::decide(oven, 2, *answer, programme);
    ASSERT_TRUE(d.send);
    QFile golden(QStringLiteral(RECIPES_GOLDEN_DIR "/recipe_start_cloud_10001_500g.json"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Comparing parsed objects ignores key order and white space in the file, yet a missing, extra
    // or changed value still fails.
    EXPECT_EQ(QJsonDocument::fromJson(golden.readAll()).object(), d.control);

    // A second view model keeps the failure apart from the recipe loaded above. The cloud's
    // message for the user arrives in the error's domain.
    KOMenuDetailViewModel missing;
    std::optional<KTError> missingError;
    bag += missing.recipepackageCommand().errors().subscribe([&](const KTError& e) { missingError = e; });
    missing.recipepackageCommand().execute(QVariantMap{{QStringLiteral("id"), QStringLiteral("nope")}});
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return missingError.has_value(); }));
    EXPECT_EQ(missingError->domain, QStringLiteral("菜谱不存在"));
}

// Checks the session first: the tab takes its oven from there, and without one the wait for rows
// would merely time out with no hint of the cause.
TEST_F(RecipesTestbed, RecipesTabPagesThroughTheBookAndFollowsFavouriteChanges) {
    ASSERT_TRUE(KOUserInfo::userInfo()->deviceModel()) << "no oven in the session";
    ASSERT_EQ(KOUserInfo::userInfo()->deviceModel()->did(), kOven);
    auto* tab = new KOMenuHomeViewController;
    KTWindow window;
    window.setRootViewController(new KONavigationController(tab));
    window.resize(375, 812);
    window.show();
    // Each recipe is a section of its own in this table, so the number of sections is the number
    // of recipes loaded.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return tab->tableView()->numberOfSections() == 10; }));
    EXPECT_EQ(tab->deviceId(), kOven);
    EXPECT_NE(tab->footer()->refreshState(), KORefreshAutoNormalFooter::RefreshStateNoMoreData);
    tab->loadMore();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return tab->tableView()->numberOfSections() == 12; }));
    EXPECT_EQ(tab->page(), 2);
    // The footer reaches this state only after page 2 brought the last two recipes; after page 1
    // it was still expected to offer more.
    EXPECT_EQ(tab->footer()->refreshState(), KORefreshAutoNormalFooter::RefreshStateNoMoreData);

    // A favourite changed elsewhere reaches the card's recipe without a reload.
    const KOMenuModelPtr wings = tab->viewModel()->dataSourceArray().first();
    KOMenuViewModel::postFavoriteChange(wings->menuID, true);
    EXPECT_TRUE(wings->isFavorite());
    // With ids under \"object\" the notification clears the flag of those recipes and leaves the
    // rows alone.
    KTNotificationCenter::defaultCenter().post(CollectListEmptyNotification, nullptr,
                                               {{QStringLiteral("object"), QStringList{wings->menuID}}});
    EXPECT_FALSE(wings->isFavorite());
    // Everything removed: the tab starts again from page 1.
    KTNotificationCenter::defaultCenter().post(CollectListEmptyNotification);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return tab->tableView()->numberOfSections() == 10; }));
    EXPECT_EQ(tab->page(), 1);

    // The search field opens the search page instead of taking the keyboard.
    tab->textFieldBeginEditingCallBack();
    auto* search = qobject_cast<KORecipeSearchController*>(tab->navigationController()->topViewController());
    ASSERT_TRUE(search);
    search->view();
    search->queryAssociativeKeywordsWithKeyword(QStringLiteral("蛋挞"));
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return search->viewModel()->dataSourceArray().size() == 1; }));
    search->queryAssociativeKeywordsWithKeyword(QStringLiteral("牛排"));
    // Waiting for a size of 1 would not do here, as the first keyword also left one recipe. The
    // name tells that the second answer has replaced it.
    ASSERT_TRUE(KTTestSupport::waitUntil(
        [&] { return search->viewModel()->dataSourceArray().value(0)->name == QStringLiteral("香煎牛排"); }));
    search->queryAssociativeKeywordsWithKeyword(QStringLiteral("蛋挞"));
    // Three searches leave two entries: the repeated keyword moves to the front instead of being
    // stored twice. The list is checked right after the call, so the history does not wait for the
    // cloud's answer.
    EXPECT_EQ(search->historySearchs(), (QStringList{QStringLiteral("蛋挞"), QStringLiteral("牛排")}));
    EXPECT_EQ(KTUserDefaults::standard().array(KORecipeSearchController::historyKey()).size(), 2);
    // The storage key ends with the member id, which keeps the searches of different accounts on
    // one phone apart.
    EXPECT_TRUE(KORecipeSearchController::historyKey().endsWith(KOUserInfo::userInfo()->member_id()));
}

// The book reads in the app's language: the cloud answers each request in the language it names,
// and the tab's cards and a recipe's page show what came. The card's cooking time is the page's.
TEST_F(RecipesTestbed, TheRecipesTabAndARecipePageShowTheBookInTheAppsLanguage) {
    // The expected texts for recipe 10001 in one language: its name on both the card and the page,
    // and one ingredient from the page.
    struct Case {
        QString language, name, ingredient;
    };
    const Case cases[] = {
        {"zh_CN", QStringLiteral("蜜汁烤鸡翅"), QStringLiteral("鸡翅中")},
        {"zh_TW", QStringLiteral("蜜汁烤雞翅"), QStringLiteral("雞翅中")},
        {"en_US", QStringLiteral("Honey Glazed Chicken Wings"), QStringLiteral("Chicken wing flats")},
        {"es_US", QStringLiteral("Alitas de pollo glaseadas con miel"), QStringLiteral("Alitas de pollo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        // The language is set and reloaded before the tab is created, because the tab's first
        // request and its labels both depend on it.
        KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), c.language);
        KTLocalization::reload();
        auto* tab = new KOMenuHomeViewController;
        KTWindow window;
        window.setRootViewController(new KONavigationController(tab));
        window.resize(375, 812);
        window.show();
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return tab->tableView()->numberOfSections() == 10; }));
        auto* card = qobject_cast<KOMenuTabCell*>(tab->tableView()->cellForRow({0, 0}));
        ASSERT_TRUE(card);
        EXPECT_EQ(card->headTLabel()->text(), c.name);

        KOMenuDetailViewModel vm;
        std::optional<QJsonObject> answer;
        KTDisposeBag bag;
        bag += vm.recipepackageCommand().values().subscribe([&](const QJsonObject& v) { answer = v; });
        ASSERT_TRUE(
            vm.recipepackageCommand().execute(QVariantMap{{QStringLiteral("id"), QStringLiteral("10001")}}));
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(vm.name, c.name);
        // Ingredients are gathered by cell type over all sections, so the check does not depend on
        // where the page places them.
        QStringList ingredients;
        for (const KOMenuDetailSectionViewModel& section : vm.sections())
            for (const KOMenuDetailItemViewModel& item : section.items)
                if (item.cellType == MenuDetailCellTypeIngredient)
                    ingredients << item.note;
        EXPECT_TRUE(ingredients.contains(c.ingredient)) << ingredients.join('|').toStdString();
        // One time for the recipe on the card and on its page before a pick.
        EXPECT_EQ(card->subTLabel()->text(), KOLocalized(QStringLiteral("烹饪时长：")) +
                                                 KODateText::showTimeFromSecond(vm.cookTime.toLongLong()));
    }
    // The defaults are cleared only on the way to the first sign-in, so a language left here would
    // reach the following cases, which expect Chinese names.
    KTUserDefaults::standard().removeObject(QStringLiteral("KOLanguage"));
    KTLocalization::reload();
}

TEST_F(RecipesTestbed, SearchPageEndsItsPullsLetsTheNewestKeywordWinAndCentresItsEmptyNote) {
    KTWindow window;
    // The search page is pushed onto a plain root controller, so it stands in a navigation stack
    // without the recipes tab behind it.
    auto* nav = new KONavigationController(new KTViewController);
    window.setRootViewController(nav);
    window.resize(375, 812);
    window.show();
    auto* search = new KORecipeSearchController;
    nav->pushViewController(search, false);
    search->view()->resize(375, 812);
    // Only its own closing animation takes the page away.
    EXPECT_FALSE(search->isBackSwipeEnabled());
    QLabel* footerLabel = search->refreshFooter()->stateLabel();
    // Qt may put off applying style to a widget until it is first shown. Polishing it now makes
    // the font and colour read below the final ones.
    footerLabel->ensurePolished();
    EXPECT_EQ(footerLabel->font().pointSizeF(), KTFont::regular(12).pointSizeF());
    EXPECT_EQ(footerLabel->palette().color(QPalette::WindowText), QColor(136, 136, 136));
    // Tells whether the list command is running. Asked right after a pull it shows that a load has
    // begun; used in a wait it shows that the load is over.
    const auto idle = [&] { return !search->viewModel()->menuCommand().executing().value(); };
    const auto firstName = [&] {
        const auto& list = search->viewModel()->dataSourceArray();
        return list.isEmpty() ? QString() : list.first()->name;
    };

    // A second keyword while the first one loads: the second one's recipes are what shows.
    search->queryAssociativeKeywordsWithKeyword(QStringLiteral("蛋挞"));
    search->searchBar()->textField()->setText(QStringLiteral("牛排"));
    search->queryAssociativeKeywordsWithKeyword(QStringLiteral("牛排"));
    ASSERT_TRUE(KTTestSupport::waitUntil(idle));
    EXPECT_EQ(firstName(), QStringLiteral("香煎牛排"));
    EXPECT_EQ(search->searchKey(), QStringLiteral("牛排"));

    // Pulling loads page 1 again and ends; the next pull does the same.
    for (int pull = 0; pull < 2; ++pull) {
        search->refreshHeader()->beginRefreshing();
        clock->advance(500); // the header settles in sight, then asks
        EXPECT_FALSE(idle()) << pull;
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !search->refreshHeader()->isRefreshing(); }))
            << pull;
        EXPECT_EQ(firstName(), QStringLiteral("香煎牛排")) << pull;
    }

    // Nothing found: the note stands 15 from the sides, raised to the middle below the bar.
    search->queryAssociativeKeywordsWithKeyword(QStringLiteral("没有这道菜"));
    ASSERT_TRUE(KTTestSupport::waitUntil(idle));
    ASSERT_TRUE(search->viewModel()->dataSourceArray().isEmpty());
    auto* blank =
        qobject_cast<KOBlankView*>(KOView::viewWithTag(search->resultsTable(), KOView::kBlankViewTag));
    ASSERT_TRUE(blank);
    EXPECT_FALSE(blank->isHidden());
    QLabel* note = blank->titleLabel();
    EXPECT_EQ(note->text(), QStringLiteral("没有找到相关菜谱~"));
    EXPECT_EQ(note->x(), 15);
    // 15 on the left and 15 on the right make the 30: a blank view 375 wide has a note of 345.
    EXPECT_EQ(note->width(), blank->width() - 30);
    // Half of what covers the top: 63 plus the phone's status bar height. With a status bar of 44,
    // for example, the note's centre would sit (63 + 44) / 2 = 53.5 above the blank view's own.
    const double lift = (63 + KTPhoneProfile::current().statusBarHeight) / 2.0;
    // Widget positions are whole pixels while the expected centre may fall on a half, hence the
    // tolerance of 1.
    EXPECT_NEAR(note->y() + note->height() / 2.0, blank->height() / 2.0 - lift, 1.0);
    EXPECT_TRUE(search->refreshFooter()->isHidden());
}

// Names of more than one word are searched as typed: the words keep the space between them,
// and only the spaces around them or doubled between them are dropped.
TEST_F(RecipesTestbed, SearchPageFindsANameOfSeveralWordsTypedWithItsSpaces) {
    // The keywords below are words of the Spanish recipe name, so the cloud has to be asked in
    // that language.
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("es_US"));
    KTLocalization::reload();
    KTWindow window;
    auto* nav = new KONavigationController(new KTViewController);
    window.setRootViewController(nav);
    window.resize(375, 812);
    window.show();
    // Qt gives the keyboard focus to a field only in the active window, and the cases below set
    // the focus and press Return.
    window.activateWindow();
    auto* search = new KORecipeSearchController;
    nav->pushViewController(search, false);
    search->view()->resize(375, 812);
    QLineEdit* field = search->searchBar()->textField();
    const auto idle = [&] { return !search->viewModel()->menuCommand().executing().value(); };

    struct Case {
        QString typed, keyword;
        QStringList ids;
    };
    // The first four reach the same recipe in different ways: by whole words, by a piece that runs
    // across the gap between two words in the other letter case, with surplus spaces, and without
    // the accent. The last one lacks the space and must find nothing, so spaces do count in the
    // match.
    const Case cases[] = {
        {QStringLiteral("al horno"), QStringLiteral("al horno"), {QStringLiteral("10010")}},
        {QStringLiteral("MON AL"), QStringLiteral("MON AL"), {QStringLiteral("10010")}},
        {QStringLiteral("  Salmón  al horno "), QStringLiteral("Salmón al horno"), {QStringLiteral("10010")}},
        {QStringLiteral("salmon"), QStringLiteral("salmon"), {QStringLiteral("10010")}},
        {QStringLiteral("alhorno"), QStringLiteral("alhorno"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The field still holds the previous keyword, and insert adds at the cursor, so it is
        // emptied first.
        field->clear();
        field->setFocus();
        field->insert(c.typed); // as typed or pasted (key clicks carry ASCII only)
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(KTTestSupport::waitUntil(idle));
        EXPECT_EQ(search->searchKey(), c.keyword);
        // The newest search stands first and is stored in its tidied form: \"  Salmón  al horno \"
        // is kept as \"Salmón al horno\".
        EXPECT_EQ(search->historySearchs().value(0), c.keyword);
        QStringList ids;
        for (const KOMenuModelPtr& m : search->viewModel()->dataSourceArray())
            ids << m->menuID;
        EXPECT_EQ(ids, c.ids);
    }
    KTUserDefaults::standard().removeObject(QStringLiteral("KOLanguage"));
    KTLocalization::reload();
}

namespace {
// What the personal centre's coordinator does for the favourites page: drop the removed rows.
class RemovingDelegate : public KOCollectControllerDelegate {
public:
    // Only remembers the tapped recipe, so the case can tell that the tap reached the delegate.
    void didSelecteCollectIndexPath(const KTIndexPath&, const KOCollectModelPtr& m) override { opened = m; }
    // The source list comes by reference and is changed in place; the table is reloaded after the
    // last removal, so that it counts its rows from the shortened list.
    void deleteCollect(KTTableView* table, QList<KOCollectModelPtr>& source,
                       const QList<KTIndexPath>& rows) override {
        QList<KTIndexPath> sorted = rows;
        // Highest section first, because each removal shifts what comes after it. For sections 0
        // and 2 of three recipes, taking 2 and then 0 leaves the middle one; the other way round,
        // 2 would no longer exist after the first removal.
        std::sort(sorted.begin(), sorted.end(), [](auto a, auto b) { return a.section > b.section; });
        for (const KTIndexPath& p : sorted)
            if (p.section < source.size())
                source.removeAt(p.section);
        table->reloadData();
    }
    // Null until a row has been tapped.
    KOCollectModelPtr opened;
};
} // namespace

// Counts on an account without favourites, as exactly three are expected after the three added
// here. It removes them all again at the end.
TEST_F(RecipesTestbed, FavouritesPageListsRemovesOneAndThenAll) {
    for (const char* id : {"10004", "10005", "10006"})
        ASSERT_EQ(favourite(true, QString::fromLatin1(id), kOven).statueCode(), 200);
    auto* page = new KOCollectController;
    // Declared before the window, and so destroyed after it: the page was given a bare pointer to
    // this delegate.
    RemovingDelegate delegate;
    page->setDelegate(&delegate);
    KTWindow window;
    window.setRootViewController(new KONavigationController(page));
    window.resize(375, 812);
    window.show();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->viewModel()->collectList().size() == 3; }));
    EXPECT_EQ(page->viewModel()->totalCount(), 3);
    // The edit button is waited for separately, as the list may be filled before the button shows.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->editButton()->isVisible(); }));
    page->tableView()->tapRow(KTIndexPath(0, 0));
    ASSERT_TRUE(delegate.opened);

    QStringList announced;
    int posts = 0;
    QObject owner;
    KTNotificationCenter::defaultCenter().addObserver(
        CollectListEmptyNotification, &owner, [&](const KTNotification& n) {
            ++posts;
            announced = n.userInfo.value("object").toStringList();
        });
    // The id is read before the delete, since the model leaves the list with it.
    const QString first = page->viewModel()->collectList().first()->recipeId;
    page->commitDelete(page->tableView(), KTIndexPath(0, 0)); // a swipe: no question asked
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return posts == 1; }));
    EXPECT_EQ(announced, QStringList{first});
    EXPECT_EQ(page->viewModel()->collectList().size(), 2);

    page->toggleEditing(true);
    page->toggleTableViewCellAllSelected(true);
    // No index paths are given, so the request goes by the selection made just above, which is
    // everything.
    page->collectListDeleteRequestWithIndexPaths(std::nullopt);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return posts == 2; }));
    // The notification for a full removal carries no ids, and a missing value reads as an empty
    // list. This is the form on which the recipes tab starts again from page 1.
    EXPECT_TRUE(announced.isEmpty());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !page->editButton()->isVisible(); }));
    EXPECT_FALSE(page->tableView()->isEditing());
    // Asks the cloud for the list once more, so that the total of 0 does not rest on the page's
    // own bookkeeping alone.
    page->collectListRequestWithFirstLoad(true);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return page->viewModel()->totalCount() == 0; }));
}

// Each list's pull-down header tells when that list was last brought up to date, whatever the
// other lists have done since: the device reminders pulled at 06:58 say nothing of the recipes.
TEST_F(RecipesTestbed, EachListsPullHeaderTellsTheTimeOfItsOwnLastRefresh) {
    // The expected texts contain the word for today, so the hours set below are placed on the
    // current date.
    const QDate today = QDate::currentDate();
    KTWindow window;
    window.resize(375, 812);
    window.show();
    // Moves the manual clock in frames of 16 ms and lets Qt handle its events after each one, so
    // that animations pass through their steps. The time is rounded up to whole frames:
    // settle(500) makes 32 steps, 512 ms.
    const auto settle = [&](int ms) {
        for (int t = 0; t < ms; t += 16) {
            clock->advance(16);
            QApplication::processEvents();
        }
    };
    // A finger pulls the list down from its middle until the header offers to refresh, and lets
    // go there; what the header's last-update line said meanwhile comes back.
    const auto pullDown = [&](KTScrollView* list, KORefreshStateHeader* header) {
        const QPoint from = list->mapTo(&window, list->rect().center());
        // Events are sent straight to the innermost widget at that point, as a real touch would
        // find it. The check below makes sure that it lies inside the list and that nothing covers
        // it.
        QWidget* under = window.childAt(from);
        EXPECT_TRUE(under && (under == list || list->isAncestorOf(under)))
            << KTTestSupport::describe(under).toStdString();
        if (!under)
            return QString();
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            const QPoint local = under->mapFrom(&window, at);
            QMouseEvent e(type, QPointF(local), under->mapToGlobal(QPointF(local)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
            QApplication::sendEvent(under, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Ten moves of 30 pixels, 16 ms apart, bring the finger 300 pixels down; the release
        // happens at the same spot. Small steps make it a drag that the scroller can follow.
        for (int i = 1; i <= 10; ++i) {
            clock->advance(16);
            send(QEvent::MouseMove, from + QPoint(0, 30 * i), Qt::LeftButton);
            QApplication::processEvents();
        }
        // The list follows the finger on the scroller's own timer.
        EXPECT_TRUE(KTTestSupport::waitUntil(
            [&] { return header->state() == KORefreshStateHeader::RefreshStatePulling; }));
        EXPECT_TRUE(header->lastUpdatedTimeLabel()->isVisible());
        // Read before the finger lifts, because the refresh that follows the release records a new
        // time and would change the text.
        const QString shown = header->lastUpdatedTimeLabel()->text();
        // For a release Qt reports the buttons still held afterwards, hence none.
        send(QEvent::MouseButtonRelease, from + QPoint(0, 300), Qt::NoButton);
        settle(KORefreshStateHeader::FastAnimationMs + 50);
        // The header must be done before the next page is opened; a refresh cut short might not
        // have its time recorded.
        EXPECT_TRUE(KTTestSupport::waitUntil(*clock, [&] { return !header->isRefreshing(); }));
        settle(KORefreshStateHeader::SlowAnimationMs + 100);
        return shown;
    };
    const auto at = [&](int hour, int minute) {
        clock->setWallNow(QDateTime(today, QTime(hour, minute)).toMSecsSinceEpoch());
    };
    const auto openMessages = [&](uint kind) {
        auto* list = new KOMessageListsController;
        list->setMessageType(kind);
        window.setRootViewController(new KONavigationController(list));
        KOMessageListsViewModel* vm = list->viewModel();
        // Waits for the page's first load to finish as well as for the list to be there, so that
        // the pull starts a load of its own and does not run into one under way.
        EXPECT_TRUE(KTTestSupport::waitUntil(*clock, [vm] {
            QCoreApplication::sendPostedEvents();
            return vm->hasMessageList() && !vm->messageListCommand().executing().value();
        }));
        settle(500);
        return list;
    };
    const QString never = QStringLiteral("上次更新：暂无记录");

    // The device reminders, pulled at 06:58.
    at(6, 58);
    KOMessageListsController* reminders = openMessages(MessageTypeDevice);
    // The page has just loaded its list by being opened, and still the header says never: an
    // opening does not count as a refresh, a pull does.
    EXPECT_EQ(pullDown(reminders->tableView(), reminders->refreshHeader()), never);

    // The recipes at 09:05: never pulled before.
    at(9, 5);
    auto* recipes = new KOMenuHomeViewController;
    window.setRootViewController(new KONavigationController(recipes));
    ASSERT_TRUE(
        KTTestSupport::waitUntil(*clock, [&] { return recipes->tableView()->numberOfSections() == 10; }));
    settle(500);
    // The reminders were pulled a little over two hours earlier. A time shared between the lists
    // would show up here as 06:58.
    EXPECT_EQ(pullDown(recipes->tableView(), recipes->header()), never);

    // At 09:20 the reminders still say 06:58, the notices never, and the recipes 09:05.
    at(9, 20);
    // A new page object shows the earlier time, so the time is kept outside the page that was
    // pulled.
    reminders = openMessages(MessageTypeDevice);
    EXPECT_EQ(pullDown(reminders->tableView(), reminders->refreshHeader()),
              QStringLiteral("上次更新：今天 06:58"));
    // Notices and reminders share one controller class and differ in message type, so this tells
    // whether the time is kept by type and not by class.
    KOMessageListsController* notices = openMessages(MessageTypeSystem);
    EXPECT_EQ(pullDown(notices->tableView(), notices->refreshHeader()), never);
    recipes = new KOMenuHomeViewController;
    window.setRootViewController(new KONavigationController(recipes));
    ASSERT_TRUE(
        KTTestSupport::waitUntil(*clock, [&] { return recipes->tableView()->numberOfSections() == 10; }));
    settle(500);
    // The two pulls at 09:20 must not have touched the recipes' time, which is still that of their
    // own pull at 09:05.
    EXPECT_EQ(pullDown(recipes->tableView(), recipes->header()), QStringLiteral("上次更新：今天 09:05"));
}

// The hidden environment page: marking, saving the same choice, and switching servers.
#include "ShellUiFixture.h"

#include "session/KOServerEnvironment.h"
#include "shell/KOChangeEnvViewController.h"
#include "widgets/KOHiddenEntrance.h"
#include "widgets/KOPageFactory.h"

#include <KPNetworkConfigure.h>
#include <KTNavigationController.h>
#include <KTPropertyList.h>
#include <KTTabBarController.h>

#include <QFile>
#include <QLabel>

// Drives the server-choosing page through its table and buttons, then checks what a save leaves
// behind in the stored defaults, the login state, the network configuration and the page stack.
// Most tests begin with open(), which lists a second server in a local file, signs in, launches
// the app and pushes the page; the last one reaches the page by tapping on the login page instead.
// Rows are found by server address through rowOf(), and the choice is read back from the cells
// through markedValues(). Page changes run on the fixture's clock, so tests advance it before
// looking at the stack.
class ShellEnvPage : public ShellUiTest {
protected:
    // The file written by open() lies outside the fixture's objects, so it is removed here, or the
    // second server would still be listed for the next test. Where open() was not called there may
    // be nothing to remove, and the failed removal is ignored.
    void TearDown() override {
        QFile::remove(KOServerEnvironment::localEnvironmentsFile());
        ShellUiTest::TearDown();
    }

    // The page opened from the personal tab of a signed-in user, with a second server of this
    // machine's listed to switch to.
    KOChangeEnvViewController* open() {
        // Written before the page is created, so that the second server is there when the page
        // builds its list.
        QFile local(KOServerEnvironment::localEnvironmentsFile());
        EXPECT_TRUE(local.open(QIODevice::WriteOnly) &&
                    local.write(KTPropertyList::toXml(QVariantList{
                        QVariantMap{{"name", "Second"},
                                    {"value", secondServer()},
                                    {"type", "second"},
                                    {"certificate", KTTestSupport::refusingServerCertificate()}}})) > 0);
        // Writes are buffered: closing puts the whole list on disk before anything reads it.
        local.close();
        signIn();
        launch();
        auto* tabs = qobject_cast<KTTabBarController*>(root());
        tabs->setSelectedIndex(3);
        nav = qobject_cast<KTNavigationController*>(tabs->selectedViewController());
        auto* page =
            qobject_cast<KOChangeEnvViewController*>(KOPageFactory::create("KOChangeEnvViewController"));
        nav->pushViewController(page, false);
        page->view()->resize(375, 812);
        return page;
    }
    // The mark is read from the label's style, so a row counts only while its cell is visible; a
    // marked row scrolled out of view is missing from the result.
    QStringList markedValues(KOChangeEnvViewController* page) {
        QStringList marked;
        for (KTTableViewCell* c : page->tableView()->visibleCells()) {
            auto* cell = static_cast<KOEnvTabelViewCell*>(c);
            if (cell->envValueLabel()->styleSheet().contains(QLatin1String("red")))
                marked.append(cell->envValueLabel()->text());
        }
        return marked;
    }
    // The first row with this address, or -1 when none has it.
    int rowOf(KOChangeEnvViewController* page, const QString& value) {
        const QVariantList list = page->dataSource();
        for (int i = 0; i < list.size(); ++i)
            if (list[i].toMap().value(QStringLiteral("value")).toString() == value)
                return i;
        return -1;
    }
    // Refuses as the suite's server does, at another address.
    static QString secondServer() {
        // Puts the extra part before the last slash, so "host/" becomes "host/second/": a
        // different address on the same server.
        QString address = KTTestSupport::refusingServer();
        return address.insert(address.lastIndexOf(QLatin1Char('/')), QStringLiteral("/second"));
    }
    // The personal tab's stack, null until open() has run.
    KTNavigationController* nav = nullptr;
};

// Nothing stored: the deployment's server, the suite's own here, is the one in use.
TEST_F(ShellEnvPage, TheDefaultServerIsMarkedWhenNothingIsStored) {
    KOChangeEnvViewController* page = open();
    ASSERT_GE(page->dataSource().size(), 5);
    EXPECT_EQ(page->currEnvValue(), KTTestSupport::refusingServer());
    // Comparing the whole list also proves that no other row is marked.
    EXPECT_EQ(markedValues(page), QStringList{KTTestSupport::refusingServer()});
    EXPECT_EQ(page->baseNavigationRightItem()->currentTitle(), KOLocalized(QStringLiteral("保存")));
}

// The stored language is the witness: switching servers removes it, so finding it afterwards shows
// that nothing was wiped.
TEST_F(ShellEnvPage, ChoosingAnotherRowThenTheStoredOneAndSavingWipesNothing) {
    KOChangeEnvViewController* page = open();
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("en_US"));
    const QString other = page->dataSource()[2].toMap().value(QStringLiteral("value")).toString();
    page->tableView()->tapRow({0, 2});
    EXPECT_EQ(markedValues(page), QStringList{other});
    page->tableView()->tapRow({0, rowOf(page, KTTestSupport::refusingServer())});
    page->clickRightBtn();
    // Lets the page's closing finish; one controller left means it was popped.
    clock->advance(800);
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_EQ(KTUserDefaults::standard().string(QStringLiteral("KOLanguage")), QStringLiteral("en_US"));
    EXPECT_TRUE(KOUserInfo::isLogin());
}

TEST_F(ShellEnvPage, SavingAnotherServerForgetsEverythingAndShowsTheLoginPage) {
    KOChangeEnvViewController* page = open();
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("en_US"));
    // Copied before saving, because the save replaces the root controller and the page is not
    // touched after that.
    const QVariantMap row = page->dataSource()[rowOf(page, secondServer())].toMap();
    page->tableView()->tapRow({0, rowOf(page, secondServer())});
    page->clickRightBtn();

    EXPECT_FALSE(KOUserInfo::isLogin());
    EXPECT_FALSE(KTUserDefaults::standard().contains(QStringLiteral("KOLanguage")));
    EXPECT_EQ(KTLocalization::currentLanguage(), QStringLiteral("zh_CN"));
    EXPECT_EQ(KTUserDefaults::standard().string(KOServerEnvironment::CurrentEnvKey),
              row.value("value").toString());
    EXPECT_EQ(KTUserDefaults::standard().string(KOServerEnvironment::TypeKey), row.value("type").toString());
    // The running network configuration must follow too, not just the stored choice.
    EXPECT_EQ(KPNetworkConfigure::shareInstance()->generalServer(), row.value("value").toString());
    auto* loginNav = qobject_cast<KTNavigationController*>(root());
    ASSERT_TRUE(loginNav);
    EXPECT_EQ(KOPageFactory::classNameOf(loginNav->rootViewController()),
              QStringLiteral("KOInputPhoneNumVC"));
}

TEST_F(ShellEnvPage, DebugToolsSwitchTurnsTheAidsAndTheRequestDumpsOnAndOff) {
    KOChangeEnvViewController* page = open();
    ASSERT_TRUE(page->debugToolsSwitch()->isEnabled());
    EXPECT_FALSE(KODebugTools::isEnabled()) << "off until somebody switches them on, in any build";
    EXPECT_FALSE(KPNetworkConfigure::shareInstance()->enableDebug());
    page->debugToolsSwitch()->setChecked(true);
    EXPECT_TRUE(KODebugTools::isEnabled());
    EXPECT_TRUE(KPNetworkConfigure::shareInstance()->enableDebug());
    page->debugToolsSwitch()->setChecked(false);
    EXPECT_FALSE(KODebugTools::isEnabled());
    EXPECT_FALSE(KPNetworkConfigure::shareInstance()->enableDebug());
}

// Nobody is signed in, so the root is the login page's stack. Four taps, a pause and four more
// make eight, yet only the ninth opens the page, being the fifth since the pause.
TEST_F(ShellEnvPage, FiveQuickTapsOpenThePage) {
    launch();
    auto* loginNav = qobject_cast<KTNavigationController*>(root());
    ASSERT_TRUE(loginNav);
    auto* entrance = loginNav->rootViewController()->view()->findChild<KOHiddenEntrance*>();
    ASSERT_TRUE(entrance);
    for (int i = 0; i < 4; ++i)
        entrance->tap();
    clock->advance(KOHiddenEntrance::MaxGapMs + 1); // too slow: counting starts again
    for (int i = 0; i < 4; ++i)
        entrance->tap();
    EXPECT_EQ(loginNav->viewControllers().size(), 1);
    entrance->tap();
    clock->advance(800);
    ASSERT_EQ(loginNav->viewControllers().size(), 2);
    EXPECT_TRUE(qobject_cast<KOChangeEnvViewController*>(loginNav->topViewController()));
}

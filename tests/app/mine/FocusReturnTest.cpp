// However a page, sheet, picker or dialog was opened (a tap, a key, the screens built again under
// it) and however it closes, the focus comes back to the control that opened it, on top and in
// sight, with its ring when a key closed it; never to the window as a whole, never to a control
// elsewhere. Driven on the app as launched, offscreen, on the manual clock.
#include "ShellUiFixture.h"
#include "TestBackKeys.h"
#include "TestKeyboardWalk.h"
#include "TestShownText.h"

#include "TestCameraAccess.h"
#include "TestFrameSource.h"
#include "TestOvenRecordStates.h"

#include "binding/KOBindPreviewViewController.h"
#include "binding/KODeviceFeedBackController.h"
#include "binding/KODeviceMenuController.h"
#include "binding/KODeviceRemindController.h"
#include "mine/KOAppLanguageViewController.h"
#include "mine/KOAppSetupController.h"
#include "mine/KOInfosEditController.h"
#include "mine/KOMineModel.h"
#include "mine/KOMineViewController.h"
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "session/KOLanguageSync.h"
#include "session/KOTabIndex.h"
#include "settingsheets/KOPopupSettingView.h"
#include "settingsheets/KOQuilOvenModeSetCell.h"
#include "widgets/KOMineBaseController.h"
#include "widgets/KPAlertView.h"
#include "widgets/KrvOptionAlert.h"

#include <KTFocusReturn.h>
#include <KTFocusRing.h>
#include <KTKeyboard.h>
#include <KTLocalization.h>
#include <KTNavigationController.h>
#include <KTTabBarController.h>
#include <KTTableView.h>
#include <KTTableViewCell.h>
#include <KTTextView.h>
#include <KTUserDefaults.h>

#include <QAbstractButton>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <functional>

namespace {

using KTTestSupport::describe;
using KTTestSupport::pressKey;

enum OpenBy : int { OpenByClick, OpenByKey };
enum CloseBy : int { CloseByEscape, CloseByReturn, CloseByClick };

// The cases of the table reach into it, so it is all open to them.
class FocusReturn : public ShellUiTest {
public:
    void SetUp() override {
        ShellUiTest::SetUp();
        signIn();
        launch();
        window = AppDelegate::shared()->window();
        ASSERT_TRUE(window);
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(tabs());
        showTab(TabIndexMine);
    }
    void TearDown() override {
        KPAlertView::dissmiss();
        settle();
        ShellUiTest::TearDown();
    }
    void settle(int ms = 1000) {
        for (int t = 0; t < ms; t += 50) {
            QApplication::processEvents();
            clock->advance(50);
        }
        QApplication::processEvents();
        flush();
    }
    // The tabs as they stand now (the screens are built again for another language).
    KTTabBarController* tabs() const { return qobject_cast<KTTabBarController*>(root()); }
    void showTab(int index) {
        tabs()->setSelectedIndex(index);
        settle();
    }
    KTNavigationController* nav() const {
        return qobject_cast<KTNavigationController*>(tabs()->selectedViewController());
    }
    KTViewController* top() const { return nav() ? nav()->topViewController() : nullptr; }
    // Pushes page onto the tab in front, as the way there is another case's.
    template <class Page> Page* push(Page* page) {
        nav()->pushViewController(page, false);
        settle();
        return page;
    }
    // A click at the middle of w, on whatever the window has there, as a finger gives it.
    void click(QWidget* w) {
        const QPoint at = w->mapTo(window, w->rect().center());
        QWidget* under = window->childAt(at);
        ASSERT_TRUE(under && (under == w || w->isAncestorOf(under))) << describe(under).toStdString();
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window, at));
    }
    bool tabTo(const QWidget* w) {
        for (int i = 0; i < 40 && QApplication::focusWidget() != w; ++i)
            pressKey(window, Qt::Key_Tab);
        return QApplication::focusWidget() == w;
    }
    QWidget* ring() const { return KTKeyboard::of(window)->focusRing(); }
    static std::string focusName() { return describe(QApplication::focusWidget()).toStdString(); }
    KTWindow* window = nullptr;
    KOQuilOvenFunViewModel catalogue;
};

// The row of a table page at indexPath, as its list shows it now.
QWidget* listRow(KTTableView* list, const KTIndexPath& at) {
    return list ? list->cellForRow(at) : nullptr;
}

QWidget* shownAlertCancel() {
    for (KPAlertView* alert : AppDelegate::shared()->window()->findChildren<KPAlertView*>())
        if (alert->isVisible())
            return alert->cancelButton();
    return nullptr;
}

// One opener and what it opens.
struct Case {
    const char* name;
    // Brings the app to the page holding the opener; returns the opener, as it shows now.
    std::function<QWidget*(FocusReturn&)> reach;
    // Finds the opener again once what it opened has closed (a list may show its row in another
    // cell by then).
    std::function<QWidget*(FocusReturn&)> again;
    // Whether what it opens is open.
    std::function<bool(FocusReturn&)> isOpen;
    // The control that closes it by a click, and the ways it closes.
    std::function<QWidget*(FocusReturn&)> closer;
    QList<CloseBy> closes;
    // Where the focus and the ring stand once a key opened it (its first control), when the row
    // says.
    std::function<QWidget*(FocusReturn&)> firstStop = {};
};

} // namespace

// The cases reach into the fixture's pages: they are written against it.
class FocusReturnCases : public FocusReturn {
public:
    static QList<Case> cases();
    static QWidget* mineRow(FocusReturn& t, int section) {
        auto* mine = qobject_cast<KOMineViewController*>(t.nav()->viewControllers().first());
        return mine ? listRow(mine->collectionView(), {section, 0}) : nullptr;
    }
    static QWidget* backArrow(FocusReturn& t) {
        auto* page = qobject_cast<KOMineBaseController*>(t.top());
        return page ? page->baseNavigationLeftItem() : nullptr;
    }
    // The scan page's back arrow, on the navigation's own bar.
    static QWidget* scanBackArrow(FocusReturn& t) {
        return t.top() && t.top()->inherits("KODeviceScanViewController") ? t.top()->backControl() : nullptr;
    }
    static QWidget* menuRow(FocusReturn& t, int section) {
        for (KTViewController* page : t.nav()->viewControllers())
            if (auto* menu = qobject_cast<KODeviceMenuController*>(page))
                return listRow(menu->tableView(), {section, 0});
        return nullptr;
    }
    static QWidget* setupRow(FocusReturn& t, int row) {
        for (KTViewController* page : t.nav()->viewControllers())
            if (auto* setup = qobject_cast<KOAppSetupController*>(page))
                return listRow(setup->tableView(), {0, row});
        return nullptr;
    }
    static KOQuilOvenFunController* modePage(FocusReturn& t) {
        return qobject_cast<KOQuilOvenFunController*>(t.top());
    }
    static QWidget* modeRow(FocusReturn& t, const QString& name) {
        KOQuilOvenFunController* page = modePage(t);
        if (!page)
            return nullptr;
        for (auto* row : page->view()->findChildren<KOQuilOvenModeSetCell*>())
            if (row->isVisible() && row->nameLab()->text() == name)
                return row;
        return nullptr;
    }
};

QList<Case> FocusReturnCases::cases() {
    const auto topIs = [](const char* className) {
        return [className](FocusReturn& t) { return t.top() && t.top()->inherits(className); };
    };
    const QList<CloseBy> pageCloses{CloseByEscape, CloseByClick};
    return {
        {"我的: 设置 opens the settings page",
         [](FocusReturn& t) { return mineRow(t, MineMenuIndexSettings); },
         [](FocusReturn& t) { return mineRow(t, MineMenuIndexSettings); }, topIs("KOAppSetupController"),
         backArrow, pageCloses, backArrow},
        {"the start page: 扫码绑定 opens the scan page over its square of controls",
         [](FocusReturn& t) {
             auto* start = t.push(new KOBindPreviewViewController(std::make_shared<TestCameraAccess>(),
                                                                  [] { return new TestFrameSource; }));
             return static_cast<QWidget*>(start->bindingBtn());
         },
         [](FocusReturn& t) {
             auto* start = qobject_cast<KOBindPreviewViewController*>(t.top());
             return start ? static_cast<QWidget*>(start->bindingBtn()) : nullptr;
         },
         topIs("KODeviceScanViewController"), scanBackArrow, pageCloses, scanBackArrow},
        {"我的: 设备信息 opens the device's information",
         [](FocusReturn& t) { return mineRow(t, MineMenuIndexDeviceInfo); },
         [](FocusReturn& t) { return mineRow(t, MineMenuIndexDeviceInfo); }, topIs("KODeviceAboutController"),
         backArrow, pageCloses},
        {"设备菜单: 进度提醒 opens the reminders",
         [](FocusReturn& t) {
             t.push(new KODeviceMenuController);
             return menuRow(t, 1);
         },
         [](FocusReturn& t) { return menuRow(t, 1); }, topIs("KODeviceRemindController"), backArrow,
         pageCloses},
        {"设备菜单: 意见反馈 opens the feedback page",
         [](FocusReturn& t) {
             t.push(new KODeviceMenuController);
             return menuRow(t, 3);
         },
         [](FocusReturn& t) { return menuRow(t, 3); },
         topIs("KODeviceFeedBackController"),
         backArrow,
         {CloseByEscape}},
        {"设备菜单: 设备解绑 asks whether to unbind",
         [](FocusReturn& t) {
             auto* menu = t.push(new KODeviceMenuController);
             return static_cast<QWidget*>(menu->unbindButton());
         },
         [](FocusReturn& t) {
             auto* menu = qobject_cast<KODeviceMenuController*>(t.top());
             return menu ? static_cast<QWidget*>(menu->unbindButton()) : nullptr;
         },
         [](FocusReturn&) { return shownAlertCancel() != nullptr; },
         [](FocusReturn&) { return shownAlertCancel(); },
         {CloseByEscape, CloseByReturn, CloseByClick}},
        {"设置: 语言设置 opens the languages",
         [](FocusReturn& t) {
             t.push(new KOAppSetupController);
             return setupRow(t, 0);
         },
         [](FocusReturn& t) { return setupRow(t, 0); }, topIs("KOAppLanguageViewController"), backArrow,
         pageCloses},
        {"我的账号: the picture's row opens its sheet",
         [](FocusReturn& t) {
             auto* account = t.push(new KOInfosEditController);
             return listRow(account->tableView(), {0, 0});
         },
         [](FocusReturn& t) {
             auto* account = qobject_cast<KOInfosEditController*>(t.top());
             return account ? listRow(account->tableView(), {0, 0}) : nullptr;
         },
         [](FocusReturn& t) { return t.window->overlayOfType<KrvOptionAlert>() != nullptr; },
         [](FocusReturn& t) -> QWidget* {
             auto* sheet = t.window->overlayOfType<KrvOptionAlert>();
             return sheet && sheet->optionButtons().size() == 3 ? sheet->optionButtons().at(2) : nullptr;
         },
         {CloseByEscape, CloseByClick}},
        {"a mode page: 温度 opens its value sheet",
         [](FocusReturn& t) {
             t.showTab(TabIndexModes);
             EXPECT_TRUE(t.catalogue.setSelectedModeByModeId(QStringLiteral("8")));
             auto* page = new KOQuilOvenFunController;
             page->setViewModel(&t.catalogue);
             t.push(page);
             return modeRow(t, KOLocalized(QStringLiteral("温度")));
         },
         [](FocusReturn& t) { return modeRow(t, KOLocalized(QStringLiteral("温度"))); },
         [](FocusReturn& t) { return modePage(t) && modePage(t)->popupSettingView(); },
         [](FocusReturn& t) -> QWidget* {
             KOQuilOvenFunController* page = modePage(t);
             return page && page->popupSettingView() ? page->popupSettingView()->commitBtn() : nullptr;
         },
         {CloseByEscape, CloseByReturn, CloseByClick}},
    };
}

namespace {
const char* openName(OpenBy open) {
    return open == OpenByClick ? "opened by a click" : "opened by keys";
}
const char* closeName(CloseBy close) {
    return close == CloseByEscape   ? "closed by Escape"
           : close == CloseByReturn ? "closed by Return"
                                    : "closed by a click";
}
} // namespace

// Every opener of the table, opened by a click and by keys (with and without keys pressed inside
// what it opened), closed in each of its ways: the focus is on the opener again, the one control
// a finger meets there, with the ring around it after a key; Tab and Shift+Tab go on from it
// (not from the page's first), and after a key Return opens the same thing again.
TEST_F(FocusReturnCases, WhatClosesGivesTheFocusBackToWhatOpenedItHoweverEitherHappened) {
    for (const Case& c : cases()) {
        for (OpenBy open : {OpenByClick, OpenByKey}) {
            for (CloseBy close : c.closes) {
                for (int tabsInside : {0, 2}) {
                    SCOPED_TRACE(std::string(c.name) + ", " + openName(open) + ", " +
                                 std::to_string(tabsInside) + " Tabs inside, " + closeName(close));
                    // Each combination from the tab's first page, the mouse in use.
                    nav()->popToRootViewController(false);
                    showTab(TabIndexMine);
                    nav()->popToRootViewController(false);
                    settle();
                    QWidget* opener = c.reach(*this);
                    ASSERT_TRUE(opener && opener->isVisible());
                    if (open == OpenByKey) {
                        ASSERT_TRUE(tabTo(opener)) << focusName();
                        pressKey(window, Qt::Key_Return);
                    } else {
                        // The mouse in use: a press elsewhere takes the ring away first.
                        click(opener);
                    }
                    settle();
                    ASSERT_TRUE(c.isOpen(*this));
                    if (open == OpenByKey && c.firstStop) {
                        QWidget* first = c.firstStop(*this);
                        ASSERT_TRUE(first);
                        EXPECT_EQ(QApplication::focusWidget(), first) << focusName();
                        EXPECT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), first))
                            << "no ring on the first control of what opened";
                    }
                    for (int i = 0; i < tabsInside; ++i)
                        pressKey(window, Qt::Key_Tab);
                    if (close == CloseByEscape) {
                        KTTestSupport::pressBackKey(window, KTTestSupport::BackEscape, QPoint());
                    } else if (close == CloseByReturn) {
                        QWidget* closer = c.closer(*this);
                        ASSERT_TRUE(closer);
                        // Return on its default, where the layer put the focus as it opened.
                        if (tabsInside > 0) {
                            ASSERT_TRUE(tabTo(closer));
                        }
                        pressKey(window, Qt::Key_Return);
                    } else {
                        QWidget* closer = c.closer(*this);
                        ASSERT_TRUE(closer);
                        click(closer);
                    }
                    settle();
                    ASSERT_FALSE(c.isOpen(*this)) << "still open";
                    QWidget* back = c.again(*this);
                    ASSERT_TRUE(back);
                    QWidget* focus = QApplication::focusWidget();
                    EXPECT_EQ(focus, back) << focusName() << " instead of " << describe(back).toStdString();
                    if (focus != back)
                        continue;
                    EXPECT_TRUE(back->isVisible() && KTTestSupport::isOnTop(back));
                    if (close != CloseByClick) {
                        EXPECT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), back))
                            << "no ring around the opener";
                    } else {
                        EXPECT_TRUE(!ring()->isVisible() || KTTestSupport::ringMarks(ring(), back))
                            << "the ring is elsewhere";
                    }
                    // The Tab order goes on from the opener.
                    pressKey(window, Qt::Key_Tab);
                    pressKey(window, Qt::Key_Backtab);
                    EXPECT_EQ(QApplication::focusWidget(), back) << focusName();
                    // And Return opens the same again (after a click, the first key shows the ring).
                    if (!ring()->isVisible()) {
                        pressKey(window, Qt::Key_Return);
                        settle();
                        EXPECT_FALSE(c.isOpen(*this)) << "a key pressed a control without its ring";
                        EXPECT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), back));
                    }
                    pressKey(window, Qt::Key_Return);
                    settle();
                    EXPECT_TRUE(c.isOpen(*this)) << "Return on the opener opened nothing";
                    KTTestSupport::pressBackKey(window, KTTestSupport::BackEscape, QPoint());
                    settle();
                }
            }
        }
    }
}

// The screens built again for another language while the settings page is open: leaving the
// settings page goes back to "设置" on the rebuilt "我的", however the page was opened.
TEST_F(FocusReturnCases, AcrossARebuildTheFocusComesBackToWhatOpenedThePage) {
    allowWarning(QStringLiteral("[mine] language not taken by the server"));
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("zh_CN"));
    for (OpenBy open : {OpenByClick, OpenByKey}) {
        SCOPED_TRACE(openName(open));
        showTab(TabIndexMine);
        QWidget* settingsRow = mineRow(*this, MineMenuIndexSettings);
        ASSERT_TRUE(settingsRow);
        const auto openWith = [&](QWidget* opener) {
            if (open == OpenByKey) {
                ASSERT_TRUE(tabTo(opener)) << focusName();
                pressKey(window, Qt::Key_Return);
            } else {
                click(opener);
            }
            settle();
        };
        openWith(settingsRow);
        ASSERT_TRUE(top() && top()->inherits("KOAppSetupController"));
        openWith(setupRow(*this, 0));
        auto* languages = qobject_cast<KOAppLanguageViewController*>(top());
        ASSERT_TRUE(languages);
        // Another language, saved.
        // English first, then Chinese again: each a change.
        openWith(listRow(languages->tableView(), {0, open == OpenByClick ? 2 : 0}));
        openWith(languages->baseNavigationRightItem());
        settle(2000);
        ASSERT_TRUE(top() && top()->inherits("KOAppSetupController")) << "not back on the settings";
        KTTestSupport::pressBackKey(window, KTTestSupport::BackEscape, QPoint());
        settle();
        QWidget* rebuiltRow = mineRow(*this, MineMenuIndexSettings);
        ASSERT_TRUE(rebuiltRow);
        EXPECT_EQ(QApplication::focusWidget(), rebuiltRow) << focusName();
        EXPECT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), rebuiltRow));
        EXPECT_TRUE(KTTestSupport::waitUntil([] { return !KOLanguageSync::shared().isSyncingLanguage(); }));
    }
}

// The settings page opened anew after a language change starts on its back arrow, as any visit
// does: never on the row the focus had on the page the rebuilt screens stood in for.
TEST_F(FocusReturnCases, ASettingsPageOpenedAfterARebuildStartsOnItsBackArrow) {
    allowWarning(QStringLiteral("[mine] language not taken by the server"));
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("zh_CN"));
    QWidget* settingsRow = mineRow(*this, MineMenuIndexSettings);
    ASSERT_TRUE(tabTo(settingsRow));
    pressKey(window, Qt::Key_Return);
    settle();
    ASSERT_TRUE(tabTo(setupRow(*this, 0)));
    pressKey(window, Qt::Key_Return);
    settle();
    auto* languages = qobject_cast<KOAppLanguageViewController*>(top());
    ASSERT_TRUE(languages && tabTo(listRow(languages->tableView(), {0, 2})));
    pressKey(window, Qt::Key_Return);
    ASSERT_TRUE(tabTo(languages->baseNavigationRightItem()));
    pressKey(window, Qt::Key_Return);
    settle(2000);
    ASSERT_TRUE(top() && top()->inherits("KOAppSetupController"));
    for (int visit = 1; visit <= 4; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        KTTestSupport::pressBackKey(window, KTTestSupport::BackEscape, QPoint());
        settle();
        ASSERT_EQ(QApplication::focusWidget(), mineRow(*this, MineMenuIndexSettings)) << focusName();
        pressKey(window, Qt::Key_Return);
        settle();
        ASSERT_TRUE(top() && top()->inherits("KOAppSetupController"));
        EXPECT_EQ(QApplication::focusWidget(), backArrow(*this)) << focusName();
    }
    EXPECT_TRUE(KTTestSupport::waitUntil([] { return !KOLanguageSync::shared().isSyncingLanguage(); }));
}

// The reminders' banner closed by keys on its "×": the focus stays on the page, on what followed
// the "×", with the ring; the next Space does not leave the page through its back arrow.
TEST_F(FocusReturnCases, TheBannersCloseByKeysLeavesTheFocusOnThePageBelowIt) {
    // No notification service here: the banner says so, the switches stay in reach.
    notifications->service = false;
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Return");
        nav()->popToRootViewController(false);
        settle();
        auto* reminders = push(new KODeviceRemindController);
        QWidget* close = reminders->closeBtn();
        ASSERT_TRUE(close && close->isVisible());
        ASSERT_TRUE(tabTo(close)) << focusName();
        pressKey(window, key);
        settle();
        EXPECT_FALSE(close->isVisible()) << "the banner stays";
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && reminders->view()->isAncestorOf(focus)) << focusName();
        EXPECT_NE(focus, backArrow(*this)) << focusName();
        // What followed the "×": the page's first stop below its bar now that the banner went.
        pressKey(window, Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), backArrow(*this)) << focusName();
        pressKey(window, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), focus) << focusName();
        EXPECT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), focus));
        pressKey(window, Qt::Key_Space);
        settle();
        EXPECT_EQ(top(), reminders) << "the next Space left the page";
    }
}

// The feedback page is made for typing: opened by a click or by keys, it starts with the caret
// in its box, not with the ring on its back arrow; typing goes into the box.
TEST_F(FocusReturnCases, TheFeedbackPageOpensWithTheCaretInItsBox) {
    for (OpenBy open : {OpenByClick, OpenByKey}) {
        SCOPED_TRACE(openName(open));
        nav()->popToRootViewController(false);
        settle();
        push(new KODeviceMenuController);
        QWidget* row = menuRow(*this, 3);
        ASSERT_TRUE(row);
        if (open == OpenByKey) {
            ASSERT_TRUE(tabTo(row));
            pressKey(window, Qt::Key_Return);
        } else {
            click(row);
        }
        settle();
        auto* feedback = qobject_cast<KODeviceFeedBackController*>(top());
        ASSERT_TRUE(feedback);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(feedback->textView())) << focusName();
        EXPECT_FALSE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), backArrow(*this)));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        EXPECT_EQ(feedback->textView()->toPlainText(), QStringLiteral("abc"));
    }
}

#include "account/KOInputPhoneNumVC.h"
#include "account/KOPhoneNumLoginView.h"
#include "widgets/KOMarginTextField.h"
#include "widgets/KONavigationController.h"

#include <QToolButton>

// The sign-in field's "×" is a stop of its own while it shows (the field holds text and is being
// edited): Tab from the field rings it, Space or Return empties the field and gives the caret back
// to it, and Shift+Tab from what follows comes to the "×" first.
TEST_F(FocusReturnCases, TheSignInFieldsClearButtonIsAStop) {
    auto* signIn = new KOInputPhoneNumVC;
    window->setRootViewController(new KONavigationController(signIn));
    settle();
    KOMarginTextField* field = signIn->phoneLogView()->mobileTextFl();
    ASSERT_TRUE(field);
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Return");
        ASSERT_TRUE(tabTo(field)) << focusName();
        QTest::keyClicks(field, QStringLiteral("138"));
        ASSERT_EQ(field->text(), QStringLiteral("138"));
        pressKey(window, Qt::Key_Tab);
        QToolButton* clear = field->clearButton();
        ASSERT_TRUE(clear && clear->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), clear) << focusName();
        EXPECT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), clear));
        pressKey(window, Qt::Key_Tab);
        pressKey(window, Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), clear) << focusName();
        pressKey(window, key);
        settle();
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), field) << focusName();
    }
}

#include "widgets/KOProgressHUD.h"
#include "widgets/KPTipsUtil.h"

#include <KTBoxView.h>

#include <QPainterPath>

namespace {

// The ring's own orange at full strength: not darkened by a bezel laid over it.
bool ringOrange(QRgb c) {
    return qRed(c) > 190 && qGreen(c) < 130 && qBlue(c) < 100;
}

// The pixels under shape where the window as shown differs from the window drawn without the ring:
// where an overlay draws, the person sees it over the page as it would be without the ring.
int ringThrough(QWidget* window, QWidget* ring, const QPainterPath& shape, const QRect& band) {
    const QImage shot = window->grab().toImage();
    const bool shown = ring->isVisible();
    ring->hide();
    const QImage bare = window->grab().toImage();
    ring->setVisible(shown);
    int through = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (shape.contains(QPointF(x + 0.5, y + 0.5)) && shot.pixel(x, y) != bare.pixel(x, y))
                ++through;
    return through;
}

// The bezel of hud in its window, its rounded corners left out.
QPainterPath bezelShape(KOProgressHUD* hud) {
    const QRect frame = hud->bezelFrame().translated(hud->mapTo(hud->window(), QPoint(0, 0)));
    const double radius = hud->bezelView()->cornerRadius();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(frame), radius, radius);
    return shape;
}

} // namespace

// Every spinner and toast the app shows, laid over the control with the ring (device menu, the
// cloud refusing, unbind by keys): what the person sees where the overlay lies is the overlay, its
// letters whole and no orange of the ring through them; the ring still shows where nothing covers
// the control, and is back round all of it once the overlay goes.
TEST_F(FocusReturnCases, TheRingLiesUnderEverySpinnerAndToastOverItsControl) {
    auto* menu = push(new KODeviceMenuController);
    QWidget* unbind = menu->unbindButton();
    ASSERT_TRUE(tabTo(unbind)) << focusName();
    ASSERT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), unbind));
    const QString failed = KOLocalized(QStringLiteral("网络连接失败"));
    struct Overlay {
        const char* name;
        std::function<void()> show;
        // Whether it takes the presses on the page (a spinner): the control under it is out of reach
        // meanwhile, and has no ring.
        bool blocks;
    };
    const Overlay overlays[] = {
        {"a toast on the page", [&] { KPTipsUtil::showTips(failed, menu->view()); }, false},
        {"a toast on the window", [&] { KPTipsUtil::showTips(failed); }, false},
        {"a large tip on the window", [&] { KPTipsUtil::showLargeTips(failed, window, 2.0); }, false},
        {"a success toast", [&] { KPTipsUtil::showSuccessWithTips(failed); }, false},
        {"an error toast", [&] { KPTipsUtil::showErrorWithTips(failed); }, false},
        {"a spinner on the page",
         [&] { KPTipsUtil::showHUDWithMessage(KOLocalized(QStringLiteral("设备解绑")), menu->view()); },
         true},
        {"a spinner on the window",
         [&] { KPTipsUtil::showHUDWithMessage(KOLocalized(QStringLiteral("设备解绑"))); }, true},
    };
    for (const Overlay& o : overlays) {
        SCOPED_TRACE(o.name);
        ASSERT_EQ(QApplication::focusWidget(), unbind) << focusName();
        const QRect ringAt = ring()->geometry();
        o.show();
        QPointer<KOProgressHUD> hud;
        for (KOProgressHUD* shown : window->findChildren<KOProgressHUD*>())
            if (shown->isVisible() && !shown->isHiding())
                hud = shown;
        ASSERT_TRUE(hud);
        // Its bezel across the ring's top edge, as the centred toast lay over the button.
        const QPainterPath before = bezelShape(hud);
        hud->setOffset(hud->offset() + QPointF(0, ringAt.top() + 2 - before.boundingRect().center().y()));
        settle(300);
        ASSERT_TRUE(hud->isVisible());
        const QPainterPath bezel = bezelShape(hud);
        const QRect band = ringAt;
        ASSERT_TRUE(bezel.intersects(QRectF(band.left(), band.top(), band.width(), 4)));
        const QImage shot = window->grab().toImage();
        int orangeUnder = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                if (bezel.contains(QPointF(x + 0.5, y + 0.5)) && ringOrange(shot.pixel(x, y)))
                    ++orangeUnder;
        EXPECT_EQ(orangeUnder, 0) << "the ring shows through the overlay";
        EXPECT_EQ(ringThrough(window, ring(), bezel, band), 0)
            << "the ring's trace shows through the overlay";
        // Its letters are what the person reads there, whole.
        QLabel* label = hud->label();
        const QImage letters = KTTestSupport::inkOf(label);
        const QPoint at = label->mapTo(window, QPoint(0, 0));
        int letterPixels = 0, hidden = 0;
        for (int y = 0; y < letters.height(); ++y)
            for (int x = 0; x < letters.width(); ++x)
                if (qAlpha(letters.pixel(x, y)) > 220) {
                    ++letterPixels;
                    const QRgb seen = shot.pixel(at + QPoint(x, y));
                    hidden += qRed(seen) < 170 || qGreen(seen) < 170 || qBlue(seen) < 170;
                }
        EXPECT_GT(letterPixels, 0);
        EXPECT_EQ(hidden, 0) << "letters of the overlay drawn over";
        if (!o.blocks) {
            // The ring still marks the control where nothing lies over it.
            EXPECT_TRUE(ring()->isVisible());
            int orangeBeside = 0;
            for (int x = band.left(); x <= band.right(); ++x)
                for (int y = band.bottom() - 3; y <= band.bottom(); ++y)
                    orangeBeside += ringOrange(shot.pixel(x, y));
            EXPECT_GT(orangeBeside, band.width()) << "no ring where nothing covers the control";
        }
        KPTipsUtil::hideHUD();
        // Frame by frame as it fades: the control is in reach again, and the ring stays under
        // what is left of the overlay.
        for (int frame = 0; frame < 20 && hud && hud->isVisible(); ++frame) {
            clock->advance(20);
            QApplication::processEvents();
            if (hud && hud->isVisible()) {
                EXPECT_EQ(ringThrough(window, ring(), bezelShape(hud), band), 0)
                    << "the ring shows through the fading overlay, frame " << frame;
            }
        }
        settle(2500);
        EXPECT_EQ(QApplication::focusWidget(), unbind) << focusName();
        EXPECT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), unbind));
    }
}

// A start by keys while the oven is off the link hands over to the oven tab, whose card says why
// and offers nothing to press: the focus waits on that page, never on a tab of the bar, so the
// next Return leaves the person where they are.
TEST_F(FocusReturnCases, AnOfflineStartByKeysLeavesTheFocusOnTheOvenTabsPage) {
    KOUserInfo* session = KOUserInfo::userInfo();
    KOOvenDeviceModelPtr record =
        session->currDeviceModel() ? session->currDeviceModel() : session->deviceModel();
    ASSERT_TRUE(record);
    const auto restore = testRestoreOvenRecord(session, record);
    record->setDevice_status(0);
    session->setDeviceModel(record);
    session->setCurrDeviceModel(record);
    showTab(TabIndexModes);
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("8")));
    auto* page = new KOQuilOvenFunController;
    page->setViewModel(&catalogue);
    push(page);
    ASSERT_TRUE(tabTo(page->commitBtn())) << focusName();
    pressKey(window, Qt::Key_Return);
    settle(1500);
    ASSERT_EQ(tabs()->selectedIndex(), TabIndexOven);
    const auto onBar = [this] {
        QWidget* focus = QApplication::focusWidget();
        return focus && tabs()->tabBar()->isAncestorOf(focus);
    };
    EXPECT_FALSE(onBar()) << focusName();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(!focus || focus == window || nav()->view()->isAncestorOf(focus)) << focusName();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        pressKey(window, key);
        settle();
        EXPECT_EQ(tabs()->selectedIndex(), TabIndexOven) << "the key left the oven tab";
        EXPECT_FALSE(onBar()) << focusName();
    }
    // Tab goes on from the page, as from any page in front.
    pressKey(window, Qt::Key_Tab);
    EXPECT_TRUE(QApplication::focusWidget() && QApplication::focusWidget() != window) << focusName();
}

// The language page reached by keys as quickly as each page comes: Return on the ringed row while
// the settings page still slides in opens the languages, and Return on the ringed "保存" saves at
// once and lands on the settings page in the new language, with the ring on "语言设置"; so again on
// the screens the change built anew, while the page it pushed slides away.
TEST_F(FocusReturnCases, ReturnOnTheLanguagesSaveSavesAtOnceAndGoesBackToTheSettings) {
    allowWarning(QStringLiteral("[mine] language not taken by the server"));
    KTUserDefaults::standard().setObject(QStringLiteral("KOLanguage"), QStringLiteral("zh_CN"));
    const auto step = [this] {
        clock->advance(20);
        QApplication::processEvents();
    };
    // Tab to the control as soon as Tab reaches it (a page on its way in takes keys before it stands).
    const auto tabAsSoonAs = [&](const std::function<QWidget*()>& find) -> QWidget* {
        for (int i = 0; i < 50; ++i) {
            if (QWidget* w = find(); w && tabTo(w))
                return w;
            step();
        }
        return nullptr;
    };
    const QStringList codes{QStringLiteral("zh_CN"), QStringLiteral("zh_TW"), QStringLiteral("en_US"),
                            QStringLiteral("es_US")};
    ASSERT_TRUE(tabTo(mineRow(*this, MineMenuIndexSettings))) << focusName();
    pressKey(window, Qt::Key_Return);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("change " + std::to_string(round + 1));
        for (int i = 0; i < 5; ++i)
            step();
        QWidget* languageRow = tabAsSoonAs([&] { return setupRow(*this, 0); });
        ASSERT_TRUE(languageRow) << focusName();
        ASSERT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), languageRow));
        // The first time the settings page is still sliding in as the key comes.
        if (round == 0) {
            ASSERT_TRUE(nav()->isTransitioning());
        }
        pressKey(window, Qt::Key_Return);
        KOAppLanguageViewController* languages = nullptr;
        QWidget* choice = tabAsSoonAs([&] {
            languages = qobject_cast<KOAppLanguageViewController*>(top());
            return languages ? listRow(languages->tableView(), {0, round + 1}) : nullptr;
        });
        ASSERT_TRUE(choice) << focusName();
        pressKey(window, Qt::Key_Return);
        QWidget* save = tabAsSoonAs([&] {
            QWidget* right = languages->baseNavigationRightItem();
            return right->isEnabled() ? right : nullptr;
        });
        ASSERT_TRUE(save) << focusName();
        ASSERT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), save));
        pressKey(window, Qt::Key_Return);
        EXPECT_EQ(KTUserDefaults::standard().string(QStringLiteral("KOLanguage")), codes.at(round + 1))
            << "Return on 保存 saved nothing";
        for (int i = 0; i < 30; ++i)
            step();
        ASSERT_TRUE(top() && top()->inherits("KOAppSetupController")) << "not back on the settings";
        EXPECT_EQ(QApplication::focusWidget(), setupRow(*this, 0)) << focusName();
    }
    EXPECT_TRUE(KTTestSupport::waitUntil([] { return !KOLanguageSync::shared().isSyncingLanguage(); }));
}

#include "mine/KOAppAboutController.h"
#include "mine/KOInfoWebVC.h"
#include "widgets/LinkLabel.h"

// Each link of a sentence opened by a click ("用户协议", then "隐私政策" on "关于应用"), its page
// left by Escape or by Alt+Left: the focus comes back to the sentence on the link that was clicked,
// the ring goes round that link at the first key, and Return opens that link's document again.
TEST_F(FocusReturnCases, ALinkOfASentenceOpenedByAClickGetsTheFocusBackOnThatLink) {
    const auto documentOpen = [this]() -> int {
        auto* page = qobject_cast<KOInfoWebVC*>(top());
        return page ? page->type() : -1;
    };
    for (auto back : {KTTestSupport::BackEscape, KTTestSupport::BackAltLeft}) {
        for (int part : {0, 1}) {
            SCOPED_TRACE("link " + std::to_string(part) +
                         (back == KTTestSupport::BackEscape ? ", left by Escape" : ", left by Alt+Left"));
            nav()->popToRootViewController(false);
            settle();
            auto* about = push(new KOAppAboutController(KOInfoWebVC::WebViewMaker{}));
            LinkLabel* links = about->linkLabel();
            ASSERT_TRUE(links && links->focusPartCount() == 2);
            // A click on the link's letters, on what the window has there.
            const QPoint at = links->mapTo(window, links->focusPartRect(part).center());
            QWidget* under = window->childAt(at);
            ASSERT_EQ(under, static_cast<QWidget*>(links)) << describe(under).toStdString();
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window, at));
            settle();
            ASSERT_EQ(documentOpen(), part == 0 ? InfoWebTypeUserAgreement : InfoWebTypePrivacyPolicy);
            KTTestSupport::pressBackKey(window, back, QPoint());
            settle();
            ASSERT_EQ(top(), about);
            ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(links)) << focusName();
            EXPECT_EQ(links->focusPart(), part);
            // A back key is the keyboard in use: the ring is round the link clicked, or comes
            // there with the first key.
            if (!ring()->isVisible())
                pressKey(window, Qt::Key_Return);
            ASSERT_TRUE(ring()->isVisible());
            EXPECT_TRUE(KTTestSupport::ringMarks(ring(), links, part))
                << "the ring is not round the link clicked";
            EXPECT_FALSE(ring()->geometry().contains(
                QRect(links->mapTo(window, links->focusPartRect(1 - part).topLeft()),
                      links->focusPartRect(1 - part).size())));
            pressKey(window, Qt::Key_Return);
            settle();
            EXPECT_EQ(documentOpen(), part == 0 ? InfoWebTypeUserAgreement : InfoWebTypePrivacyPolicy)
                << "Return opened another document";
        }
    }
}

// Where the about page's links take a line each (Spanish), the ring round either goes round it
// whole: no part of its band is left out for the letters of the other line.
TEST_F(FocusReturnCases, TheRingRoundALinkOnALineOfItsOwnIsWhole) {
    const auto restore = qScopeGuard([] { KTLocalization::setLanguage(QStringLiteral("zh_CN")); });
    KTLocalization::setLanguage(QStringLiteral("es_US"));
    auto* about = push(new KOAppAboutController(KOInfoWebVC::WebViewMaker{}));
    LinkLabel* links = about->linkLabel();
    ASSERT_TRUE(links && links->focusPartCount() == 2);
    const QRect first(links->mapTo(window, links->focusPartRect(0).topLeft()),
                      links->focusPartRect(0).size());
    const QRect second(links->mapTo(window, links->focusPartRect(1).topLeft()),
                       links->focusPartRect(1).size());
    ASSERT_GT(second.top(), first.bottom()) << "the links share a line";
    for (int part : {0, 1}) {
        SCOPED_TRACE("link " + std::to_string(part));
        for (int i = 0; i < 12 && !(QApplication::focusWidget() == links && links->focusPart() == part); ++i)
            pressKey(window, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(links)) << focusName();
        ASSERT_EQ(links->focusPart(), part);
        settle();
        ASSERT_TRUE(ring()->isVisible());
        ASSERT_TRUE(KTTestSupport::ringMarks(ring(), links, part));
        // Its top and bottom edges, between the rounded corners, as the screen shows them.
        const QImage shown = window->grab().toImage();
        const QRect r = ring()->geometry();
        for (int y : {r.top() + 1, r.bottom() - 1}) {
            int gaps = 0;
            for (int x = r.left() + int(KTFocusRing::kRadius) + 1; x < r.right() - int(KTFocusRing::kRadius);
                 ++x) {
                const QColor c = shown.pixelColor(x, y);
                if (!(c.red() > 200 && c.green() < 140 && c.blue() < 100))
                    ++gaps;
            }
            EXPECT_EQ(gaps, 0) << "the ring's edge at y " << y << " misses " << gaps << " pixels";
        }
    }
}

#include "binding/KODeviceFeedBackController.h"

#include <KTTextView.h>

// A click on a control that takes keys gives it the focus, as on a desktop, on every kind of page
// (a list's row, a button on the bar over a form, its spinner come and gone): no ring until a key,
// and Tab goes on to the control after it, Shift+Tab back to it.
TEST_F(FocusReturnCases, AClickGivesTheControlTheFocusAndTabGoesOnFromIt) {
    struct ClickCase {
        const char* name;
        // Brings the app to the page; returns the control to click.
        std::function<QWidget*(FocusReturnCases&)> reach;
        // The control the click leaves the focus on (a list may show the row in another cell).
        std::function<QWidget*(FocusReturnCases&)> clicked;
        // The control Tab goes to next.
        std::function<QWidget*(FocusReturnCases&)> next;
    };
    const auto languageRow = [](FocusReturnCases& t, int row) -> QWidget* {
        auto* page = qobject_cast<KOAppLanguageViewController*>(t.top());
        return page ? listRow(page->tableView(), {0, row}) : nullptr;
    };
    const ClickCase cases[] = {
        {"语言设置: the row 繁體中文",
         [&](FocusReturnCases& t) {
             t.push(new KOAppLanguageViewController);
             return languageRow(t, 1);
         },
         [&](FocusReturnCases& t) { return languageRow(t, 1); },
         [&](FocusReturnCases& t) { return languageRow(t, 2); }},
        {"意见反馈: 提交 on the bar",
         [](FocusReturnCases& t) {
             auto* page = t.push(new KODeviceFeedBackController);
             // Something to send: 提交 takes presses. Sending it shows a spinner over the page
             // until the cloud refuses.
             QTest::keyClicks(page->textView(), QStringLiteral("abc"));
             return static_cast<QWidget*>(page->baseNavigationRightItem());
         },
         [](FocusReturnCases& t) {
             auto* page = qobject_cast<KODeviceFeedBackController*>(t.top());
             return page ? static_cast<QWidget*>(page->baseNavigationRightItem()) : nullptr;
         },
         [](FocusReturnCases& t) {
             auto* page = qobject_cast<KODeviceFeedBackController*>(t.top());
             return page ? static_cast<QWidget*>(page->textView()) : nullptr;
         }},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        nav()->popToRootViewController(false);
        settle();
        QWidget* control = c.reach(*this);
        ASSERT_TRUE(control && control->isVisible());
        const KTViewController* page = top();
        click(control);
        settle();
        ASSERT_EQ(top(), page) << "the click left the page";
        QWidget* clicked = c.clicked(*this);
        ASSERT_TRUE(clicked);
        EXPECT_EQ(QApplication::focusWidget(), clicked) << focusName();
        EXPECT_FALSE(ring()->isVisible()) << "a ring after a click";
        pressKey(window, Qt::Key_Tab);
        QWidget* next = c.next(*this);
        ASSERT_TRUE(next);
        EXPECT_EQ(QApplication::focusWidget(), next) << focusName();
        EXPECT_TRUE(next->isVisible() && KTTestSupport::isOnTop(next));
        if (!KTKeyboard::isTextInput(next)) {
            EXPECT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), next));
        }
        pressKey(window, Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), c.clicked(*this)) << focusName();
        EXPECT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), c.clicked(*this)));
    }
}

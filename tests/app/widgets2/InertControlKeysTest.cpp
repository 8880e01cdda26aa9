// Return and Space press nothing that a finger could not: a button greyed out, or a wheel under a
// veil, takes no key, also when the key comes from the field or wheel beside it; and the focus
// never stays on a control that has become inert.
#include "account/KOPhoneNumLoginView.h"
#include "binding/KODeviceEditNameController.h"
#include "mine/KOInfosEditNameController.h"
#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOPopupSettingView.h"
#include "settingsheets/KOQuilOvenModeSetViewModel.h"
#include "shadow/KRVShadowEnums.h"
#include "widgets/KOBarButton.h"
#include "widgets/KOButton.h"
#include "widgets/KOLoadingButton.h"
#include "widgets/KOMarginTextField.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOPickerWheel.h"

#include "../settingsheets/SheetTestSetting.h"
#include "TestFrames.h"
#include "TestKeyboardWalk.h"

#include <KTKeyboard.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTTextField.h>
#include <KTViewController.h>
#include <KTWindow.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

class InertControlKeysTest : public ::testing::Test {
public:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        window = std::make_unique<KTWindow>();
        window->resize(375, 812);
        window->makeKeyAndVisible();
        QApplication::setActiveWindow(window.get());
        nav = new KONavigationController(new KTViewController);
        window->setRootViewController(nav);
        frames(300);
    }
    void TearDown() override {
        frames(1000);
        for (QWidget* overlay : window->overlays())
            window->removeOverlay(overlay);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KTScheduler::install(nullptr);
    }
    void frames(int ms) { KTTestSupport::passFrames(*clock, ms); }
    // The person empties a field with the keys, as they would.
    static void emptyByKeys(QLineEdit* field) {
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    // A press of the mouse where a finger would put it, on the widget under the point.
    void click(QWidget* w) {
        const QPoint at = w->mapTo(window.get(), w->rect().center());
        QWidget* under = window->childAt(at);
        ASSERT_TRUE(under == w || w->isAncestorOf(under)) << KTTestSupport::describe(under).toStdString();
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window.get(), at));
    }

    // The probe sheet over the window, opened with the probe on or off, as it is once shown; each
    // value it reports on 确定 counts in confirmed.
    KOPopupSettingView* openProbeSheet(bool probeOn, const std::shared_ptr<int>& confirmed) {
        auto* sheet = KOPopupSettingView::popupInView(
            window.get(), QStringLiteral("设置探针"), QString(), probeTestSetting(probeOn), nullptr,
            QString(), false, true,
            [confirmed](const KOQuilOvenModeSetViewModelPtr&) {
                ++*confirmed;
                return true;
            },
            nullptr);
        frames(700);
        return sheet;
    }

    // One control that a finger cannot press now: where the keys are given (the field or wheel
    // with the focus), what the person can see of the app's state, and the control itself.
    struct Inert {
        QPointer<QWidget> control;   // the greyed-out button or the veiled wheel
        QPointer<QWidget> keyTarget; // where the keys go: the field beside it, or the control itself
        std::function<QString()> state;
        bool space = true; // a field takes Space as a letter: only Return is a press there
    };
    struct Case {
        const char* name;
        std::function<Inert(InertControlKeysTest&)> open;
    };

    // A page that edits a name, opened on name, which the person then empties: its 保存 greyed out
    // beside the field.
    template <class NamePage> Inert nameEmptied(const QString& name);

    std::shared_ptr<KTManualScheduler> clock;
    std::unique_ptr<KTWindow> window;
    KONavigationController* nav = nullptr;
};

// The state the person meets after a key: the page in front, a field's text, a sheet's value.
QString pageState(KONavigationController* nav, const QLineEdit* field) {
    return QStringLiteral("%1 / %2 pages / \"%3\"")
        .arg(QString::fromLatin1(nav->topViewController()->metaObject()->className()))
        .arg(nav->viewControllers().size())
        .arg(field ? field->text() : QString());
}

template <class NamePage> InertControlKeysTest::Inert InertControlKeysTest::nameEmptied(const QString& name) {
    auto* page = new NamePage;
    page->setNickName(name);
    nav->pushViewController(page, false);
    frames(600);
    KTTextField* field = page->nickNameTextF();
    emptyByKeys(field);
    KONavigationController* shown = nav;
    return {page->baseNavigationRightItem(), field, [shown, field] { return pageState(shown, field); },
            false};
}

// The probe sheet's temperature wheel.
QWidget* probeWheel(KOPopupSettingView* sheet) {
    return sheet->pickerView()->findChild<KOPickerWheel*>(QStringLiteral("pickerViewLeft"));
}

// The probe sheet's wheel as the inert control, taking its own keys; the person sees what the
// sheet confirmed and what its wheel shows.
InertControlKeysTest::Inert probeWheelInert(KOPopupSettingView* sheet,
                                            const std::shared_ptr<int>& confirmed) {
    QWidget* wheel = probeWheel(sheet);
    QPointer<KOPopupSettingView> held(sheet);
    return {wheel, wheel, [held, confirmed] {
                return held ? QStringLiteral("%1 confirmed %2 shown")
                                  .arg(*confirmed)
                                  .arg(held->pickerView()->shownValue())
                            : QStringLiteral("sheet gone");
            }};
}

TEST_F(InertControlKeysTest, ReturnAndSpaceOnADisabledOrInertControlChangeNothing) {
    const Case cases[] = {
        {"the oven's new name emptied: 保存 greyed out",
         [](InertControlKeysTest& t) {
             return t.nameEmptied<KODeviceEditNameController>(QStringLiteral("Kitchen"));
         }},
        {"the nickname emptied: 保存 greyed out",
         [](InertControlKeysTest& t) {
             return t.nameEmptied<KOInfosEditNameController>(QStringLiteral("Chef"));
         }},
        {"a number of ten digits: 获取验证码 greyed out",
         [](InertControlKeysTest& t) -> Inert {
             auto* page = new KTViewController;
             auto* login = new KOPhoneNumLoginView(page->view());
             login->setGeometry(0, 100, 375, 500);
             auto asked = std::make_shared<int>(0);
             login->loginActionBlock = [asked](const QString&) { ++*asked; };
             t.nav->pushViewController(page, false);
             t.frames(600);
             KOMarginTextField* field = login->mobileTextFl();
             field->setFocus(Qt::OtherFocusReason);
             QTest::keyClicks(field, QStringLiteral("1380000000"));
             KONavigationController* nav = t.nav;
             return {login->loginBtn(), field,
                     [nav, field, asked] {
                         return pageState(nav, field) + QStringLiteral(" asked %1").arg(*asked);
                     },
                     false};
         }},
        {"the probe sheet's wheel under its veil, the switch turned off by a click",
         [](InertControlKeysTest& t) -> Inert {
             auto confirmed = std::make_shared<int>(0);
             KOPopupSettingView* sheet = t.openProbeSheet(true, confirmed);
             QWidget* wheel = probeWheel(sheet);
             // The sheet opens on its wheel; the person switches the probe off with the mouse.
             EXPECT_EQ(QApplication::focusWidget(), wheel);
             t.click(sheet->probeSwitch());
             t.frames(300);
             EXPECT_FALSE(sheet->viewModel()->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
             // The click gave the focus to the switch pressed, as on a desktop, and it leaves the
             // veiled wheel: a Tab goes on from the switch, and no ring marks the wheel.
             QWidget* ring = KTKeyboard::of(t.window.get())->focusRing();
             QWidget* focus = QApplication::focusWidget();
             EXPECT_TRUE(focus &&
                         (focus == sheet->probeSwitch() || focus->isAncestorOf(sheet->probeSwitch())))
                 << KTTestSupport::describe(focus).toStdString();
             EXPECT_FALSE(ring->isVisible() && KTTestSupport::ringMarks(ring, wheel));
             return probeWheelInert(sheet, confirmed);
         }},
        {"the probe sheet opened with the probe off",
         [](InertControlKeysTest& t) -> Inert {
             auto confirmed = std::make_shared<int>(0);
             return probeWheelInert(t.openProbeSheet(false, confirmed), confirmed);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Inert inert = c.open(*this);
        ASSERT_TRUE(inert.control);
        // A finger cannot press it: greyed out, or under something that takes the press.
        EXPECT_TRUE(!inert.control->isEnabled() || !KTTestSupport::isOnTop(inert.control));
        // Nor does the focus rest on it.
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, inert.control.data()) << KTTestSupport::describe(focus).toStdString();
        EXPECT_TRUE(focus && focus->isEnabled() && KTTestSupport::isOnTop(focus))
            << "the focus on " << KTTestSupport::describe(focus).toStdString();

        const QString before = inert.state();
        const QList<Qt::Key> keys = inert.space ? QList<Qt::Key>{Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}
                                                : QList<Qt::Key>{Qt::Key_Return, Qt::Key_Enter};
        for (Qt::Key key : keys) {
            ASSERT_TRUE(inert.keyTarget);
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(inert.keyTarget, &down);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(inert.keyTarget, &up);
            frames(600);
            EXPECT_EQ(inert.state().toStdString(), before.toStdString())
                << QKeySequence(key).toString().toStdString();
        }
        // Tab passes it by.
        const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window.get());
        EXPECT_FALSE(walk.visited.contains(inert.control)) << "Tab reaches it";
        for (QWidget* overlay : window->overlays())
            window->removeOverlay(overlay);
        nav->popToRootViewController(false);
        frames(600);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

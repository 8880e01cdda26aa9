// The desktop's back keys: Escape, the mouse's back button and Alt+Left leave the page in front
// as its edge pan or back arrow does, and nothing else.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTBackKeys.h"
#include "KTButton.h"
#include "KTNavigationBar.h"
#include "KTNavigationController.h"
#include "KTNavigationItem.h"
#include "KTScreenEdgePanGestureRecognizer.h"
#include "KTTabBarController.h"
#include "KTWindow.h"
#include "TestBackKeys.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

using KTTestSupport::BackKey;

class BackKeys : public WindowFixture {
public:
    // The cases below build their windows through these.
    using WindowFixture::window;

    void press(BackKey key, bool autoRepeat = false) {
        KTTestSupport::pressBackKey(window.get(), key, window->rect().center(), autoRepeat);
        settle();
        flushDeletes();
    }
    // The page whose view is under the middle of the window, as the person sees it.
    QString pageInView() const {
        const QPoint at = window->rect().center();
        for (QWidget* w = window->childAt(at); w; w = w->parentWidget())
            for (RecordingPage* p : pages)
                if (p && p->isViewLoaded() && p->view() == w && w->isVisible())
                    return p->name();
        return QString();
    }
    RecordingPage* named(const char* name) {
        auto* p = page(name);
        pages.append(p);
        return p;
    }
    KTNavigationController* stackOf(std::initializer_list<const char*> names) {
        QList<KTViewController*> list;
        for (const char* n : names)
            list.append(named(n));
        auto* nav = new KTNavigationController(list.first());
        for (qsizetype i = 1; i < list.size(); ++i)
            nav->pushViewController(list[i], false);
        return nav;
    }

    QList<QPointer<RecordingPage>> pages;
};

struct Case {
    const char* name;
    // Builds the window and returns the page the person sees before the key.
    std::function<void(BackKeys&)> build;
    const char* before;
    const char* after;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class BackKeyCases : public BackKeys, public ::testing::WithParamInterface<Case> {};

TEST_P(BackKeyCases, LeaveThePageInFrontAsItsPanOrArrowDoes) {
    for (BackKey key : KTTestSupport::AllBackKeys) {
        SCOPED_TRACE(KTTestSupport::backKeyName(key));
        pages.clear();
        window = std::make_unique<KTWindow>();
        window->makeKey();
        GetParam().build(*this);
        window->show();
        settle();
        flushDeletes();
        ASSERT_EQ(pageInView(), QString::fromLatin1(GetParam().before));
        press(key);
        EXPECT_EQ(pageInView(), QString::fromLatin1(GetParam().after));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BackKeyCases,
    ::testing::Values(
        // The stack's edge pan and the bar's own arrow pop one page.
        Case{"pushedPage",
             [](BackKeys& t) {
                 t.window->setRootViewController(t.stackOf({"A", "B", "C"}));
             },
             "C", "B"},
        // No pan (the page turned it off) but the bar's arrow: the arrow pops.
        Case{"arrowWithoutPan",
             [](BackKeys& t) {
                 auto* nav = t.stackOf({"A", "B"});
                 t.window->setRootViewController(nav);
                 nav->topViewController()->setBackSwipeEnabled(false);
             },
             "B", "A"},
        // Neither pan nor arrow: the page has no way back, and keeps the key.
        Case{"noWayBack",
             [](BackKeys& t) {
                 auto* nav = t.stackOf({"A", "B"});
                 t.window->setRootViewController(nav);
                 KTViewController* b = nav->topViewController();
                 b->setBackSwipeEnabled(false);
                 b->setPrefersNavigationBarHidden(true);
                 nav->updateNavigationBar();
             },
             "B", "B"},
        // The root of a stack has nowhere to go.
        Case{"rootPage", [](BackKeys& t) { t.window->setRootViewController(t.stackOf({"A"})); }, "A", "A"},
        // A page's own arrow is what the key presses, whatever it does: this one goes to the root.
        Case{"ownArrow",
             [](BackKeys& t) {
                 auto* nav = t.stackOf({"A", "B", "C"});
                 t.window->setRootViewController(nav);
                 auto* arrow = new QPushButton(QStringLiteral("<"));
                 QObject::connect(arrow, &QPushButton::clicked, nav,
                                  [nav] { nav->popToRootViewController(true); });
                 nav->topViewController()->navigationItem()->setLeftBarWidget(arrow);
                 nav->topViewController()->setBackControl(arrow);
             },
             "C", "A"},
        // A disabled arrow is not pressed; with the pan off too nothing leaves.
        Case{"disabledArrow",
             [](BackKeys& t) {
                 auto* nav = t.stackOf({"A", "B"});
                 t.window->setRootViewController(nav);
                 auto* arrow = new QPushButton(QStringLiteral("<"));
                 arrow->setEnabled(false);
                 QObject::connect(arrow, &QPushButton::clicked, nav, [nav] { nav->popViewController(true); });
                 nav->topViewController()->navigationItem()->setLeftBarWidget(arrow);
                 nav->topViewController()->setBackControl(arrow);
                 nav->interactivePopGestureRecognizer()->setEnabled(false);
             },
             "B", "B"},
        // In a tab: the selected tab's top page leaves, the other tab's stack stays.
        Case{"pageInATab",
             [](BackKeys& t) {
                 auto* tab = new KTTabBarController;
                 tab->setViewControllers({t.stackOf({"T1", "T1b"}), t.stackOf({"T2", "T2b"})});
                 tab->setSelectedIndex(1);
                 t.window->setRootViewController(tab);
             },
             "T2b", "T2"},
        // A page presented over the stack leaves the way it says (here: it dismisses itself); the
        // stack under it stays as it was.
        Case{"presentedPageWithItsOwnWay",
             [](BackKeys& t) {
                 auto* nav = t.stackOf({"A", "B"});
                 t.window->setRootViewController(nav);
                 t.window->show();
                 RecordingPage* card = t.named("Card");
                 card->setModalPresentationStyle(KTModalPresentationOverFullScreen);
                 QPointer<RecordingPage> weak(card);
                 card->setBackAction([weak] {
                     if (weak)
                         weak->dismissViewController(true);
                 });
                 nav->topViewController()->presentViewController(card, false);
             },
             "Card", "B"},
        // A presented page without a way back keeps the key: the stack under it does not move.
        Case{"presentedPageWithoutAWay",
             [](BackKeys& t) {
                 auto* nav = t.stackOf({"A", "B"});
                 t.window->setRootViewController(nav);
                 t.window->show();
                 RecordingPage* sheet = t.named("Sheet");
                 sheet->setModalPresentationStyle(KTModalPresentationOverFullScreen);
                 nav->topViewController()->presentViewController(sheet, false);
             },
             "Sheet", "Sheet"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(BackKeys, ADialogInFrontTakesTheKeyFirst) {
    auto* nav = stackOf({"A", "B"});
    showRoot(nav);
    // A dialog with no cancel of its own (two buttons, none marked) stays, and so does the page.
    auto* dialog = new QWidget;
    auto* one = new KTButton(QStringLiteral("1"), dialog);
    auto* two = new KTButton(QStringLiteral("2"), dialog);
    two->move(0, 60);
    int presses = 0;
    for (KTButton* b : {one, two})
        QObject::connect(b, &QAbstractButton::clicked, [&presses] { ++presses; });
    window->addOverlay(dialog);
    for (BackKey key : KTTestSupport::AllBackKeys) {
        SCOPED_TRACE(KTTestSupport::backKeyName(key));
        press(key);
        EXPECT_EQ(nav->viewControllers().size(), 2);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(presses, 0);
    }
    // A tip that lets touches through, or a floating button, is not in the way.
    window->removeOverlay(dialog);
    auto* tip = new QWidget;
    tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    window->addOverlay(tip);
    auto* floating = new QWidget;
    floating->setGeometry(300, 700, 50, 50);
    window->addOverlay(floating, KTWindow::OverlayFloating);
    press(KTTestSupport::BackEscape);
    EXPECT_EQ(pageInView(), QStringLiteral("A"));
}

// Over a dialog, sheet or list every back key does what the thing's own cancel does, once a
// press, and the page under it stays.
struct LayerCase {
    const char* name;
    // Builds the layer over page B and says where its cancel writes.
    std::function<QWidget*(BackKeys&, QWidget* page, QStringList* log)> build;
    bool onPage; // a page's own sheet rather than a window overlay
};

void PrintTo(const LayerCase& c, std::ostream* os) {
    *os << c.name;
}

class LayerCancelCases : public BackKeys, public ::testing::WithParamInterface<LayerCase> {};

KTButton* loggingButton(const char* title, QWidget* parent, QStringList* log, int y, QWidget* closes) {
    auto* b = new KTButton(QString::fromLatin1(title), parent);
    b->setGeometry(20, y, 200, 40);
    QObject::connect(b, &QAbstractButton::clicked, [log, title, closes] {
        log->append(QString::fromLatin1(title));
        if (closes) {
            KTBackKeys::setClosing(closes);
            closes->hide();
        }
    });
    return b;
}

TEST_P(LayerCancelCases, TheBackKeysRunItsCancelAndLeaveThePage) {
    for (BackKey key : KTTestSupport::AllBackKeys) {
        SCOPED_TRACE(KTTestSupport::backKeyName(key));
        window = std::make_unique<KTWindow>();
        pages.clear();
        auto* nav = stackOf({"A", "B"});
        showRoot(nav);
        QStringList log;
        QWidget* layer = GetParam().build(*this, nav->topViewController()->view(), &log);
        if (GetParam().onPage) {
            window->addCoveringLayer(layer);
            layer->show();
        } else {
            window->addOverlay(layer);
        }
        ASSERT_EQ(window->frontLayer(), layer);
        press(key);
        EXPECT_EQ(log, QStringList{QStringLiteral("cancel")});
        EXPECT_EQ(nav->viewControllers().size(), 2);
        // Once gone, the next press is the page's again.
        if (!layer->isHidden())
            layer->hide();
        if (!GetParam().onPage)
            window->removeOverlay(layer);
        press(key);
        EXPECT_EQ(log, QStringList{QStringLiteral("cancel")});
        EXPECT_EQ(pageInView(), QStringLiteral("A"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layers, LayerCancelCases,
    ::testing::Values(
        // A dialog: its cancel, not its other button.
        LayerCase{"dialogWithCancel",
                  [](BackKeys&, QWidget*, QStringList* log) {
                      auto* d = new QWidget;
                      loggingButton("ok", d, log, 100, d);
                      KTBackKeys::setCancelControl(loggingButton("cancel", d, log, 200, d));
                      return d;
                  },
                  false},
        // A notice with a single button: that button.
        LayerCase{"singleButton",
                  [](BackKeys&, QWidget*, QStringList* log) {
                      auto* d = new QWidget;
                      loggingButton("cancel", d, log, 100, d);
                      return d;
                  },
                  false},
        // A list closes as a tap outside does, not by pressing its one item.
        LayerCase{"listClosesAsATapOutside",
                  [](BackKeys&, QWidget*, QStringList* log) {
                      auto* list = new QWidget;
                      loggingButton("item", list, log, 100, list);
                      KTBackKeys::setCancelAction(list, [log, list] {
                          log->append(QStringLiteral("cancel"));
                          KTBackKeys::setClosing(list);
                      });
                      return list;
                  },
                  false},
        // A page's own sheet: its "返回".
        LayerCase{"pageSheet",
                  [](BackKeys&, QWidget* page, QStringList* log) {
                      auto* sheet = new QWidget(page);
                      sheet->setGeometry(page->rect());
                      KTBackKeys::setCancelControl(loggingButton("cancel", sheet, log, 500, sheet));
                      loggingButton("other", sheet, log, 600, sheet);
                      return sheet;
                  },
                  true}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

TEST_F(BackKeys, ALayerOnItsWayOutTakesTheKeyAndNothingMore) {
    auto* nav = stackOf({"A", "B"});
    showRoot(nav);
    QStringList log;
    auto* dialog = new QWidget;
    // A fading dialog is still in front: a second press neither cancels it again nor leaves B.
    KTBackKeys::setCancelControl(loggingButton("cancel", dialog, &log, 100, nullptr));
    QObject::connect(dialog->findChild<KTButton*>(), &QAbstractButton::clicked,
                     [dialog] { KTBackKeys::setClosing(dialog); });
    window->addOverlay(dialog);
    press(KTTestSupport::BackEscape);
    press(KTTestSupport::BackEscape);
    press(KTTestSupport::BackMouseButton);
    EXPECT_EQ(log, QStringList{QStringLiteral("cancel")});
    EXPECT_EQ(nav->viewControllers().size(), 2);
}

TEST_F(BackKeys, APageOwnSheetTakesTheKeyWhileShown) {
    auto* nav = stackOf({"A", "B"});
    showRoot(nav);
    auto* sheet = new QWidget(nav->topViewController()->view());
    sheet->setGeometry(nav->topViewController()->view()->rect());
    window->addCoveringLayer(sheet);
    sheet->show();
    press(KTTestSupport::BackEscape);
    EXPECT_EQ(pageInView(), QStringLiteral("B"));
    sheet->hide();
    press(KTTestSupport::BackEscape);
    EXPECT_EQ(pageInView(), QStringLiteral("A"));
}

TEST_F(BackKeys, OnePressLeavesOnePage) {
    auto* nav = stackOf({"A", "B", "C", "D"});
    showRoot(nav);
    // A second press while the page is still sliding out, or the key held down, goes nowhere.
    const auto send = [this](bool autoRepeat) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(window.get(), &down);
    };
    send(false);
    ASSERT_TRUE(nav->isTransitioning());
    send(false);
    send(true);
    settle();
    flushDeletes();
    EXPECT_EQ(pageInView(), QStringLiteral("C"));
    send(true);
    settle();
    EXPECT_EQ(pageInView(), QStringLiteral("C"));
}

TEST_F(BackKeys, AKeyHeldDownGoesBackOnePage) {
    auto* nav = stackOf({"A", "B", "C", "D"});
    showRoot(nav);
    // X gives a held key as release and press pairs at one time stamp, which Qt does not always
    // mark as repeats; a new press comes later.
    const auto send = [this](QEvent::Type type, quint64 time) {
        QKeyEvent e(type, Qt::Key_Left, Qt::AltModifier);
        e.setTimestamp(time);
        QApplication::sendEvent(window.get(), &e);
    };
    send(QEvent::KeyPress, 1000);
    for (quint64 t = 1500; t <= 2500; t += 33) {
        send(QEvent::KeyRelease, t);
        send(QEvent::KeyPress, t);
        settle();
        flushDeletes();
    }
    send(QEvent::KeyRelease, 2600);
    EXPECT_EQ(pageInView(), QStringLiteral("C"));
    send(QEvent::KeyPress, 2800);
    send(QEvent::KeyRelease, 2900);
    settle();
    flushDeletes();
    EXPECT_EQ(pageInView(), QStringLiteral("B"));
}

TEST_F(BackKeys, TheKeyReachesTheWindowFromAFieldWithFocus) {
    auto* nav = stackOf({"A", "B"});
    showRoot(nav);
    auto* field = new QLineEdit(nav->topViewController()->view());
    field->setGeometry(20, 200, 200, 30);
    field->show();
    QApplication::setActiveWindow(window.get());
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    // Other keys stay the field's: Left without Alt moves its cursor.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(field, &left);
    settle();
    EXPECT_EQ(pageInView(), QStringLiteral("B"));
    press(KTTestSupport::BackAltLeft);
    EXPECT_EQ(pageInView(), QStringLiteral("A"));
}

} // namespace

// A pane whose widgets live in a native window of their own inside the app's window: what lies
// over it still shows, and the window's keys work from inside it.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTButton.h"
#include "KTKeyboard.h"
#include "KTNativePane.h"
#include "KTNavigationController.h"
#include "KTScrollView.h"
#include "KTWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>

namespace {

// Page "A" at the root, page "B" pushed over it holding a pane below a button, with a field in
// the pane's content.
class NativePane : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        a = page("A");
        b = page("B");
        nav = new KTNavigationController(a);
        showRoot(nav);
        nav->pushViewController(b, false);
        settle();
        button = new KTButton(b->view());
        button->setGeometry(20, 100, 120, 40);
        button->show();
        // The native window itself, also on the offscreen platform (which says it cannot place
        // one window in another, and shows nothing either way).
        pane = new KTNativePane(b->view(), KTNativePane::Embedding::Always);
        pane->setGeometry(0, 160, b->view()->width(), 400);
        field = new QLineEdit(pane->content());
        field->setGeometry(10, 10, 200, 30);
        pane->show();
        settle();
    }
    // p, a point of the window, as a point of the pane.
    QPoint inPane(const QPoint& p) const { return pane->mapFrom(window.get(), p); }
    void key(QWidget* to, int k) {
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(to, &up);
        settle();
        flushDeletes();
    }

    RecordingPage* a = nullptr;
    RecordingPage* b = nullptr;
    KTNavigationController* nav = nullptr;
    KTButton* button = nullptr;
    QPointer<KTNativePane> pane;
    QLineEdit* field = nullptr;
};

// The pane's window lies above everything the app's window paints: a floating overlay over it is
// cut out of it, and a dialog over the whole window hides it, until they go.
TEST_F(NativePane, WhatLiesOverThePaneShowsThroughItsWindow) {
    ASSERT_TRUE(pane->contentWindow());
    const QRegion whole(pane->rect());
    EXPECT_EQ(pane->shownRegion(), whole);
    EXPECT_TRUE(pane->contentWindow()->isVisible());
    EXPECT_TRUE(pane->contentWindow()->mask().isEmpty());

    auto* ball = new QWidget;
    window->addOverlay(ball, KTWindow::OverlayFloating);
    ball->setGeometry(300, 300, 60, 60);
    ball->show();
    EXPECT_EQ(window->childAt(330, 330), ball);
    EXPECT_FALSE(pane->shownRegion().contains(inPane(QPoint(330, 330))));
    EXPECT_TRUE(pane->shownRegion().contains(inPane(QPoint(100, 330))));
    EXPECT_EQ(pane->contentWindow()->mask(), pane->shownRegion());
    EXPECT_TRUE(pane->contentWindow()->isVisible());

    auto* dialog = new QWidget;
    window->addOverlay(dialog);
    dialog->show();
    EXPECT_EQ(window->childAt(100, 330), dialog);
    EXPECT_TRUE(pane->shownRegion().isEmpty());
    EXPECT_FALSE(pane->contentWindow()->isVisible());

    window->removeOverlay(dialog);
    settle();
    flushDeletes();
    EXPECT_TRUE(pane->contentWindow()->isVisible());
    EXPECT_FALSE(pane->shownRegion().contains(inPane(QPoint(330, 330))));
    EXPECT_TRUE(pane->shownRegion().contains(inPane(QPoint(100, 330))));

    window->removeOverlay(ball);
    settle();
    flushDeletes();
    EXPECT_EQ(pane->shownRegion(), whole);
    EXPECT_TRUE(pane->contentWindow()->mask().isEmpty());

    // A page leaving hides its pane with it.
    nav->popViewController(false);
    settle();
    EXPECT_TRUE(pane.isNull() || !pane->contentWindow() || !pane->contentWindow()->isVisible());
}

// The content's widgets belong to the app's window: Tab from the pane's field gives the keyboard
// back to the window, and Escape there leaves the page as it does anywhere on it.
TEST_F(NativePane, TheWindowsKeysWorkFromInsideThePane) {
    EXPECT_EQ(KTNativePane::windowOf(field), window.get());
    EXPECT_EQ(KTNativePane::paneOf(field), pane.data());

    // The field has the keyboard in the pane's own window; Tab gives it back to the app's window.
    pane->setFocus(Qt::TabFocusReason);
    field->setFocus(Qt::OtherFocusReason);
    key(field, Qt::Key_Tab);
    EXPECT_EQ(QGuiApplication::focusWindow(), window->windowHandle());

    key(field, Qt::Key_Escape);
    EXPECT_EQ(nav->topViewController(), a);
}

// Tab from the button puts the focus on the pane: its ring is drawn whole over the pane (every
// side and corner of its band cut out of the pane's window, none left to the content), and the
// keys the pane holds scroll its content as a browser's do.
TEST_F(NativePane, ThePanesRingIsWholeAndItsKeysScrollTheContent) {
    delete field;
    auto* document = new KTScrollView(pane->content());
    auto* text = new QWidget;
    text->resize(300, 3000);
    document->setWidget(text);
    document->setGeometry(pane->content()->rect());
    document->show();
    settle();
    QApplication::setActiveWindow(window.get());
    // The ring shows on the button first, and goes on to the pane with Tab.
    for (int i = 0; i < 4 && window->focusWidget() != button; ++i)
        key(window->focusWidget() ? window->focusWidget() : window.get(), Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), button);
    QWidget* ring = KTKeyboard::of(window.get())->focusRing();
    ASSERT_TRUE(ring->isVisible());
    ASSERT_EQ(ring->size(), button->size());
    key(button, Qt::Key_Tab);
    // Where the window system leaves the app's window the active one (no window manager to hand
    // the pane's window the keyboard), the pane keeps the window's keys.
    QApplication::setActiveWindow(window.get());
    pane->setFocus(Qt::OtherFocusReason);
    settle();
    ASSERT_EQ(window->focusWidget(), pane.data());
    ASSERT_TRUE(ring->isVisible());
    const QRect r = ring->geometry();
    EXPECT_EQ(r, QRect(pane->mapTo(window.get(), QPoint(0, 0)), pane->size()));
    const QPoint band[] = {{r.left() + 1, r.center().y()}, {r.right() - 1, r.center().y()},
                           {r.center().x(), r.top() + 1},  {r.center().x(), r.bottom() - 1},
                           {r.left() + 3, r.top() + 8},    {r.right() - 3, r.bottom() - 8},
                           {r.right() - 8, r.top() + 3},   {r.left() + 8, r.bottom() - 3}};
    for (const QPoint& p : band)
        EXPECT_FALSE(pane->shownRegion().contains(inPane(p)))
            << p.x() << "," << p.y() << " of the ring is under the pane's window";
    EXPECT_TRUE(pane->shownRegion().contains(inPane(r.center())));
    EXPECT_EQ(pane->contentWindow()->mask(), pane->shownRegion());

    // The keys the pane holds go on to its content.
    QScrollBar* bar = document->verticalScrollBar();
    key(pane, Qt::Key_PageDown);
    const int afterPageDown = bar->value();
    EXPECT_GT(afterPageDown, 200);
    key(pane, Qt::Key_Space);
    EXPECT_GT(bar->value(), afterPageDown);
    key(pane, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    key(pane, Qt::Key_Up);
    EXPECT_LT(bar->value(), bar->maximum());
    key(pane, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(window->focusWidget(), pane.data());
}

} // namespace

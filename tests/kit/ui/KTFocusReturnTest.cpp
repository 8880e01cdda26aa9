// The memory of what opened what: a page, sheet or dialog opened by a click, a tap on a row that
// takes no focus from the mouse, or a key knows the control it opened from, and the focus goes
// back there when it closes; pages of screens built again stand in once for those they replace.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTButton.h"
#include "KTFocusReturn.h"
#include "KTKeyboard.h"
#include "KTNavigationController.h"
#include "KTWindow.h"
#include "TestKeyboardWalk.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {

using KTTestSupport::pressKey;

// A row: the keyboard reaches it, a click gives it no focus, and its tap does something.
class Row : public QWidget {
public:
    Row(const QString& name, QWidget* parent, const QRect& at) : QWidget(parent) {
        setObjectName(name);
        setFocusPolicy(Qt::TabFocus);
        setGeometry(at);
        show();
    }
    std::function<void()> tapped;

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (rect().contains(e->position().toPoint()) && tapped)
            tapped();
    }
};

class FocusReturnMemory : public NavigationFixture {
protected:
    void SetUp() override {
        NavigationFixture::SetUp();
        QApplication::setActiveWindow(window.get());
        memory = KTKeyboard::of(window.get())->focusReturn();
        ASSERT_TRUE(memory);
    }
    void step() {
        settle();
        QApplication::processEvents();
        flushDeletes();
    }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    bool tabTo(const QWidget* w) {
        for (int i = 0; i < 12 && QApplication::focusWidget() != w; ++i)
            pressKey(window.get(), Qt::Key_Tab);
        return QApplication::focusWidget() == w;
    }
    static std::string focusName() {
        return KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    }
    KTFocusReturn* memory = nullptr;
};

enum Opens : int { OpensPage, OpensSheet };
enum By : int { ByClick, ByKey };

} // namespace

// Each way in, each kind of thing opened: the memory names the opener while it is open, and the
// focus is back on it once it closed, with the ring after a key, without it after a click; never
// on the window, never on the page's first control.
TEST_F(FocusReturnMemory, KnowsWhatOpenedAPageOrASheetHoweverItWasOpened) {
    QWidget* view = root->view();
    auto* first = new KTButton(QStringLiteral("first"), view);
    first->setObjectName(QStringLiteral("first"));
    first->setGeometry(20, 100, 300, 40);
    first->show();
    auto* row = new Row(QStringLiteral("row"), view, QRect(0, 300, 375, 50));
    new Row(QStringLiteral("next"), view, QRect(0, 360, 375, 50));
    QPointer<QObject> opened;
    QPointer<KTButton> done;
    Opens opens = OpensPage;
    row->tapped = [&] {
        if (opens == OpensPage) {
            RecordingPage* next = page("B");
            done = new KTButton(QStringLiteral("back"), next->view());
            done->setGeometry(20, 100, 100, 40);
            QObject::connect(done, &QAbstractButton::clicked, nav, [this] { nav->popViewController(false); });
            nav->pushViewController(next, false);
            opened = next;
        } else {
            auto* sheet = new QWidget;
            done = new KTButton(QStringLiteral("done"), sheet);
            done->setGeometry(20, 600, 300, 40);
            QObject::connect(done, &QAbstractButton::clicked, window.get(),
                             [this, sheet] { window->removeOverlay(sheet); });
            window->addOverlay(sheet);
            opened = sheet;
        }
    };
    for (Opens what : {OpensPage, OpensSheet})
        for (By open : {ByClick, ByKey})
            for (By close : {ByClick, ByKey}) {
                SCOPED_TRACE(std::string(what == OpensPage ? "page" : "sheet") +
                             (open == ByKey ? ", opened by key" : ", opened by click") +
                             (close == ByKey ? ", closed by key" : ", closed by click"));
                opens = what;
                if (open == ByKey) {
                    ASSERT_TRUE(tabTo(row)) << focusName();
                    // Left there by a click: the first key only shows the ring.
                    if (!KTKeyboard::of(window.get())->focusRing()->isVisible()) {
                        pressKey(window.get(), Qt::Key_Return);
                        step();
                        ASSERT_FALSE(opened) << "a key pressed a control without its ring";
                    }
                    pressKey(window.get(), Qt::Key_Return);
                } else {
                    // The focus elsewhere as the click comes: on the page's first control.
                    first->setFocus(Qt::TabFocusReason);
                    click(row);
                }
                step();
                ASSERT_TRUE(opened && done);
                EXPECT_EQ(memory->openerOf(opened), row);
                if (close == ByKey) {
                    ASSERT_TRUE(tabTo(done)) << focusName();
                    pressKey(window.get(), Qt::Key_Return);
                } else {
                    click(done);
                }
                step();
                EXPECT_EQ(QApplication::focusWidget(), row) << focusName();
                QWidget* ring = KTKeyboard::of(window.get())->focusRing();
                if (close == ByKey)
                    EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, row));
                else
                    EXPECT_FALSE(ring->isVisible());
            }
}

// The memory on its own: a press since the focus last moved is what a sheet opens from, a key
// after it gives that back to the focus, and what closes answers with the opener.
TEST_F(FocusReturnMemory, APressIsTheOpenerUntilAKeyOrTheFocusMoves) {
    QWidget* view = root->view();
    auto* focused = new Row(QStringLiteral("focused"), view, QRect(0, 100, 375, 50));
    auto* pressed = new Row(QStringLiteral("pressed"), view, QRect(0, 200, 375, 50));
    auto* third = new Row(QStringLiteral("third"), view, QRect(0, 300, 375, 50));
    focused->setFocus(Qt::TabFocusReason);
    step();
    struct Case {
        const char* name;
        std::function<void()> before;
        QWidget* opener;
    } cases[] = {
        {"a press", [&] { memory->notePress(pressed, root); }, pressed},
        {"a press, then a key",
         [&] {
             memory->notePress(pressed, root);
             memory->noteKey();
         },
         focused},
        {"a press, then the focus moved",
         [&] {
             memory->notePress(pressed, root);
             third->setFocus(Qt::TabFocusReason);
         },
         third},
        {"the focus alone", [] {}, focused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        auto* layer = new QWidget(window.get());
        layer->setGeometry(window->rect());
        layer->show();
        memory->layerOpened(layer, QApplication::focusWidget(), root, nullptr);
        EXPECT_TRUE(memory->isOpen(layer));
        EXPECT_EQ(memory->openerOf(layer), c.opener);
        KTFocusReturn::Whereabouts opener;
        bool closed = false;
        layer->hide();
        EXPECT_EQ(memory->layersClosed(nullptr, &opener, &closed), c.opener);
        EXPECT_TRUE(closed);
        EXPECT_EQ(opener.control, c.opener);
        EXPECT_FALSE(memory->isOpen(layer));
        delete layer;
        focused->setFocus(Qt::TabFocusReason);
        step();
    }
}

// Screens built again around the page in front (another language): each page they were built with
// stands in for its own, and takes the focus where it was; a page of the same class opened later
// on the new screens is a new visit, with nothing to go back to.
TEST_F(FocusReturnMemory, ScreensBuiltAgainStandInOnceForThePagesTheyReplace) {
    struct Screen {
        RecordingPage* page;
        KTButton* top;
        KTButton* row;
    };
    const auto screen = [this] {
        RecordingPage* home = page("home");
        const auto button = [home](const char* name, int y) {
            auto* b = new KTButton(QString::fromLatin1(name), home->view());
            b->setObjectName(QString::fromLatin1(name));
            b->setGeometry(20, y, 300, 40);
            return b;
        };
        return Screen{home, button("top", 100), button("row", 300)};
    };
    Screen before = screen();
    nav = nullptr;
    window->setRootViewController(new KTNavigationController(before.page));
    step();
    ASSERT_TRUE(tabTo(before.row));
    EXPECT_TRUE(memory->knows(before.page));

    Screen rebuilt = screen();
    auto* newNav = new KTNavigationController(rebuilt.page);
    window->setRootViewController(newNav);
    step();
    EXPECT_TRUE(memory->comesBack(rebuilt.page));
    EXPECT_EQ(QApplication::focusWidget(), rebuilt.row) << focusName();
    EXPECT_EQ(memory->returnOn(rebuilt.page, KTKeyboard::of(window.get())->focusChain()), rebuilt.row);
    // Another page of its class, opened later on these screens: a new visit, on its first control.
    Screen later = screen();
    EXPECT_FALSE(memory->comesBack(later.page));
    newNav->pushViewController(later.page, false);
    step();
    EXPECT_EQ(QApplication::focusWidget(), later.top) << focusName();
}

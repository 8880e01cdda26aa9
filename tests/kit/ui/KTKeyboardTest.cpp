// The keyboard of a desktop user: Tab walks the controls in front in reading order and rings the
// one with the focus, Return and Space press it, and no key reaches what lies under a dialog, a
// sheet or a page in front.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTBackKeys.h"
#include "KTBoxView.h"
#include "KTButton.h"
#include "KTCollectionView.h"
#include "KTCollectionViewFlowLayout.h"
#include "KTFocusParts.h"
#include "KTKeyboard.h"
#include "KTNavigationController.h"
#include "KTScrollView.h"
#include "KTTableView.h"
#include "KTWindow.h"
#include "TestKeyboardWalk.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QWindow>

#include <utility>
#include <vector>

namespace {

using KTTestSupport::pressKey;

// A control that answers a finger's tap, as a row or a card does.
class Tappable : public QWidget {
public:
    explicit Tappable(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::TabFocus); }
    int taps = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (rect().contains(e->position().toPoint()))
            ++taps;
    }
};

// A list that makes its rows as they come into sight and takes their cells back as they leave it,
// each row in a colour of its own, with bars laid over its top and its foot as a page's bars lie
// over a list that runs on under them. The list keeps room at its start and its end for its first
// and last rows to clear the bars.
struct BarredList : KTTableViewDataSource {
    static constexpr int kRows = 40;
    static constexpr int kRowHeight = 100;
    explicit BarredList(QWidget* page) {
        table = new KTTableView(KTTableView::StylePlain, page);
        table->setObjectName(QStringLiteral("list"));
        table->setGeometry(0, 100, 375, 600);
        table->setRowHeight(kRowHeight);
        table->setSeparatorHidden(true);
        table->registerCell(QStringLiteral("row"), [] { return new KTTableViewCell(QStringLiteral("row")); });
        auto* start = new QWidget;
        start->resize(375, 50);
        table->setTableHeaderView(start);
        auto* end = new QWidget;
        end->resize(375, 80);
        table->setTableFooterView(end);
        table->setDataSource(this);
        table->show();
        topBar = bar(page, QRect(0, 100, 375, 50), QStringLiteral("topBar"));
        footBar = bar(page, QRect(0, 620, 375, 80), QStringLiteral("footBar"));
    }
    static QWidget* bar(QWidget* page, const QRect& at, const QString& name) {
        auto* b = new QWidget(page);
        b->setObjectName(name);
        b->setAutoFillBackground(true);
        QPalette palette = b->palette();
        palette.setColor(QPalette::Window, QColor(30, 30, 30));
        b->setPalette(palette);
        b->setGeometry(at);
        b->show();
        b->raise();
        return b;
    }
    static QColor colourOf(int row) { return QColor::fromHsv(row * 37 % 360, 160, 230); }
    int numberOfRows(KTTableView*, int) override { return kRows; }
    KTTableViewCell* cellForRow(KTTableView* t, const KTIndexPath& ip) override {
        KTTableViewCell* cell = t->dequeueReusableCell(QStringLiteral("row"));
        cell->setBackgroundColor(colourOf(ip.row));
        return cell;
    }
    static QRect placeOf(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }
    // The part of the list no bar lies over, in the window.
    QRect clear() const {
        const QRect list = placeOf(table);
        return QRect(QPoint(list.left(), placeOf(topBar).bottom() + 1),
                     QPoint(list.right(), placeOf(footBar).top() - 1));
    }
    static int rowOf(const QWidget* w) {
        auto* cell = qobject_cast<const KTTableViewCell*>(w);
        return cell && cell->isVisible() ? cell->indexPath().row : -1;
    }
    // The rows wholly in the clear part, first to last.
    QList<int> wholeRows() const {
        QList<int> rows;
        for (KTTableViewCell* cell : table->visibleCells())
            if (cell->isVisible() && clear().contains(placeOf(cell)))
                rows.append(cell->indexPath().row);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Where the clear part of the list shows something else than the row that stands there, as
    // the person sees it; empty when every row there is drawn.
    QString unpainted() const {
        const QImage shot = table->window()->grab().toImage();
        const QRect list = placeOf(table);
        const int offset = table->verticalScrollBar()->value();
        // Clear of the edges of the clear part too, where a ring cut by a bar runs.
        for (int y = clear().top() + 8; y <= clear().bottom() - 8; y += 5) {
            const int inContent = y - list.top() + offset - 50;
            // Clear of each row's edges, where the ring may run.
            if (inContent < 0 || inContent >= kRows * kRowHeight || inContent % kRowHeight < 8 ||
                inContent % kRowHeight > kRowHeight - 8)
                continue;
            const int row = inContent / kRowHeight;
            if (shot.pixel(40, y) != colourOf(row).rgb())
                return QStringLiteral("row %1 not drawn at y %2 (%3 there)")
                    .arg(row)
                    .arg(y)
                    .arg(shot.pixelColor(40, y).name());
        }
        return {};
    }
    KTTableView* table = nullptr;
    QWidget* topBar = nullptr;
    QWidget* footBar = nullptr;
};

class Keyboard : public NavigationFixture {
protected:
    void SetUp() override {
        NavigationFixture::SetUp();
        QApplication::setActiveWindow(window.get());
    }
    KTButton* button(const QString& title, QWidget* parent, const QRect& at, int* clicks = nullptr) {
        auto* b = new KTButton(title, parent);
        b->setObjectName(title);
        b->setGeometry(at);
        b->show();
        if (clicks)
            QObject::connect(b, &QAbstractButton::clicked, [clicks] { ++*clicks; });
        return b;
    }
    QWidget* pageView() const { return nav->topViewController()->view(); }
    // Runs what the screens built or closed meanwhile: moves, deletions, the focus checks.
    void step() {
        settle();
        QApplication::processEvents();
        flushDeletes();
        QApplication::processEvents();
    }
    // Tabs on to the control, a few stops at most; whether the focus is there.
    bool tabTo(const QWidget* w) {
        for (int i = 0; i < 10 && QApplication::focusWidget() != w; ++i)
            pressKey(window.get(), Qt::Key_Tab);
        return QApplication::focusWidget() == w;
    }
    static std::string focusName() {
        return KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    }
    QStringList visitedNames(const KTTestSupport::TabWalk& walk) const {
        QStringList out;
        for (const auto& w : walk.visited)
            out << (w ? w->objectName() : QStringLiteral("(gone)"));
        return out;
    }
    QWidget* ring() const { return KTKeyboard::of(window.get())->focusRing(); }
};

TEST_F(Keyboard, TabWalksTheControlsInReadingOrderAndRingsEach) {
    // Made in another order than they are read; one hidden, one disabled.
    button(QStringLiteral("last"), pageView(), QRect(200, 400, 120, 40));
    auto* field = new QLineEdit(pageView());
    field->setObjectName(QStringLiteral("field"));
    field->setGeometry(20, 300, 300, 40);
    field->setText(QStringLiteral("1234"));
    field->setCursorPosition(4);
    field->show();
    button(QStringLiteral("topRight"), pageView(), QRect(200, 120, 120, 40));
    button(QStringLiteral("topLeft"), pageView(), QRect(20, 130, 120, 30));
    button(QStringLiteral("hidden"), pageView(), QRect(20, 200, 120, 40))->hide();
    button(QStringLiteral("disabled"), pageView(), QRect(200, 200, 120, 40))->setEnabled(false);

    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window.get());
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(visitedNames(walk), (QStringList{QStringLiteral("topLeft"), QStringLiteral("topRight"),
                                               QStringLiteral("field"), QStringLiteral("last")}));
    // Tabbed into, the field keeps its text unselected, with the caret where it was.
    pressKey(window.get(), Qt::Key_Tab);
    pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field);
    EXPECT_FALSE(field->hasSelectedText());
    QTest::keyClicks(field, QStringLiteral("5"));
    EXPECT_EQ(field->text(), QStringLiteral("12345"));
    // Shift+Tab walks back; the ring follows.
    pressKey(window.get(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("topRight"));
    EXPECT_TRUE(ring()->isVisible());
    QWidget* topRight = QApplication::focusWidget();
    EXPECT_TRUE(KTTestSupport::ringMarks(ring(), topRight));
}

TEST_F(Keyboard, TheArrowsOnAButtonMoveTheFocusAlongTheTabOrderWithItsRing) {
    // Qt's buttons take the arrows as a walk of their own; it goes the keyboard's way, past what
    // is hidden, and never leaves the focus on nothing.
    button(QStringLiteral("third"), pageView(), QRect(20, 300, 120, 40));
    button(QStringLiteral("first"), pageView(), QRect(20, 120, 120, 40));
    button(QStringLiteral("hidden"), pageView(), QRect(20, 200, 120, 40))->hide();
    button(QStringLiteral("second"), pageView(), QRect(200, 120, 120, 40));
    pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("first"));
    const struct {
        Qt::Key key;
        const char* lands;
    } steps[] = {{Qt::Key_Down, "second"},
                 {Qt::Key_Right, "third"},
                 {Qt::Key_Up, "second"},
                 {Qt::Key_Left, "first"},
                 {Qt::Key_Left, "third"}};
    for (const auto& step : steps) {
        pressKey(window.get(), step.key);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_EQ(focus->objectName(), QLatin1String(step.lands)) << "after key " << step.key;
        EXPECT_TRUE(focus->isVisible());
        EXPECT_TRUE(ring()->isVisible());
        EXPECT_TRUE(KTTestSupport::ringMarks(ring(), focus)) << step.lands;
    }
}

TEST_F(Keyboard, ReturnAndSpacePressTheControlWithTheFocusOnce) {
    int clicks = 0;
    button(QStringLiteral("button"), pageView(), QRect(20, 120, 200, 40), &clicks);
    auto* row = new Tappable(pageView());
    row->setGeometry(0, 200, 375, 50);
    row->show();
    pressKey(window.get(), Qt::Key_Tab);
    pressKey(window.get(), Qt::Key_Return);
    pressKey(window.get(), Qt::Key_Space);
    // Held down, the keys press nothing more.
    pressKey(window.get(), Qt::Key_Return, Qt::NoModifier, true);
    pressKey(window.get(), Qt::Key_Space, Qt::NoModifier, true);
    EXPECT_EQ(clicks, 2);
    pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), row);
    pressKey(window.get(), Qt::Key_Return);
    pressKey(window.get(), Qt::Key_Space);
    EXPECT_EQ(row->taps, 2);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Keyboard, KeysFromThePlatformWorkWhileTheWindowWasNeverActivated) {
    // Without a window manager nothing activates the window, yet the keys under the pointer reach
    // it: the platform hands them to the window's own focus widget.
    int clicks = 0;
    button(QStringLiteral("getCode"), pageView(), QRect(20, 300, 300, 40), &clicks);
    auto* field = new QLineEdit(pageView());
    field->setGeometry(20, 200, 300, 40);
    field->show();
    field->setFocus();
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    ASSERT_NE(QApplication::activeWindow(), window.get());
    ASSERT_EQ(window->focusWidget(), field);

    QWindow* native = window->windowHandle();
    ASSERT_TRUE(native);
    QTest::keyClick(native, Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget()->objectName(), QStringLiteral("getCode"));
    EXPECT_TRUE(ring()->isVisible());
    EXPECT_TRUE(KTTestSupport::ringMarks(ring(), window->focusWidget()));
    QTest::keyClick(native, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    // Back the other way, the field takes the keys typed into it.
    QTest::keyClick(native, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(window->focusWidget(), field);
    EXPECT_FALSE(ring()->isVisible());
    QTest::keyClick(native, '1');
    QTest::keyClick(native, '3');
    EXPECT_EQ(field->text(), QStringLiteral("13"));
}

TEST_F(Keyboard, KeysStayInsideADialogUntilItCloses) {
    int under = 0;
    KTButton* opener = button(QStringLiteral("under"), pageView(), QRect(20, 120, 200, 40), &under);
    pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), opener);

    auto* dialog = new QWidget;
    int ok = 0;
    int cancel = 0;
    KTButton* okButton = button(QStringLiteral("ok"), dialog, QRect(200, 400, 100, 40), &ok);
    KTButton* cancelButton = button(QStringLiteral("cancel"), dialog, QRect(40, 400, 100, 40), &cancel);
    KTBackKeys::setDefaultControl(okButton);
    KTBackKeys::setCancelControl(cancelButton);
    QObject::connect(cancelButton, &QAbstractButton::clicked, window.get(),
                     [this, dialog] { window->removeOverlay(dialog); });
    window->addOverlay(dialog);

    // The page's button under the dialog neither keeps the focus nor takes a key: the focus is on
    // the dialog's default button, with the ring, and Return presses it, once however long it is
    // held.
    EXPECT_EQ(QApplication::focusWidget(), okButton);
    EXPECT_TRUE(ring()->isVisible());
    EXPECT_TRUE(KTTestSupport::ringMarks(ring(), okButton));
    pressKey(window.get(), Qt::Key_Return);
    pressKey(window.get(), Qt::Key_Return, Qt::NoModifier, true);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(under, 0);
    // Tab walks the dialog's two buttons and nothing under it.
    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window.get());
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(visitedNames(walk), (QStringList{QStringLiteral("cancel"), QStringLiteral("ok")}));
    // Space presses the one with the focus: "ok" again, then "cancel", which closes the dialog.
    ASSERT_EQ(QApplication::focusWidget(), cancelButton);
    pressKey(window.get(), Qt::Key_Tab);
    pressKey(window.get(), Qt::Key_Space);
    EXPECT_EQ(ok, 2);
    pressKey(window.get(), Qt::Key_Tab);
    pressKey(window.get(), Qt::Key_Space);
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(under, 0);
    flushDeletes();
    // Closed, the focus is back where it was.
    EXPECT_EQ(QApplication::focusWidget(), opener);
    EXPECT_TRUE(ring()->isVisible());
}

TEST_F(Keyboard, NothingCoveredOrHiddenKeepsTheFocus) {
    int under = 0;
    KTButton* a = button(QStringLiteral("a"), pageView(), QRect(20, 120, 200, 40), &under);
    pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), a);
    // A page pushed over it: Space does not reach the page under it, Tab starts on the new page.
    auto* top = page("B");
    int onTop = 0;
    KTButton* b = button(QStringLiteral("b"), top->view(), QRect(20, 300, 200, 40), &onTop);
    nav->pushViewController(top, true);
    settle();
    pressKey(window.get(), Qt::Key_Space);
    EXPECT_EQ(under, 0);
    EXPECT_TRUE(QApplication::focusWidget() == nullptr || !QApplication::focusWidget()->isVisible() ||
                KTTestSupport::isOnTop(QApplication::focusWidget()) ||
                QApplication::focusWidget() == window.get())
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window.get());
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walk.visited.contains(b));
    EXPECT_FALSE(walk.visited.contains(a));
    // The focused button hides: the focus leaves it for no control rather than one under a page.
    while (QApplication::focusWidget() != b)
        pressKey(window.get(), Qt::Key_Tab);
    b->hide();
    QApplication::processEvents();
    // It goes to what the page in front still offers (its bar's back arrow), never under it.
    QWidget* now = QApplication::focusWidget();
    EXPECT_NE(now, b);
    EXPECT_NE(now, a);
    if (now != window.get()) {
        EXPECT_TRUE(now->isVisible() && KTTestSupport::isOnTop(now))
            << KTTestSupport::describe(now).toStdString();
        EXPECT_TRUE(ring()->isVisible());
    }
    EXPECT_EQ(under, 0);
}

TEST_F(Keyboard, AControlOutOfSightInAListIsBroughtIntoView) {
    auto* list = new KTScrollView(pageView());
    list->setGeometry(0, 100, 375, 300);
    auto* content = new QWidget;
    content->resize(375, 2000);
    list->setWidget(content);
    list->show();
    QList<KTButton*> rows;
    for (int i = 0; i < 20; ++i)
        rows << button(QStringLiteral("row%1").arg(i), content, QRect(0, i * 100, 375, 90));
    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window.get());
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(walk.visited.size(), 20);
    ASSERT_FALSE(walk.visited.isEmpty());
    EXPECT_EQ(walk.visited.last(), rows.last());
}

// Page Down and Page Up in a list page through its rows: every row in sight is drawn, none is
// passed without having been wholly in sight, and the focus goes to a row wholly clear of the bars
// over the list (the first after Page Down, the last after Page Up), with its ring. Home and End
// go to the ends; Tab goes on from the row the focus is on.
TEST_F(Keyboard, TheArrowsOnARowMoveTheFocusAlongTheListWithItsRing) {
    // Down and Right go to the next row, Up and Left to the one before, each in sight under its
    // bars, under the finger and with its ring, down past the rows in sight at first and back.
    BarredList list(pageView());
    const QRect clear = list.clear();
    pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(BarredList::rowOf(QApplication::focusWidget()), 0);
    std::vector<std::pair<Qt::Key, int>> steps;
    for (int row = 1; row <= 9; ++row)
        steps.emplace_back(row % 2 ? Qt::Key_Down : Qt::Key_Right, row);
    for (int row = 8; row >= 2; --row)
        steps.emplace_back(row % 2 ? Qt::Key_Up : Qt::Key_Left, row);
    for (const auto& [key, row] : steps) {
        pressKey(window.get(), key);
        settle();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        ASSERT_EQ(BarredList::rowOf(focus), row)
            << "after key " << key << ": " << KTTestSupport::describe(focus).toStdString();
        const QRect at = BarredList::placeOf(focus);
        EXPECT_TRUE(clear.contains(at)) << "row " << row << " at " << at.y() << ".." << at.bottom();
        QWidget* under = QApplication::widgetAt(window->mapToGlobal(at.center()));
        EXPECT_TRUE(under && (under == focus || focus->isAncestorOf(under)))
            << KTTestSupport::describe(under).toStdString();
        EXPECT_TRUE(ring()->isVisible());
        EXPECT_TRUE(KTTestSupport::ringMarks(ring(), focus)) << "row " << row;
    }
}

TEST_F(Keyboard, PageKeysPageAListWithTheFocusOnARowWhollyInSight) {
    BarredList list(pageView());
    QScrollBar* bar = list.table->verticalScrollBar();
    const QRect clear = list.clear();
    pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(BarredList::rowOf(QApplication::focusWidget()), 0);
    // The row with the focus, after checking that the person sees it so.
    const auto focusedRow = [&]() -> int {
        QWidget* focus = QApplication::focusWidget();
        const int row = BarredList::rowOf(focus);
        EXPECT_GE(row, 0) << "focus on " << KTTestSupport::describe(focus).toStdString();
        if (row < 0)
            return -1;
        const QRect at = BarredList::placeOf(focus);
        EXPECT_TRUE(clear.contains(at)) << "row " << row << " at " << at.y() << ".." << at.bottom();
        QWidget* under = QApplication::widgetAt(window->mapToGlobal(at.center()));
        EXPECT_TRUE(under && (under == focus || focus->isAncestorOf(under)))
            << KTTestSupport::describe(under).toStdString();
        EXPECT_TRUE(KTTestSupport::ringMarks(ring(), focus));
        EXPECT_FALSE(ring()->geometry().intersects(BarredList::placeOf(list.topBar)));
        EXPECT_FALSE(ring()->geometry().intersects(BarredList::placeOf(list.footBar)));
        EXPECT_EQ(list.unpainted(), QString());
        return row;
    };
    for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp}) {
        const bool down = key == Qt::Key_PageDown;
        SCOPED_TRACE(down ? "Page Down" : "Page Up");
        int presses = 0;
        for (int row = focusedRow(); row != (down ? BarredList::kRows - 1 : 0); ++presses) {
            ASSERT_LT(presses, 20) << "never reached the end of the list";
            const QList<int> whole = list.wholeRows();
            ASSERT_FALSE(whole.isEmpty());
            const int before = bar->value();
            pressKey(window.get(), key);
            settle();
            const int now = focusedRow();
            ASSERT_GE(now, 0);
            // On by about a page, no row passed without having been wholly in sight, and the
            // focus on the first row wholly in sight (Page Up: the last), or at the list's end
            // the last (the first).
            const QList<int> shown = list.wholeRows();
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_TRUE(down ? shown.first() <= whole.last() + 1 : shown.last() >= whole.first() - 1)
                << whole.first() << ".." << whole.last() << " -> " << shown.first() << ".." << shown.last();
            const bool atEnd = bar->value() == (down ? bar->maximum() : 0);
            EXPECT_EQ(now, atEnd == down ? shown.last() : shown.first());
            EXPECT_TRUE(down ? now > row : now < row) << row << " -> " << now;
            const int moved = std::abs(bar->value() - before);
            EXPECT_TRUE(moved >= clear.height() / 2 || atEnd) << "moved " << moved;
            EXPECT_LE(moved, clear.height());
            row = now;
        }
        EXPECT_GE(presses, 8);
        // At the end the key keeps the focus where it is.
        pressKey(window.get(), key);
        EXPECT_EQ(focusedRow(), down ? BarredList::kRows - 1 : 0);
    }
    pressKey(window.get(), Qt::Key_End);
    EXPECT_EQ(focusedRow(), BarredList::kRows - 1);
    EXPECT_EQ(bar->value(), bar->maximum());
    pressKey(window.get(), Qt::Key_Home);
    EXPECT_EQ(focusedRow(), 0);
    EXPECT_EQ(bar->value(), 0);
    // Tab goes on from the row paged to.
    pressKey(window.get(), Qt::Key_PageDown);
    const int paged = focusedRow();
    pressKey(window.get(), Qt::Key_Tab);
    EXPECT_EQ(focusedRow(), paged + 1);
    pressKey(window.get(), Qt::Key_Backtab);
    pressKey(window.get(), Qt::Key_Backtab);
    EXPECT_EQ(focusedRow(), paged - 1);
}

// A row Tab or Shift+Tab reaches partly under a bar over its list comes wholly out from under it;
// scrolled back under it (the wheel), the row keeps a ring that stays off the bar.
TEST_F(Keyboard, ARowTabbedToUnderABarOverItsListComesWhollyOutFromUnderIt) {
    struct Case {
        const char* name;
        int offset;
        int from;
        Qt::Key key;
        int to;
        int wheel;
        bool foot;
    };
    // Row r stands at window y 150 + 100 r - offset.
    const Case cases[] = {
        {"Tab to a row under the foot bar", 0, 3, Qt::Key_Tab, 4, -30, true},
        {"Shift+Tab to a row under the top bar", 130, 2, Qt::Key_Backtab, 1, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarredList list(pageView());
        const auto cleanup = qScopeGuard([&] {
            delete list.table;
            delete list.topBar;
            delete list.footBar;
        });
        QWidget* bar = c.foot ? list.footBar : list.topBar;
        list.table->setContentOffset(QPointF(0, c.offset));
        KTTableViewCell* from = list.table->cellForRow(KTIndexPath(0, c.from));
        KTTableViewCell* under = list.table->cellForRow(KTIndexPath(0, c.to));
        ASSERT_TRUE(from && under);
        ASSERT_TRUE(list.clear().contains(BarredList::placeOf(from)));
        ASSERT_TRUE(BarredList::placeOf(under).intersects(BarredList::placeOf(bar)));
        from->setFocus(Qt::OtherFocusReason);
        pressKey(window.get(), c.key);
        settle();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(BarredList::rowOf(focus), c.to) << KTTestSupport::describe(focus).toStdString();
        EXPECT_TRUE(list.clear().contains(BarredList::placeOf(focus)))
            << KTTestSupport::describe(focus).toStdString();
        QWidget* hit = QApplication::widgetAt(window->mapToGlobal(BarredList::placeOf(focus).center()));
        EXPECT_TRUE(hit && (hit == focus || focus->isAncestorOf(hit)));
        EXPECT_TRUE(KTTestSupport::ringMarks(ring(), focus));
        EXPECT_FALSE(ring()->geometry().intersects(BarredList::placeOf(bar)));
        // The wheel takes it partly back under the bar: the ring follows it there, off the bar.
        list.table->setContentOffset(list.table->contentOffset() + QPointF(0, c.wheel));
        settle();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        ASSERT_TRUE(BarredList::placeOf(focus).intersects(BarredList::placeOf(bar)));
        EXPECT_TRUE(ring()->isVisible());
        EXPECT_TRUE(ring()->geometry().intersects(BarredList::placeOf(focus)));
        EXPECT_FALSE(ring()->geometry().intersects(BarredList::placeOf(bar)))
            << ring()->geometry().y() << ".." << ring()->geometry().bottom();
        EXPECT_EQ(list.unpainted(), QString());
    }
}

// A list scrolled on (its scroll bar, the wheel) away from the row with the focus takes the row's
// cell back for another row: the list stays where it was scrolled to and draws the rows there, and
// the focus comes to a row in sight.
TEST_F(Keyboard, AListScrolledAwayFromTheRowWithTheFocusStaysThereAndDrawsItsRows) {
    BarredList list(pageView());
    pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(BarredList::rowOf(QApplication::focusWidget()), 0);
    QScrollBar* bar = list.table->verticalScrollBar();
    bar->setValue(600);
    settle();
    QApplication::processEvents();
    EXPECT_EQ(list.unpainted(), QString());
    EXPECT_GE(bar->value(), 550);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_GE(BarredList::rowOf(focus), 5) << KTTestSupport::describe(focus).toStdString();
    EXPECT_TRUE(KTTestSupport::ringMarks(ring(), focus));
}

TEST_F(Keyboard, APagerThePersonCannotScrollKeepsItsOtherPagesOutOfReach) {
    auto* pager = new KTScrollView(pageView());
    pager->setGeometry(0, 100, 375, 300);
    auto* content = new QWidget;
    content->resize(3 * 375, 300);
    pager->setWidget(content);
    pager->setScrollEnabled(false);
    pager->show();
    button(QStringLiteral("shown"), content, QRect(20, 100, 200, 40));
    button(QStringLiteral("next"), content, QRect(375 + 20, 100, 200, 40));
    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window.get());
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(visitedNames(walk), QStringList{QStringLiteral("shown")});
    EXPECT_EQ(pager->horizontalScrollBar()->value(), 0);
}

TEST_F(Keyboard, TheRingShowsWhileTheKeyboardMovesTheFocusAndGoesWithAMousePress) {
    int clicks = 0;
    KTButton* a = button(QStringLiteral("a"), pageView(), QRect(20, 120, 200, 40), &clicks);
    KTButton* b = button(QStringLiteral("b"), pageView(), QRect(20, 200, 200, 40), &clicks);
    auto* row = new Tappable(pageView());
    row->setGeometry(0, 300, 375, 50);
    row->show();
    Finger finger(window.get());
    // A page used with the mouse only shows no ring; a click gives its control the focus, as on a
    // desktop.
    a->setFocus();
    finger.tap(b->mapTo(window.get(), b->rect().center()));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(ring()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), b);

    // Tab goes on from the control clicked, with the ring.
    pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), row);
    EXPECT_TRUE(ring()->isVisible());
    // A row pressed by Return gets its tap from the keyboard: the ring stays.
    pressKey(window.get(), Qt::Key_Return);
    EXPECT_EQ(row->taps, 1);
    EXPECT_TRUE(ring()->isVisible());
    // The mouse again: the ring goes, the focus is on what was clicked.
    finger.tap(a->mapTo(window.get(), a->rect().center()));
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(ring()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), a);
    // The first key shows the ring where the click left the focus and presses nothing; the next
    // presses.
    pressKey(window.get(), Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(ring()->isVisible());
    pressKey(window.get(), Qt::Key_Return);
    EXPECT_EQ(clicks, 3);
    finger.tap(row->mapTo(window.get(), row->rect().center()));
    EXPECT_EQ(row->taps, 2);
    EXPECT_FALSE(ring()->isVisible());
    // An arrow key brings it back where the focus is; so does Tab, on the next control.
    pressKey(window.get(), Qt::Key_Down);
    EXPECT_TRUE(ring()->isVisible());
    EXPECT_EQ(ring()->geometry(), QRect(row->mapTo(window.get(), QPoint()), row->size()));
    finger.tap(b->mapTo(window.get(), b->rect().center()));
    EXPECT_FALSE(ring()->isVisible());
    pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), row);
    EXPECT_TRUE(ring()->isVisible());
}

// A list the mouse gave the focus to (a press on it) is no control: Return and Space tap no row
// at its middle.
TEST_F(Keyboard, AListWithTheFocusTapsNoRow) {
    auto* list = new KTScrollView(pageView());
    list->setGeometry(0, 100, 375, 300);
    list->setFocusPolicy(Qt::StrongFocus);
    auto* content = new QWidget;
    content->resize(375, 900);
    list->setWidget(content);
    list->show();
    auto* row = new Tappable(content);
    row->setGeometry(0, 100, 375, 100);
    row->show();
    pressKey(window.get(), Qt::Key_Tab);
    list->setFocus(Qt::MouseFocusReason);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Return})
        pressKey(window.get(), key);
    EXPECT_EQ(row->taps, 0);
}

TEST_F(Keyboard, TheRingStaysInsideWhatHoldsTheControl) {
    QWidget* view = pageView();
    view->setStyleSheet(QStringLiteral("background: #202020;"));
    // A header against the window's top edge.
    button(QStringLiteral("header"), view, QRect(0, 0, 375, 60));
    // A rounded dialog whose two buttons fill its bottom corners.
    auto* box = new KTBoxView(view);
    box->setBackgroundColor(Qt::white);
    box->setCornerRadius(12);
    box->setGeometry(40, 300, 296, 150);
    box->show();
    button(QStringLiteral("cancel"), box, QRect(0, 110, 148, 40));
    button(QStringLiteral("confirm"), box, QRect(148, 110, 148, 40));
    // A row its list shows only in part.
    auto* list = new QWidget(view);
    list->setGeometry(16, 520, 343, 100);
    list->show();
    // A row fills its whole width (its text is out of sight here).
    button(QStringLiteral("cut"), list, QRect(-20, 70, 383, 120))->setBackgroundColor(Qt::white);

    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window.get());
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(walk.visited.size(), 4);

    // No stroke of the ring lies outside the dialog's curve, as the person sees the window.
    const QRect boxAt = box->geometry().translated(view->mapTo(window.get(), QPoint()));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(boxAt), 12, 12);
    for (const char* name : {"cancel", "confirm"}) {
        while (QApplication::focusWidget()->objectName() != QLatin1String(name))
            pressKey(window.get(), Qt::Key_Tab);
        const QImage shot = window->grab().toImage();
        int strays = 0;
        for (int y = boxAt.top() - 6; y <= boxAt.bottom() + 6; ++y)
            for (int x = boxAt.left() - 6; x <= boxAt.right() + 6; ++x) {
                const QColor c = shot.pixelColor(x, y);
                const bool ringColoured = c.red() > 200 && c.green() < 140 && c.blue() < 100;
                if (ringColoured && !shape.contains(QPointF(x + 0.5, y + 0.5)))
                    ++strays;
            }
        EXPECT_EQ(strays, 0) << name;
    }
}

// The ring of a round control (a round "×") is the circle inside it: no stroke of it in the
// corners outside the circle.
TEST_F(Keyboard, TheRingOfARoundControlIsACircle) {
    pageView()->setStyleSheet(QStringLiteral("background: #202020;"));
    KTButton* close = button(QStringLiteral("close"), pageView(), QRect(300, 120, 40, 40));
    KTKeyboard::setRoundRing(close);
    button(QStringLiteral("other"), pageView(), QRect(20, 400, 200, 40));
    while (QApplication::focusWidget() != close)
        pressKey(window.get(), Qt::Key_Tab);
    ASSERT_TRUE(ring()->isVisible());
    const QImage shot = window->grab().toImage();
    const QRect at(close->mapTo(window.get(), QPoint()), close->size());
    const QPointF centre = QRectF(at).center();
    int inCorners = 0, onCircle = 0;
    for (int y = at.top(); y <= at.bottom(); ++y)
        for (int x = at.left(); x <= at.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (!(c.red() > 200 && c.green() < 140 && c.blue() < 100))
                continue;
            const double d = QLineF(centre, QPointF(x + 0.5, y + 0.5)).length();
            (d > at.width() / 2.0 + 0.5 ? inCorners : onCircle)++;
        }
    EXPECT_EQ(inCorners, 0);
    EXPECT_GT(onCircle, 40);
}

// A control that paints a body of a shape of its own (a round plate, a card inset in its row and
// rounded at its top), as the app's ball and list rows do, without telling anyone its shape.
class Plate : public QWidget {
public:
    Plate(QWidget* parent, QPainterPath shape) : QWidget(parent), shape(std::move(shape)) {
        setFocusPolicy(Qt::TabFocus);
    }
    QPainterPath shape;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, QColor(0x60, 0x60, 0x60));
    }
};

// The ring follows the shape each control draws, found from the control itself: a circle around a
// round mark, the plate's circle, a capsule its style sheet rounds, the card inset in a row with
// its rounded top. No stroke of it lies off that shape (beyond its smoothing or a small margin
// around a bare mark).
TEST_F(Keyboard, TheRingFollowsTheShapeOfEachControl) {
    QWidget* view = pageView();
    // The page's own colour, not a style sheet every control would take for its own background.
    QPalette dark = view->palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    view->setPalette(dark);
    view->setAutoFillBackground(true);
    struct Case {
        const char* name;
        QWidget* control;
        QPainterPath shape; // in window coordinates
        double margin;      // how far out of the shape the ring may go
    };
    QList<Case> cases;
    const QPoint origin = view->mapTo(window.get(), QPoint());
    {
        // A mark alone on a bare button: a grey disc with a lighter sign in it.
        QPixmap disc(48, 48);
        disc.fill(Qt::transparent);
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x50, 0x50, 0x50));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(0, 0, 48, 48));
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawRect(18, 14, 12, 20);
        p.end();
        auto* mark = new KTButton(view);
        mark->setImage(disc);
        mark->setGeometry(40, 120, 60, 60);
        mark->show();
        QPainterPath circle;
        circle.addEllipse(QRectF(mark->imageRect().translated(mark->pos() + origin)));
        cases.append({"mark", mark, circle, 7.5});
    }
    {
        QPainterPath disc;
        disc.addEllipse(QRectF(0, 0, 60, 60));
        auto* ball = new Plate(view, disc);
        ball->setGeometry(250, 120, 60, 60);
        ball->show();
        cases.append({"plate", ball, disc.translated(ball->pos() + origin), 1.5});
    }
    {
        auto* pill = new QPushButton(QStringLiteral("pill"), view);
        pill->setStyleSheet(QStringLiteral(
            "QPushButton { background: #606060; color: white; border: none; border-radius: 20px; }"));
        pill->setGeometry(40, 260, 160, 40);
        pill->show();
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(pill->geometry().translated(origin)), 20, 20);
        cases.append({"capsule", pill, capsule, 1.5});
    }
    {
        // A list row 375 wide whose card stands 16 in from each side, rounded at its top.
        QPainterPath card;
        const QRectF c(16, 0, 343, 56);
        card.moveTo(c.left(), c.bottom());
        card.lineTo(c.left(), c.top() + 12);
        card.arcTo(QRectF(c.left(), c.top(), 24, 24), 180, -90);
        card.lineTo(c.right() - 12, c.top());
        card.arcTo(QRectF(c.right() - 24, c.top(), 24, 24), 90, -90);
        card.lineTo(c.right(), c.bottom());
        card.closeSubpath();
        auto* row = new Plate(view, card);
        row->setGeometry(0, 400, 375, 56);
        row->show();
        cases.append({"row", row, card.translated(row->pos() + origin), 1.5});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 10 && QApplication::focusWidget() != c.control; ++i)
            pressKey(window.get(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), c.control);
        ASSERT_TRUE(ring()->isVisible());
        const QImage drawn = KTTestSupport::inkOf(ring());
        QPainterPathStroker grow;
        grow.setWidth(2 * c.margin);
        const QPainterPath allowed = c.shape.united(grow.createStroke(c.shape));
        int off = 0, on = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qAlpha(drawn.pixel(x, y)) > 128)
                    (allowed.contains(QPointF(ring()->pos() + QPoint(x, y)) + QPointF(0.5, 0.5)) ? on
                                                                                                 : off)++;
        EXPECT_EQ(off, 0) << ring()->x() << "," << ring()->y() << " " << ring()->width() << "x"
                          << ring()->height();
        EXPECT_GT(on, 100);
    }
}

// A bare text or mark (a text button as tight as its words, a bar button wider than its word at
// the window's right edge, a back arrow at its left edge) is ringed around what it draws with a
// small even margin, inside the window, across no text beside it.
TEST_F(Keyboard, TheRingOfABareTextOrMarkGoesAroundItWhole) {
    QWidget* view = pageView();
    auto* tight = button(QStringLiteral("账号密码登录 Pgy"), view, QRect(30, 200, 10, 10));
    tight->resize(tight->sizeHint());
    auto* below = new QLabel(QStringLiteral("Agreement gyp 协议"), view);
    below->setGeometry(30, tight->geometry().bottom() + 12, 200, 16);
    below->show();
    auto* save = button(QStringLiteral("保存"), view, QRect(295, 20, 80, 44));
    save->setContentAlignment(KTButton::ContentRight);
    save->setContentInsets(QMargins(0, 0, 16, 0));
    QPixmap arrow(24, 24);
    arrow.fill(Qt::transparent);
    {
        QPainter p(&arrow);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(14, 4, 6, 12);
        p.drawLine(6, 12, 14, 20);
    }
    auto* back = new KTButton(view);
    back->setObjectName(QStringLiteral("back"));
    back->setImage(arrow);
    back->setContentAlignment(KTButton::ContentLeft);
    back->setGeometry(0, 20, 44, 44);
    back->show();
    // Made last, the page's own controls stay the only ones on it.
    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window.get());
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    for (KTButton* b : {tight, save, back}) {
        SCOPED_TRACE(b->objectName().toStdString());
        for (int i = 0; i < 10 && QApplication::focusWidget() != b; ++i)
            pressKey(window.get(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), b);
        const QRect drawn = KTTestSupport::drawnContent(b, -1);
        const QRect r = ring()->geometry();
        ASSERT_FALSE(drawn.isEmpty());
        // Around it with a margin of the ring's band and a little: as wide as the word, not its box.
        EXPECT_TRUE(r.adjusted(4, 4, -4, -4).contains(drawn));
        EXPECT_LE(r.width(), drawn.width() + 2 * 9);
        EXPECT_TRUE(window->rect().contains(r));
    }
}

// The ring stays over what floats over the pages (the cooking ball) when that comes up over the
// row with the focus after it: the whole ring shows, and the ball still takes the pointer.
TEST_F(Keyboard, TheRingStaysOverWhatFloatsOverTheFocusedRow) {
    QWidget* view = pageView();
    view->setStyleSheet(QStringLiteral("background: #202020;"));
    auto* row = button(QStringLiteral("row"), view, QRect(0, 400, 375, 56));
    row->setBackgroundColor(Qt::white);
    button(QStringLiteral("other"), view, QRect(20, 600, 200, 40));
    while (QApplication::focusWidget() != row)
        pressKey(window.get(), Qt::Key_Tab);
    ASSERT_TRUE(ring()->isVisible());
    auto* ball = new QWidget;
    ball->setStyleSheet(QStringLiteral("background: #303030;"));
    ball->setAttribute(Qt::WA_StyledBackground);
    window->addOverlay(ball, KTWindow::OverlayFloating);
    const QRect rowAt(row->mapTo(window.get(), QPoint()), row->size());
    ball->setGeometry(rowAt.right() - 70, rowAt.top() - 20, 60, 60);
    ball->show();
    window->raiseOverlay(ball);
    QApplication::processEvents();
    // The ring's band where the ball lies over the row: drawn, in the ring's colour.
    const QImage shot = window->grab().toImage();
    int ringOverBall = 0;
    for (int y = ball->y(); y < ball->y() + ball->height(); ++y)
        for (int x = ball->x(); x < ball->x() + ball->width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            ringOverBall += c.red() > 200 && c.green() < 140 && c.blue() < 100;
        }
    EXPECT_GT(ringOverBall, 40);
    EXPECT_EQ(window->childAt(ball->geometry().center()), ball);
    EXPECT_EQ(QApplication::focusWidget(), row);
}

// A control that floats over the pages lies over their letters wherever it was left: they are no
// neighbours of its own, and its ring goes round it whole however far a label beneath runs under it,
// from above or from below.
TEST_F(Keyboard, TheRingOfWhatFloatsOverThePagesIsWholeOverTheLettersBeneath) {
    QWidget* view = pageView();
    button(QStringLiteral("first"), view, QRect(20, 100, 200, 40));
    auto* floating = new KTButton(QStringLiteral("F"));
    floating->setObjectName(QStringLiteral("floating"));
    floating->setBackgroundColor(Qt::darkGray);
    floating->setCornerRadius(30);
    window->addOverlay(floating, KTWindow::OverlayFloating);
    floating->setGeometry(QRect(view->mapTo(window.get(), QPoint(300, 400)), QSize(60, 60)));
    floating->show();
    struct Case {
        const char* name;
        QRect label;
    };
    const Case cases[] = {
        {"a label's foot under its top", QRect(0, 380, 375, 40)},
        {"a label's head under its foot", QRect(0, 440, 375, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* label =
            new QLabel(QStringLiteral("a long line of text that runs on under the floating control"), view);
        label->setGeometry(c.label);
        label->show();
        QApplication::processEvents();
        ASSERT_TRUE(
            QRect(label->mapTo(window.get(), QPoint()), label->size()).intersects(floating->geometry()));
        for (int i = 0; i < 10 && QApplication::focusWidget() != floating; ++i)
            pressKey(window.get(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), floating);
        ASSERT_TRUE(ring()->isVisible());
        const QRect r = ring()->geometry();
        EXPECT_TRUE(r.contains(floating->geometry()))
            << "ring " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_LE(std::abs(r.center().y() - floating->geometry().center().y()), 1);
        EXPECT_TRUE(KTTestSupport::ringMarks(ring(), floating));
        delete label;
        pressKey(window.get(), Qt::Key_Tab);
    }
}

TEST_F(Keyboard, ReturnPressesTheOneButtonOfAPageThatOffersNothingElse) {
    int done = 0;
    KTButton* doneButton = button(QStringLiteral("done"), pageView(), QRect(20, 600, 335, 48), &done);
    // Return presses it: it wears the ring from the start, as the person has not used a key yet.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), doneButton);
    EXPECT_TRUE(ring()->isVisible());
    EXPECT_TRUE(KTTestSupport::ringMarks(ring(), doneButton));
    pressKey(window.get(), Qt::Key_Return);
    pressKey(window.get(), Qt::Key_Return, Qt::NoModifier, true);
    EXPECT_EQ(done, 1);

    // With a second control on the page, Return with nothing in focus chooses neither.
    auto* next = page("B");
    int first = 0, second = 0;
    button(QStringLiteral("first"), next->view(), QRect(20, 500, 335, 48), &first);
    button(QStringLiteral("second"), next->view(), QRect(20, 600, 335, 48), &second);
    nav->pushViewController(next, false);
    settle();
    QApplication::processEvents();
    window->setFocus();
    QApplication::processEvents();
    pressKey(window.get(), Qt::Key_Return);
    EXPECT_EQ(first + second, 0);
    EXPECT_EQ(done, 1);
}

// A card the app raises over the control with the focus, a control that hides or goes: the focus
// comes to the control now in that place in front, else the first control of what covers it,
// with the ring while the keyboard is in use; never left on what the person cannot see.
TEST_F(Keyboard, WhenTheFocusedControlGoesTheFocusComesToTheFront) {
    QWidget* view = pageView();
    KTButton* title = button(QStringLiteral("title"), view, QRect(20, 100, 100, 40));
    KTButton* other = button(QStringLiteral("other"), view, QRect(20, 500, 200, 40));
    // A card over the page's upper part, hidden until the oven goes away.
    auto* card = new QWidget(view);
    card->setObjectName(QStringLiteral("card"));
    card->setAutoFillBackground(true);
    card->setGeometry(0, 60, 375, 400);
    KTButton* retry = button(QStringLiteral("retry"), card, QRect(20, 300, 200, 40));
    card->hide();
    const auto settleFocus = [] { QApplication::processEvents(); };
    const auto focusName = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    const auto ringAround = [this](QWidget* w) {
        return ring()->isVisible() && KTTestSupport::ringMarks(ring(), w);
    };

    pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("title"));
    // The card comes over it: the focus goes to the card's control, with the ring.
    card->show();
    card->raise();
    settleFocus();
    EXPECT_EQ(focusName(), QStringLiteral("retry"));
    EXPECT_TRUE(ringAround(retry));
    // The card goes, and nothing stands in the place of its control: the page's first control.
    card->hide();
    settleFocus();
    EXPECT_EQ(focusName(), QStringLiteral("title"));
    // A part rebuilt: the control hides and a new one stands in its place.
    title->hide();
    KTButton* rebuilt = button(QStringLiteral("rebuilt"), view, QRect(20, 100, 100, 40));
    settleFocus();
    EXPECT_EQ(focusName(), QStringLiteral("rebuilt"));
    EXPECT_TRUE(ringAround(rebuilt));
    // Deleted with nothing in its place: the first control in front.
    delete rebuilt;
    settleFocus();
    EXPECT_EQ(focusName(), QStringLiteral("other"));
    EXPECT_TRUE(ringAround(other));
    // With the mouse in use, the focus rests on the window, where keys press nothing unseen.
    title->show();
    button(QStringLiteral("spare"), view, QRect(20, 650, 200, 40));
    Finger finger(window.get());
    finger.tap(QPoint(300, 700));
    card->show();
    card->raise();
    other->hide();
    settleFocus();
    EXPECT_EQ(QApplication::focusWidget(), window.get());
    EXPECT_FALSE(ring()->isVisible());
}

// A page, dialog or sheet that closes gives the focus back to the control that opened it, with
// the ring: the row the person left the page from, the button under a dialog, the sheet's control
// under its picker.
TEST_F(Keyboard, WhatClosesGivesTheFocusBackToWhatOpenedIt) {
    QWidget* view = pageView();
    // The page's first control: where a focus that forgot its opener would land.
    button(QStringLiteral("first"), view, QRect(20, 100, 300, 40));
    KTButton* row = button(QStringLiteral("row"), view, QRect(20, 300, 300, 40));
    KTButton* opener = button(QStringLiteral("opener"), view, QRect(20, 400, 300, 40));
    // Each Return on the row pushes a page of its own (a popped page goes).
    QPointer<KTButton> back;
    QObject::connect(row, &QAbstractButton::clicked, nav, [this, &back] {
        auto* next = page("B");
        back = button(QStringLiteral("back"), next->view(), QRect(20, 100, 100, 40));
        button(QStringLiteral("inside"), next->view(), QRect(20, 300, 200, 40));
        QObject::connect(back, &QAbstractButton::clicked, nav, [this] { nav->popViewController(true); });
        nav->pushViewController(next, true);
    });
    const auto ringAround = [this](QWidget* w) {
        return ring()->isVisible() && KTTestSupport::ringMarks(ring(), w);
    };

    // Into the page by Return on the row: the focus goes to the new page's first control.
    while (QApplication::focusWidget() != row)
        pressKey(window.get(), Qt::Key_Tab);
    pressKey(window.get(), Qt::Key_Return);
    settle();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), back.data())
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    // Tab on inside, then out by Escape: back on the row.
    pressKey(window.get(), Qt::Key_Tab);
    pressKey(window.get(), Qt::Key_Escape);
    settle();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), row)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(ringAround(row));
    // Again, and the list reloads as the page comes back: the cell that showed the row now shows
    // another one elsewhere, and another cell stands in the row's place. The focus goes to the row.
    pressKey(window.get(), Qt::Key_Return);
    settle();
    QApplication::processEvents();
    flushDeletes();
    ASSERT_EQ(QApplication::focusWidget(), back.data());
    const QRect rowPlace = row->geometry();
    row->setGeometry(20, 200, 300, 40);
    KTButton* reused = button(QStringLiteral("reused"), view, rowPlace);
    pressKey(window.get(), Qt::Key_Escape);
    settle();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), reused)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    reused->hide();
    row->setGeometry(rowPlace);

    // A sheet opened from a button, a picker opened from the sheet's second control.
    auto* sheet = new QWidget;
    button(QStringLiteral("sheetFirst"), sheet, QRect(20, 500, 300, 40));
    KTButton* sheetSecond = button(QStringLiteral("sheetSecond"), sheet, QRect(20, 600, 300, 40));
    auto* picker = new QWidget;
    KTButton* pickerOk = button(QStringLiteral("pickerOk"), picker, QRect(20, 700, 300, 40));
    QObject::connect(opener, &QAbstractButton::clicked, window.get(),
                     [this, sheet] { window->addOverlay(sheet); });
    QObject::connect(sheetSecond, &QAbstractButton::clicked, window.get(),
                     [this, picker] { window->addOverlay(picker); });
    QObject::connect(pickerOk, &QAbstractButton::clicked, window.get(),
                     [this, picker] { window->removeOverlay(picker); });
    while (QApplication::focusWidget() != opener)
        pressKey(window.get(), Qt::Key_Tab);
    pressKey(window.get(), Qt::Key_Return);
    while (QApplication::focusWidget() != sheetSecond)
        pressKey(window.get(), Qt::Key_Tab);
    pressKey(window.get(), Qt::Key_Return);
    // The picker's one button is its default: it has the focus.
    ASSERT_EQ(QApplication::focusWidget(), pickerOk);
    pressKey(window.get(), Qt::Key_Return);
    flushDeletes();
    EXPECT_EQ(QApplication::focusWidget(), sheetSecond)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(ringAround(sheetSecond));
    pressKey(window.get(), Qt::Key_Escape);
    window->removeOverlay(sheet);
    flushDeletes();
    EXPECT_EQ(QApplication::focusWidget(), opener);
    EXPECT_TRUE(ringAround(opener));
}

// A page closed and opened again is a new visit: it starts on its own first control, never on the
// button its last visit ended on (one more Return there would start the oven or sign out). A page
// built again with the whole screen it stood in (the screens rebuilt for another language) still
// takes the focus where the page it replaces had it.
TEST_F(Keyboard, APageOpenedAnewStartsOnItsFirstControlUnlessItsScreenWasRebuilt) {
    KTButton* row = button(QStringLiteral("row"), pageView(), QRect(20, 300, 300, 40));
    const auto fill = [this](KTViewController* p) {
        button(QStringLiteral("first"), p->view(), QRect(20, 100, 300, 40));
        return button(QStringLiteral("start"), p->view(), QRect(20, 500, 300, 40));
    };
    QPointer<RecordingPage> detail;
    QObject::connect(row, &QAbstractButton::clicked, nav, [this, &detail, &fill] {
        detail = page("B");
        fill(detail);
        nav->pushViewController(detail, true);
    });
    const auto focusName = [] {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QStringLiteral("(none)");
    };
    const auto tabTo = [this](const QString& name) {
        for (int i = 0;
             i < 10 && !(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name);
             ++i)
            pressKey(window.get(), Qt::Key_Tab);
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name;
    };
    const auto step = [this] {
        settle();
        QApplication::processEvents();
        flushDeletes();
    };
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        ASSERT_TRUE(tabTo(QStringLiteral("row")));
        pressKey(window.get(), Qt::Key_Return);
        step();
        ASSERT_TRUE(detail && nav->topViewController() == detail);
        EXPECT_EQ(focusName(), QStringLiteral("first"));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && detail->view()->isAncestorOf(focus) && ring()->isVisible() &&
                    KTTestSupport::ringMarks(ring(), focus));
        ASSERT_TRUE(tabTo(QStringLiteral("start")));
        pressKey(window.get(), Qt::Key_Escape);
        step();
        EXPECT_FALSE(detail) << "the page closed";
        EXPECT_EQ(QApplication::focusWidget(), row) << focusName().toStdString();
    }

    // The screens built again with the page on top: the focus goes to the new page's button in the
    // place the old one had it.
    ASSERT_TRUE(tabTo(QStringLiteral("row")));
    pressKey(window.get(), Qt::Key_Return);
    step();
    ASSERT_TRUE(detail && tabTo(QStringLiteral("start")));
    auto* newDetail = page("B");
    KTButton* newStart = fill(newDetail);
    auto* newNav = new KTNavigationController(page("A"));
    newNav->pushViewController(newDetail, false);
    nav = nullptr;
    window->setRootViewController(newNav);
    step();
    step();
    EXPECT_EQ(QApplication::focusWidget(), newStart) << focusName().toStdString();
    EXPECT_TRUE(newStart->isVisible());
    EXPECT_TRUE(ring()->isVisible());
    EXPECT_TRUE(KTTestSupport::ringMarks(ring(), newStart));
}

namespace {
// A page of a class of its own beside the others (a sign-in page).
class SignInPage : public RecordingPage {
    Q_OBJECT
public:
    using RecordingPage::RecordingPage;
};
} // namespace

// Screens built anew for another place (signed in, then signed out) rebuild nothing: the sign-in
// page of the screens after a sign-out starts on its own first control, its field, never where the
// focus was on the sign-in page the person signed in from. Screens built again around the page in
// front (another language) still put the focus back where it was.
TEST_F(Keyboard, APageOnScreensBuiltForAnotherPlaceStartsOnItsFirstControl) {
    struct SignIn {
        SignInPage* page;
        QLineEdit* field;
        KTButton* icon;
    };
    const auto signInPage = [this] {
        auto* p = new SignInPage(QStringLiteral("signIn"), &journal);
        auto* field = new QLineEdit(p->view());
        field->setObjectName(QStringLiteral("field"));
        field->setGeometry(20, 100, 300, 40);
        field->show();
        return SignIn{p, field, button(QStringLiteral("icon"), p->view(), QRect(80, 600, 60, 60))};
    };
    nav = nullptr;
    SignIn first = signInPage();
    window->setRootViewController(new KTNavigationController(first.page));
    step();
    // The focus on the icon as the person signs in (the icon signs in with another account).
    ASSERT_TRUE(tabTo(first.icon));
    RecordingPage* home = page("home");
    KTButton* homeFirst = button(QStringLiteral("homeFirst"), home->view(), QRect(20, 100, 300, 40));
    button(QStringLiteral("signOut"), home->view(), QRect(20, 700, 300, 40));
    window->setRootViewController(new KTNavigationController(home));
    step();
    EXPECT_EQ(QApplication::focusWidget(), homeFirst) << focusName();
    ASSERT_TRUE(tabTo(home->view()->findChild<KTButton*>(QStringLiteral("signOut"))));

    // Signed out: the screens built anew around a new sign-in page.
    SignIn again = signInPage();
    window->setRootViewController(new KTNavigationController(again.page));
    step();
    step();
    EXPECT_EQ(QApplication::focusWidget(), again.field) << focusName();
    EXPECT_FALSE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), again.icon))
        << "the ring on the icon";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("139"));
    EXPECT_EQ(again.field->text(), QStringLiteral("139"));

    // The same screens built again (another language) with the focus on the icon: on the new
    // page's icon.
    ASSERT_TRUE(tabTo(again.icon));
    SignIn rebuilt = signInPage();
    window->setRootViewController(new KTNavigationController(rebuilt.page));
    step();
    step();
    EXPECT_EQ(QApplication::focusWidget(), rebuilt.icon) << focusName();
    EXPECT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), rebuilt.icon));
}

namespace {
// A page of a class of its own opened from a row of the home page (the account page).
class AccountPage : public RecordingPage {
    Q_OBJECT
public:
    using RecordingPage::RecordingPage;
};
} // namespace

// A page the person closed stands in for nothing, also once the screens were built again around
// the page in front (another language): opened anew from the rebuilt screens, it starts on its own
// first control, not on the button its closed visit ended on (one more Return would sign out).
TEST_F(Keyboard, APageClosedBeforeTheScreensWereRebuiltStartsAnewOnItsFirstControl) {
    struct Account {
        QPointer<AccountPage> page;
        KTButton* first = nullptr;
        KTButton* signOut = nullptr;
    };
    Account account;
    // The home screens, built as often as the language changes: a row that opens the account page.
    const auto homeScreens = [this, &account] {
        RecordingPage* home = page("home");
        KTButton* row = button(QStringLiteral("accountRow"), home->view(), QRect(20, 300, 300, 40));
        auto* screens = new KTNavigationController(home);
        QObject::connect(row, &QAbstractButton::clicked, screens, [this, screens, &account] {
            account.page = new AccountPage(QStringLiteral("account"), &journal);
            account.first = button(QStringLiteral("first"), account.page->view(), QRect(20, 100, 300, 40));
            account.signOut =
                button(QStringLiteral("signOut"), account.page->view(), QRect(20, 600, 300, 40));
            screens->pushViewController(account.page, true);
        });
        return std::make_pair(screens, row);
    };
    nav = nullptr;
    auto [screens, row] = homeScreens();
    window->setRootViewController(screens);
    step();
    ASSERT_TRUE(tabTo(row));
    pressKey(window.get(), Qt::Key_Return);
    step();
    ASSERT_TRUE(account.page);
    ASSERT_TRUE(tabTo(account.signOut));
    pressKey(window.get(), Qt::Key_Escape);
    step();
    ASSERT_FALSE(account.page) << "the page closed";
    ASSERT_EQ(QApplication::focusWidget(), row) << focusName();

    // Another language: the home screens built again around the home page in front.
    auto [rebuilt, rebuiltRow] = homeScreens();
    window->setRootViewController(rebuilt);
    step();
    step();
    ASSERT_EQ(QApplication::focusWidget(), rebuiltRow) << focusName();
    pressKey(window.get(), Qt::Key_Return);
    step();
    ASSERT_TRUE(account.page);
    EXPECT_EQ(QApplication::focusWidget(), account.first) << focusName();
    EXPECT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), account.first));
}

// A layer opened by the mouse with a default button: Return presses it, so it has the focus and
// the ring. A layer without one keeps the focus on itself until a Tab: Return presses nothing. A
// sheet still rising takes its default's focus once it is in place.
TEST_F(Keyboard, ALayerOpensWithTheRingOnWhatReturnPresses) {
    int under = 0;
    button(QStringLiteral("under"), pageView(), QRect(20, 120, 200, 40), &under);
    Finger finger(window.get());
    finger.tap(QPoint(300, 700));

    auto* plain = new QWidget;
    int a = 0, b = 0;
    button(QStringLiteral("a"), plain, QRect(20, 400, 100, 40), &a);
    button(QStringLiteral("b"), plain, QRect(200, 400, 100, 40), &b);
    window->addOverlay(plain);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), plain);
    EXPECT_FALSE(ring()->isVisible());
    pressKey(window.get(), Qt::Key_Return);
    pressKey(window.get(), Qt::Key_Space);
    EXPECT_EQ(a + b + under, 0);
    window->removeOverlay(plain);
    flushDeletes();

    auto* rising = new QWidget;
    int ok = 0;
    KTButton* okButton = button(QStringLiteral("ok"), rising, QRect(20, 900, 300, 40), &ok);
    window->addOverlay(rising);
    QApplication::processEvents();
    // Below the window's edge, nothing a press reaches yet.
    EXPECT_NE(QApplication::focusWidget(), okButton);
    okButton->move(20, 700);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), okButton);
    EXPECT_TRUE(ring()->isVisible());
    EXPECT_TRUE(KTTestSupport::ringMarks(ring(), okButton));
    // Hidden a moment as it grows (its picture stands in its place), it takes the focus back.
    okButton->hide();
    QApplication::processEvents();
    okButton->show();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), okButton);
    EXPECT_TRUE(ring()->isVisible());
    pressKey(window.get(), Qt::Key_Return);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(under, 0);
}

// A layer or page may name the control it starts on, where its first one in reading order is one
// nobody opens it for (a "stop" at the top of a list of settings, a "sign out" in a corner): it
// opens with the focus and the ring there, and Return presses it, not the first.
TEST_F(Keyboard, ALayerOrPageStartsOnTheControlItNames) {
    int under = 0;
    button(QStringLiteral("under"), pageView(), QRect(20, 120, 200, 40), &under);
    const auto ringAround = [this](QWidget* w) {
        return ring()->isVisible() && KTTestSupport::ringMarks(ring(), w);
    };

    // A panel of rows and a close button: no default button, so the named row.
    auto* panel = new QWidget;
    int stops = 0, changes = 0;
    button(QStringLiteral("stop"), panel, QRect(20, 400, 300, 40), &stops);
    KTButton* change = button(QStringLiteral("change"), panel, QRect(20, 460, 300, 40), &changes);
    button(QStringLiteral("close"), panel, QRect(20, 700, 300, 40));
    KTKeyboard::setFirstFocus(change);
    window->addOverlay(panel);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), change)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(ringAround(change));
    pressKey(window.get(), Qt::Key_Return);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(stops + under, 0);
    window->removeOverlay(panel);
    flushDeletes();

    // A page pushed by the keyboard starts on its named control, not on its first.
    while (QApplication::focusWidget()->objectName() != QStringLiteral("under"))
        pressKey(window.get(), Qt::Key_Tab);
    auto* next = page("B");
    button(QStringLiteral("signOut"), next->view(), QRect(250, 60, 100, 40));
    KTButton* guide = button(QStringLiteral("guide"), next->view(), QRect(0, 120, 375, 400));
    KTKeyboard::setFirstFocus(guide);
    nav->pushViewController(next, true);
    settle();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), guide)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(ringAround(guide));
}

// A switch row is one stop: the row wears the ring, Return and Space toggle its switch, and the
// row's own tap (which may mean "close") is not given.
TEST_F(Keyboard, ASwitchRowIsOneStopAndTheKeysToggleItsSwitch) {
    auto* row = new Tappable(pageView());
    row->setObjectName(QStringLiteral("row"));
    row->setGeometry(0, 200, 375, 60);
    auto* toggle = new KTButton(row);
    toggle->setObjectName(QStringLiteral("switch"));
    toggle->setCheckable(true);
    toggle->setGeometry(300, 15, 51, 31);
    KTKeyboard::setRowControl(row, toggle);
    row->show();
    button(QStringLiteral("below"), pageView(), QRect(20, 400, 200, 40));

    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window.get());
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(visitedNames(walk), (QStringList{QStringLiteral("row"), QStringLiteral("below")}));
    while (QApplication::focusWidget() != row)
        pressKey(window.get(), Qt::Key_Tab);
    EXPECT_EQ(ring()->geometry(), QRect(row->mapTo(window.get(), QPoint()), row->size()));
    pressKey(window.get(), Qt::Key_Return);
    EXPECT_TRUE(toggle->isChecked());
    pressKey(window.get(), Qt::Key_Space);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(row->taps, 0);
    // A finger still taps the row and the switch each as before.
    Finger finger(window.get());
    finger.tap(row->mapTo(window.get(), QPoint(100, 30)));
    EXPECT_EQ(row->taps, 1);
    finger.tap(toggle->mapTo(window.get(), toggle->rect().center()));
    EXPECT_TRUE(toggle->isChecked());
}

} // namespace

namespace {

// A sentence of two link words: each is a stop of its own, ringed alone, and pressed alone.
class TwoLinks : public QWidget, public KTFocusParts {
public:
    explicit TwoLinks(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::TabFocus); }
    int focusPartCount() const override { return 2; }
    int focusPart() const override { return part; }
    void setFocusPart(int p) override { part = p; }
    QRect focusPartRect(int p) const override {
        return p == 0 ? QRect(40, 10, 60, 20) : QRect(200, 10, 80, 20);
    }
    void activateFocusPart(int p) override { pressed << p; }
    int part = -1;
    QList<int> pressed;
};

} // namespace

TEST_F(Keyboard, EachPartOfAControlOfPartsIsAStopRingedAndPressedAlone) {
    button(QStringLiteral("before"), pageView(), QRect(20, 100, 120, 40));
    auto* line = new TwoLinks(pageView());
    line->setGeometry(0, 200, 375, 40);
    line->show();
    button(QStringLiteral("after"), pageView(), QRect(20, 300, 120, 40));
    QStringList stops;
    for (int i = 0; i < 4; ++i) {
        pressKey(window.get(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        if (focus != line) {
            stops << focus->objectName();
            continue;
        }
        stops << QStringLiteral("part%1").arg(line->part);
        // The ring lies around the word, inside the line, and no wider than the word and a margin.
        const QRect word =
            line->focusPartRect(line->part).translated(line->mapTo(window.get(), QPoint(0, 0)));
        ASSERT_TRUE(ring()->isVisible());
        EXPECT_TRUE(ring()->geometry().contains(word)) << stops.last().toStdString();
        EXPECT_LE(ring()->width(), word.width() + 10);
        pressKey(window.get(), line->part == 0 ? Qt::Key_Return : Qt::Key_Space);
        EXPECT_EQ(line->pressed.last(), line->part);
    }
    EXPECT_EQ(stops, (QStringList{QStringLiteral("before"), QStringLiteral("part0"), QStringLiteral("part1"),
                                  QStringLiteral("after")}));
    EXPECT_EQ(line->pressed, (QList<int>{0, 1}));
    // Backwards, the last part first.
    pressKey(window.get(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), line);
    EXPECT_EQ(line->part, 1);
    pressKey(window.get(), Qt::Key_Backtab);
    EXPECT_EQ(line->part, 0);
    pressKey(window.get(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("before"));
}

// A page of text and curves with no control in it is a stop of its own when it holds more than it
// shows, and its keys scroll it as a browser's do; a list of rows is walked through its rows.
TEST_F(Keyboard, AScrollingPageWithoutControlsIsAStopAndItsKeysScrollIt) {
    button(QStringLiteral("top"), pageView(), QRect(20, 60, 120, 30));
    auto* page = new KTScrollView(pageView());
    page->setObjectName(QStringLiteral("page"));
    page->setGeometry(0, 100, 375, 300);
    auto* content = new QWidget;
    content->resize(375, 1500);
    page->setWidget(content);
    page->show();
    button(QStringLiteral("below"), pageView(), QRect(20, 420, 120, 30));
    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window.get());
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(visitedNames(walk),
              (QStringList{QStringLiteral("top"), QStringLiteral("page"), QStringLiteral("below")}));
    for (int i = 0; i < 4 && QApplication::focusWidget() != page; ++i)
        pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page);
    QScrollBar* bar = page->verticalScrollBar();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::function<bool(int before, int after)> moved;
        const char* what;
    };
    const auto down = [](int b, int a) { return a > b; };
    const auto pageDown = [](int b, int a) { return a - b >= 200; };
    const auto pageUp = [](int b, int a) { return b - a >= 200; };
    const auto up = [](int b, int a) { return a < b; };
    const Step steps[] = {
        {Qt::Key_PageDown, Qt::NoModifier, pageDown, "Page Down"},
        {Qt::Key_Space, Qt::NoModifier, pageDown, "Space"},
        {Qt::Key_Down, Qt::NoModifier, down, "Down"},
        {Qt::Key_Up, Qt::NoModifier, up, "Up"},
        {Qt::Key_Space, Qt::ShiftModifier, pageUp, "Shift+Space"},
        {Qt::Key_End, Qt::NoModifier, [bar](int, int a) { return a == bar->maximum(); }, "End"},
        {Qt::Key_PageUp, Qt::NoModifier, pageUp, "Page Up"},
        {Qt::Key_Home, Qt::NoModifier, [](int, int a) { return a == 0; }, "Home"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = bar->value();
        pressKey(window.get(), step.key, step.mods);
        settle();
        EXPECT_TRUE(step.moved(before, bar->value())) << before << " -> " << bar->value();
        EXPECT_EQ(QApplication::focusWidget(), page);
        EXPECT_TRUE(ring()->isVisible());
    }
}

// The guide's panels: a stop, and Left/Right, Space turn one whole panel.
TEST_F(Keyboard, APagedViewIsAStopAndItsKeysTurnOneWholePanel) {
    auto* guide = new KTScrollView(pageView());
    guide->setObjectName(QStringLiteral("guide"));
    guide->setGeometry(0, 100, 375, 300);
    auto* content = new QWidget;
    content->resize(3 * 375, 300);
    guide->setWidget(content);
    guide->setPagingEnabled(true);
    guide->show();
    button(QStringLiteral("bind"), pageView(), QRect(20, 420, 200, 40));
    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window.get());
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(visitedNames(walk), (QStringList{QStringLiteral("guide"), QStringLiteral("bind")}));
    for (int i = 0; i < 3 && QApplication::focusWidget() != guide; ++i)
        pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), guide);
    QScrollBar* bar = guide->horizontalScrollBar();
    const std::pair<Qt::Key, int> steps[] = {{Qt::Key_Right, 375}, {Qt::Key_Space, 750}, {Qt::Key_Right, 750},
                                             {Qt::Key_Left, 375},  {Qt::Key_Home, 0},    {Qt::Key_End, 750},
                                             {Qt::Key_Return, 750}};
    for (const auto& [key, at] : steps) {
        pressKey(window.get(), key);
        settle();
        EXPECT_EQ(bar->value(), at) << QKeySequence(key).toString().toStdString();
    }
}

namespace {

// A grid of two cells a line, as the modes, between a button above it and one below it: ten items
// in five lines, of which the list shows two and a half.
class GridItems : public KTCollectionViewDataSource, public KTCollectionViewDelegate {
public:
    QList<int> showOnly; // items a press does nothing on
    int numberOfSections(KTCollectionView*) override { return 1; }
    int numberOfItems(KTCollectionView*, int) override { return 10; }
    KTCollectionViewCell* cellForItem(KTCollectionView* cv, const KTIndexPath&) override {
        return cv->dequeueReusableCell(QStringLiteral("cell"));
    }
    bool shouldSelectItem(KTCollectionView*, const KTIndexPath& ip) override {
        return !showOnly.contains(ip.item());
    }
};

class KeyboardGrid : public Keyboard {
protected:
    void SetUp() override {
        Keyboard::SetUp();
        button(QStringLiteral("before"), pageView(), QRect(20, 10, 120, 30));
        auto* layout = new KTCollectionViewFlowLayout;
        layout->setItemSize({150, 100});
        layout->setMinimumInteritemSpacing(10);
        layout->setMinimumLineSpacing(10);
        // The room under the last line lets the list scroll a little past it.
        layout->setSectionInset({15, 15, 15, 15});
        grid = new KTCollectionView(layout, pageView());
        grid->setObjectName(QStringLiteral("grid"));
        grid->registerCell(QStringLiteral("cell"), [] { return new KTCollectionViewCell; });
        grid->setGeometry(0, 60, 375, 250);
        grid->setDataSource(&items);
        grid->setDelegate(&items);
        grid->show();
        button(QStringLiteral("after"), pageView(), QRect(20, 330, 120, 30));
        settle();
        QApplication::processEvents();
    }
    // The stop with the focus as the person knows it: the item its cell shows, or the button's name.
    QString focusName() const {
        QWidget* focus = QApplication::focusWidget();
        if (auto* cell = qobject_cast<KTCollectionViewCell*>(focus); cell && grid->isAncestorOf(cell))
            return QString::number(cell->indexPath().item());
        return focus ? focus->objectName() : QStringLiteral("(none)");
    }
    // The stops a key meets from the one with the focus on, up to the named one (or a dozen and a
    // half), each on top and ringed.
    QStringList walk(Qt::Key key, const QString& until) {
        QStringList stops;
        for (int i = 0; i < 18 && (stops.isEmpty() || stops.last() != until); ++i) {
            pressKey(window.get(), key);
            QWidget* focus = QApplication::focusWidget();
            stops << focusName();
            EXPECT_TRUE(focus && KTTestSupport::isOnTop(focus)) << stops.last().toStdString();
            EXPECT_TRUE(ring()->isVisible() && focus && ring()->geometry().intersects(shownRect(focus)))
                << stops.last().toStdString();
        }
        return stops;
    }
    static QRect shownRect(const QWidget* w) { return KTTestSupport::shownRect(w); }
    bool focusOn(const QString& name) {
        for (int i = 0; i < 30 && focusName() != name; ++i)
            pressKey(window.get(), Qt::Key_Tab);
        return focusName() == name;
    }

    GridItems items;
    KTCollectionView* grid = nullptr;
};

} // namespace

// Tab walks the grid line by line, left to right, scrolling on to the lines out of sight; from the
// last cell, with nothing past it but the room under it, it goes on to the button below (the list
// left where it stood), and Shift+Tab walks back the same way to the button above.
TEST_F(KeyboardGrid, TabWalksAGridInReadingOrderAndLeavesItPastItsLastCell) {
    ASSERT_TRUE(focusOn(QStringLiteral("before")));
    const QStringList cells{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    EXPECT_EQ(walk(Qt::Key_Tab, QStringLiteral("9")), cells);
    ASSERT_EQ(focusName(), QStringLiteral("9"));
    QScrollBar* bar = grid->verticalScrollBar();
    const int stood = bar->value();
    ASSERT_LT(stood, bar->maximum()) << "the room under the last line is out of sight";
    EXPECT_EQ(walk(Qt::Key_Tab, QStringLiteral("after")), QStringList{QStringLiteral("after")});
    EXPECT_EQ(bar->value(), stood);

    QStringList back(cells.rbegin(), cells.rend());
    back << QStringLiteral("before");
    EXPECT_EQ(walk(Qt::Key_Backtab, QStringLiteral("before")), back);
}

// Up and Down go to the cell above or below in the grid, scrolling to the lines out of sight; past
// the last or first line they go on along the Tab order.
TEST_F(KeyboardGrid, UpAndDownGoToTheCellAboveOrBelow) {
    ASSERT_TRUE(focusOn(QStringLiteral("0")));
    EXPECT_EQ(walk(Qt::Key_Down, QStringLiteral("9")), (QStringList{"2", "4", "6", "8", "9"}));
    EXPECT_EQ(walk(Qt::Key_Up, QStringLiteral("0")), (QStringList{"7", "5", "3", "1", "0"}));
    EXPECT_EQ(walk(Qt::Key_Right, QStringLiteral("1")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(walk(Qt::Key_Down, QStringLiteral("3")), QStringList{QStringLiteral("3")});
}

// A cell its list will not select only shows something: no stop, in sight or scrolled to.
TEST_F(KeyboardGrid, CellsAPressDoesNothingOnAreNoStops) {
    struct Case {
        const char* name;
        bool selects;
        QList<int> showOnly;
        QStringList stops;
    };
    const Case cases[] = {
        {"some cells show only", true, {1, 6, 9}, {"0", "2", "3", "4", "5", "7", "8", "after"}},
        // A list without a stop is one itself, that its keys scroll.
        {"the list selects nothing", false, {}, {"grid", "after"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setAllowsSelection(c.selects);
        items.showOnly = c.showOnly;
        grid->setContentOffset({0, 0});
        settle();
        ASSERT_TRUE(focusOn(QStringLiteral("before")));
        EXPECT_EQ(walk(Qt::Key_Tab, QStringLiteral("after")), c.stops);
    }
}

#include "KTKeyboardTest.moc"

// What floats over the pages (the cooking ball) comes after the page's controls in the Tab order,
// wherever it was left: high up, in the middle or at the foot. The first Tab from nothing lands on
// the page's first control, never on the ball, and Shift+Tab from nothing on the ball.
TEST_F(Keyboard, WhatFloatsOverThePagesComesAfterThePageWhereverItLies) {
    QWidget* view = pageView();
    KTButton* top = button(QStringLiteral("top"), view, QRect(20, 100, 200, 40));
    button(QStringLiteral("middle"), view, QRect(20, 400, 200, 40));
    button(QStringLiteral("foot"), view, QRect(20, 600, 200, 40));
    auto* ball = new KTButton;
    ball->setObjectName(QStringLiteral("ball"));
    ball->setBackgroundColor(Qt::darkGray);
    window->addOverlay(ball, KTWindow::OverlayFloating);
    ball->show();
    for (int y : {0, 380, 680}) {
        SCOPED_TRACE("the ball at " + std::to_string(y));
        ball->setGeometry(300, y, 60, 60);
        window->raiseOverlay(ball);
        QApplication::processEvents();
        const auto walk = KTTestSupport::walkTabCycle(window.get());
        EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
        window->setFocus(Qt::OtherFocusReason);
        pressKey(window.get(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), top) << focusName();
        window->setFocus(Qt::OtherFocusReason);
        pressKey(window.get(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), ball) << focusName();
    }
}

// A control whose press by a key takes it away (a banner's "×" that closes the banner, sliding out
// under the bar) hands the focus on to what followed it, ringed: not to the page's first control,
// where the next Space would leave the page.
TEST_F(Keyboard, AControlAKeyPressesAwayHandsTheFocusToWhatFollowedIt) {
    QWidget* view = pageView();
    int backs = 0;
    button(QStringLiteral("back"), view, QRect(0, 60, 80, 40), &backs);
    auto* banner = new QWidget(view);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setGeometry(0, 110, 375, 60);
    KTButton* close = button(QStringLiteral("close"), banner, QRect(5, 10, 40, 40));
    button(QStringLiteral("open"), banner, QRect(280, 10, 80, 40));
    banner->show();
    KTButton* row = button(QStringLiteral("row"), view, QRect(0, 300, 375, 50));
    button(QStringLiteral("row2"), view, QRect(0, 360, 375, 50));
    // The banner slides up under the page's bar, then hides.
    auto* bar = new QWidget(view);
    bar->setObjectName(QStringLiteral("bar"));
    bar->setAutoFillBackground(true);
    bar->setGeometry(0, 0, 375, 50);
    bar->show();
    bar->raise();
    QObject::connect(close, &QAbstractButton::clicked, banner, [this, banner] {
        for (int y = 110; y > -60; y -= 20) {
            banner->move(0, y);
            step();
        }
        banner->hide();
        step();
    });
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Return");
        banner->move(0, 110);
        banner->show();
        step();
        ASSERT_TRUE(tabTo(close)) << focusName();
        pressKey(window.get(), key);
        step();
        EXPECT_EQ(QApplication::focusWidget(), row) << focusName();
        EXPECT_TRUE(ring()->isVisible() && KTTestSupport::ringMarks(ring(), row));
        pressKey(window.get(), Qt::Key_Space);
        EXPECT_EQ(backs, 0) << "the next key went back";
    }
}

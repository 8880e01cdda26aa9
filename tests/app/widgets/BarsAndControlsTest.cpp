/*
 * Checks the app's smaller controls on their own: page dots, selection and search bars, a loading
 * button, the load-more footer, an underlined text field and a settings row. Geometry is compared
 * as exact sums of sizes and gaps, and animations are stepped with a manual clock to points just
 * before and after their end. Tests of focus need a really active window and let the event queue
 * run before looking. The scheduler and the language are global, so tests that install a clock
 * remove it afterwards, and the widgets relying on it are destroyed first.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "KTButton.h"
#include "KTLocalization.h"
#include "KTManualScheduler.h"
#include "KTPhoneProfile.h"
#include "KTTableView.h"
#include "KTView.h"
#include "widgets/KOAppSetupCell.h"
#include "widgets/KOCarouselControl.h"
#include "widgets/KOChooseView.h"
#include "widgets/KOLoadingButton.h"
#include "widgets/KOMarginTextField.h"
#include "widgets/KOMenuSearchNavigationBar.h"
#include "widgets/KORefreshAutoNormalFooter.h"
#include "widgets/KOView.h"

namespace {

// Gives each test a fresh manual clock, so time moves only by advance(), and removes it from the
// global slot afterwards. Widgets that are locals of a test body are destroyed before TearDown
// runs and so never outlive the installed clock.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { clock = KTManualScheduler::installNew(); }
    void TearDown() override { KTScheduler::install(nullptr); }
    std::shared_ptr<KTManualScheduler> clock;
};

// A form's two fields, one above the other.
struct TwoFields {
    TwoFields() {
        window.resize(375, 200);
        first->setGeometry(0, 0, 300, 44);
        second->setGeometry(0, 60, 300, 44);
    }
    // Declared before the fields because members are initialised in this order and the fields need
    // the window as their parent. The window owns them and deletes them, so the raw pointers are
    // valid as long as the struct is.
    QWidget window;
    KOMarginTextField* first = new KOMarginTextField(&window);
    KOMarginTextField* second = new KOMarginTextField(&window);
};

} // namespace

TEST(CarouselControlTest, DefaultDotsAreCentredAndColoured) {
    QWidget host;
    auto* c = new KOCarouselControl(&host);
    c->resize(100, 20);
    c->setNumberOfPages(5);
    ASSERT_EQ(c->indicatorViews().size(), 5);
    // Five dots of 6 with gaps of 10 take 5 * 6 + 4 * 10 = 70, which leaves (100 - 70) / 2 = 15 on
    // the left. Each further dot starts 16 later, and the height gives y = (20 - 6) / 2 = 7.
    const double xs[] = {15, 31, 47, 63, 79};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(c->indicatorFrame(i), QRectF(xs[i], 7, 6, 6)) << i;
        EXPECT_EQ(c->indicatorColor(i), i == 0 ? QColor(Qt::white) : QColor(128, 128, 128));
    }
    // A page count set before the control joins a view makes its indicators on joining.
    KOCarouselControl loose;
    loose.resize(100, 20);
    loose.setNumberOfPages(3);
    EXPECT_TRUE(loose.indicatorViews().isEmpty());
    // The control is a stack object with a parent. It is declared after the host and so destroyed
    // first, which detaches it before the host would delete its children.
    loose.setParent(&host);
    EXPECT_EQ(loose.indicatorViews().size(), 3);
}

TEST(CarouselControlTest, SizesPillsAndPageChanges) {
    QWidget host;
    auto* c = new KOCarouselControl(&host);
    c->resize(200, 20);
    // The wide pill for the current page is set first. The smaller 4 by 4 size for the other dots
    // must then leave it alone.
    c->setCurrentPageIndicatorSize(QSizeF(15, 4));
    c->setPageIndicatorSize(QSizeF(4, 4));
    EXPECT_EQ(c->currentPageIndicatorSize(), QSizeF(15, 4));
    c->setNumberOfPages(3);
    EXPECT_EQ(c->indicatorFrame(0).size(), QSizeF(15, 4));
    EXPECT_EQ(c->indicatorFrame(1).size(), QSizeF(4, 4));

    // Setting the ordinary size can pull the current dot's size up from its default 6 by 6. A size
    // of 8 by 8 is larger both ways and does so; 8 by 4 is wider but lower, and leaves it as it
    // was.
    KOCarouselControl raise(&host);
    raise.setPageIndicatorSize(QSizeF(8, 8));
    EXPECT_EQ(raise.currentPageIndicatorSize(), QSizeF(8, 8));
    KOCarouselControl keep(&host);
    keep.setPageIndicatorSize(QSizeF(8, 4));
    EXPECT_EQ(keep.currentPageIndicatorSize(), QSizeF(6, 6));

    QSignalSpy changed(c, &KOCarouselControl::valueChanged);
    // The page and the pill move even with interaction off; what is held back is the signal.
    c->setCurrentPage(1);
    EXPECT_EQ(changed.count(), 0); // interaction off by default
    EXPECT_EQ(c->indicatorFrame(1).size(), QSizeF(15, 4));
    c->setUserInteractionEnabled(true);
    // None of these changes the page: 1 is already current, 3 equals the count while valid pages
    // run from 0 to 2, and -1 lies below the range. No signal may come from them either, although
    // interaction is now on.
    for (qint64 refused : {qint64(1), qint64(3), qint64(-1)})
        c->setCurrentPage(refused);
    EXPECT_EQ(c->currentPage(), 1);
    EXPECT_EQ(changed.count(), 0);
    c->setCurrentPage(2);
    EXPECT_EQ(changed.count(), 1);
    // Shrinking the count below the current page goes back to 0 without an event.
    c->setNumberOfPages(2);
    EXPECT_EQ(c->currentPage(), 0);
    EXPECT_EQ(changed.count(), 1);
}

TEST(CarouselControlTest, FillAlignmentSinglePageAndContentSize) {
    QWidget host;
    auto* c = new KOCarouselControl(&host);
    c->resize(100, 20);
    c->setContentHorizontalAlignment(KOCarouselControl::HorizontalAlignmentFill);
    c->setNumberOfPages(4);
    // Filling spreads the free width over the gaps: four dots take 24 of 100, leaving 76 for three
    // gaps of about 25.33. QRectF::right() is the true edge, so unlike with QRect no pixel has to
    // be added.
    EXPECT_NEAR(c->indicatorFrame(1).x() - c->indicatorFrame(0).right(), (100.0 - 24) / 3, 1e-9);

    c->setHidesForSinglePage(true);
    c->setNumberOfPages(1);
    EXPECT_TRUE(c->indicatorViews()[0]->isHidden());
    // The dot hidden for the single page must come back along with the new one.
    c->setNumberOfPages(2);
    EXPECT_FALSE(c->indicatorViews()[0]->isHidden());
    EXPECT_FALSE(c->indicatorViews()[1]->isHidden());

    c->setContentInset(QMarginsF(1, 2, 3, 4));
    // Two dots and a gap make 22, and the left and right insets 1 and 3 bring the width to 26. The
    // height is 6 plus the top and bottom insets 2 and 4, so 12.
    EXPECT_EQ(c->contentSize(), QSizeF(6 + 10 + 6 + 1 + 3, 6 + 2 + 4));
    c->setNumberOfPages(0);
    // Counting one gap fewer than dots would give -10 for no dots, so this case must fall back to
    // the insets alone: 1 + 3 by 2 + 4.
    EXPECT_EQ(c->contentSize(), QSizeF(4, 6)); // the insets, never negative
}

TEST_F(ClockTest, ChooseViewLooksAndDoesNothingOnShowOrHide) {
    KOChooseView bar;
    // The bar is 72 high plus the bottom safe area of the current phone profile, so the expected
    // height is not a fixed number.
    EXPECT_EQ(bar.height(), 72 + KTPhoneProfile::current().safeArea.bottom());
    EXPECT_EQ(bar.chooseBtn()->currentTitle(), QStringLiteral("全选"));
    EXPECT_EQ(bar.chooseBtn()->currentImageName(), QStringLiteral("mine_records_select_n"));
    EXPECT_FALSE(bar.commitBtn()->isEnabled());
    // Compared with a tolerance because QColor stores alpha as an integer and 0.3 does not come
    // back exactly.
    EXPECT_NEAR(bar.commitBtn()->currentBackgroundColor().alphaF(), 0.3, 0.01);
    // Selecting swaps the picture but keeps the title.
    bar.chooseBtn()->setSelected(true);
    EXPECT_EQ(bar.chooseBtn()->currentImageName(), QStringLiteral("mine_records_select_s"));
    EXPECT_EQ(bar.chooseBtn()->currentTitle(), QStringLiteral("全选"));
    bar.commitBtn()->setEnabled(true);
    EXPECT_EQ(bar.commitBtn()->currentBackgroundColor(), QColor(255, 63, 0));
    const QRect before = bar.geometry();
    bool called = false;
    // Neither call runs its block or moves the bar, even after a second. Code that waits for these
    // completions would wait for ever.
    bar.showCompletion([&] { called = true; });
    bar.hideCompletion([&] { called = true; });
    clock->advance(1000);
    EXPECT_FALSE(called);
    EXPECT_EQ(bar.geometry(), before);
}

TEST_F(ClockTest, SearchBarSwitchesLayoutsAndCallsBackAfterTheAnimation) {
    KOMenuSearchNavigationBar bar;
    bar.resize(375, 64);
    bar.show();
    EXPECT_EQ(bar.titleLab()->text(), QStringLiteral("菜谱"));
    EXPECT_EQ(bar.titleLab()->x(), 16);
    // At rest the cancel button is parked just beyond the right edge at x 375 and is fully
    // transparent as well.
    EXPECT_EQ(bar.cancelBtn()->x(), 375);
    EXPECT_EQ(KTView::alpha(bar.cancelBtn()), 0.0);
    EXPECT_EQ(bar.bgView()->x(), bar.titleLab()->geometry().right() + 1 + 16);

    int done = 0;
    // A first argument of 16 means the resting layout. The bar is already in it, yet the block
    // still waits for the full 300 ms: not at 290, but at 300.
    bar.animateToTitleLeftOffset(16, -16, [&] { ++done; });
    clock->advance(290);
    EXPECT_EQ(done, 0);
    clock->advance(10);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(bar.titleLab()->x(), 16);

    // Heads for the search layout. The title ends up just past the left edge, cancel ends at 375 -
    // 16 = 359, and the field's background fills the space between with 16 on both sides.
    bar.animateToTitleLeftOffset(-103, -60, [&] { ++done; });
    clock->advance(300);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(bar.titleLab()->geometry().right() + 1, 0);
    EXPECT_EQ(bar.cancelBtn()->geometry().right() + 1, 375 - 16);
    EXPECT_EQ(bar.bgView()->x(), 16);
    EXPECT_EQ(bar.bgView()->geometry().right() + 1, bar.cancelBtn()->x() - 16);

    const QRect searching = bar.titleLab()->geometry();
    // Not-a-number in either argument makes the call a no-op: the layout stays and the block is
    // never run.
    bar.animateToTitleLeftOffset(std::nan(""), -16, [&] { ++done; });
    bar.animateToTitleLeftOffset(16, std::nan(""), [&] { ++done; });
    clock->advance(1000);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(bar.titleLab()->geometry(), searching);

    bar.animateToTitleLeftOffset(16.5, 0, nullptr); // anything but 16 searches
    clock->advance(300);
    EXPECT_TRUE(bar.isSearching());

    EXPECT_FALSE(bar.isReturnKeyEnabled());
    bar.textField()->setText(QStringLiteral("蛋糕"));
    EXPECT_TRUE(bar.isReturnKeyEnabled());
    bar.cancelAction(); // no block: nothing
    int cancelled = 0;
    bar.cancelBtnBlock = [&] { ++cancelled; };
    bar.cancelAction();
    EXPECT_EQ(cancelled, 1);

    // The cancel title keeps to its button's right edge, however wide the button is.
    KTButton* cancel = bar.cancelBtn();
    // Makes the button 40 wider than its title needs. The spare width must all end up on the left,
    // so the title starts at 40 or later and its last pixel column is the button's own.
    cancel->resize(cancel->sizeHint().width() + 40, 35);
    EXPECT_EQ(cancel->titleRect().right(), cancel->width() - 1);
    EXPECT_GE(cancel->titleRect().left(), 40);
}

TEST(SearchBarTest, ClearButtonShowsOnlyWhileTheFieldIsBeingEdited) {
    QWidget window;
    window.resize(375, 200);
    auto* bar = new KOMenuSearchNavigationBar(&window);
    bar->resize(375, 64);
    // A second widget that can take the focus, needed to have the search field hold text without
    // being edited.
    auto* elsewhere = new QLineEdit(&window);
    elsewhere->setGeometry(0, 120, 200, 30);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    elsewhere->setFocus();
    QLineEdit* field = bar->textField();
    // Looks for a visible tool button among the line edit's children, since the clear button is
    // one of them. The search is repeated at each call, so it does not depend on when the button
    // is created.
    const auto clearShown = [field] {
        for (QToolButton* button : field->findChildren<QToolButton*>())
            if (button->isVisible())
                return true;
        return false;
    };
    field->setText(QStringLiteral("蛋糕"));
    QApplication::processEvents();
    EXPECT_FALSE(clearShown()) << "text, but not being edited";

    field->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(clearShown()) << "being edited";
    ASSERT_FALSE(field->findChildren<QToolButton*>().isEmpty());
    QTest::mouseClick(field->findChildren<QToolButton*>().first(), Qt::LeftButton);
    EXPECT_TRUE(field->text().isEmpty()) << "it clears the field";

    field->setText(QStringLiteral("面包"));
    // Editing can end with the text kept; the button goes because of the focus and not because the
    // field is empty.
    elsewhere->setFocus(); // the keyboard goes
    QApplication::processEvents();
    EXPECT_FALSE(clearShown()) << "editing ended";
    EXPECT_EQ(field->text(), QStringLiteral("面包"));
    field->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(clearShown()) << "edited again";
}

// The block must run exactly once however the animation ends: by a resize, by being replaced or by
// running its course.
TEST_F(ClockTest, SearchBarCallsBackOnceWhenItsAnimationIsCutShort) {
    KOMenuSearchNavigationBar bar;
    bar.resize(375, 64);
    bar.show();
    int done = 0;
    bar.animateToTitleLeftOffset(-103, -60, [&] { ++done; });
    clock->advance(100);
    // A resize lays the bar out at once in the layout it was heading for; the block still runs.
    bar.resize(414, 64);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(bar.bgView()->x(), 16);
    EXPECT_EQ(bar.cancelBtn()->geometry().right() + 1, 414 - 16);
    clock->advance(1000);
    EXPECT_EQ(done, 1);

    // A switch replacing a running one reports the first at once and the second at its end.
    int second = 0;
    bar.animateToTitleLeftOffset(16, -16, [&] { ++done; });
    clock->advance(100);
    // Replacing the running switch settles its block at once, so done is 2 before the clock moves,
    // while the new block waits for its own 300 ms.
    bar.animateToTitleLeftOffset(-103, -60, [&] { ++second; });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(second, 0);
    clock->advance(300);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(done, 2);
}

TEST_F(ClockTest, LoadingButtonSpinsOnceAndIgnoresTaps) {
    KOLoadingButton button;
    button.resize(300, 44);
    button.setTitle(QStringLiteral("登录"));
    int taps = 0;
    QObject::connect(&button, &KTButton::touchUpInside, [&] { ++taps; });
    button.startLoading();
    // A repeated start must not add a second timer, hence the single pending entry in the clock.
    button.startLoading();
    EXPECT_TRUE(button.isSpinning());
    EXPECT_EQ(clock->pendingCount(), 1);
    EXPECT_EQ(button.currentTitle(), QString());
    EXPECT_EQ(button.currentImageName(), QStringLiteral("btn_loading"));
    clock->advance(250);
    // A quarter turn in 250 ms, which at an even pace is one turn a second. The tolerance of 6
    // degrees is what such a turn covers in a sixtieth of a second.
    EXPECT_NEAR(button.imageRotation(), 90, 6);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    button.loadCompleted();
    EXPECT_FALSE(button.isSpinning());
    EXPECT_EQ(button.currentImageName(), QStringLiteral("btn_completed"));
    EXPECT_EQ(button.currentTitle(), QString());
    QTest::mouseClick(&button, Qt::LeftButton);
    // Still 1 in total: the tap during loading was swallowed and not kept for later, and this one
    // counts because completion turned taps back on.
    EXPECT_EQ(taps, 1);

    // Completing without ever having started must work as well, and must not leave the button deaf
    // to taps.
    KOLoadingButton fresh;
    fresh.loadCompleted();
    EXPECT_TRUE(fresh.isUserInteractionEnabled());
    EXPECT_EQ(fresh.currentImageName(), QStringLiteral("btn_completed"));
}

TEST(LoadMoreFooterTest, RunsItsBlockAtTheEndUntilNoMoreData) {
    int loads = 0;
    KORefreshAutoNormalFooter* footer =
        KORefreshAutoNormalFooter::footerWithRefreshingBlock([&] { ++loads; });
    QListWidget list;
    list.resize(375, 200);
    // A hundred rows overflow the height of 200, so the list really has an end to scroll to.
    for (int i = 0; i < 100; ++i)
        list.addItem(QString::number(i));
    list.show();
    footer->attachToScrollArea(&list);
    EXPECT_EQ(footer->stateLabel()->text(), footer->title(KORefreshAutoNormalFooter::RefreshStateIdle));
    QScrollBar* bar = list.verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(footer->isRefreshing());
    // A scroll bar announces a change only when its value differs, so the list has to leave the
    // end before it can reach it again.
    bar->setValue(0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(loads, 1); // busy
    footer->endRefreshingWithNoMoreData();
    bar->setValue(0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(loads, 1);
    // Clears the no-more-data state, after which reaching the end loads again.
    footer->resetNoMoreData();
    bar->setValue(0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(loads, 2);
}

TEST(LoadMoreFooterTest, ATapLoadsWhileIdleSoAShortFirstPageReachesTheNext) {
    // The idle text is compared literally below, so the language is fixed first.
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
    int loads = 0;
    KORefreshAutoNormalFooter* footer =
        KORefreshAutoNormalFooter::footerWithRefreshingBlock([&] { ++loads; });
    QListWidget list;
    list.resize(375, 600);
    for (int i = 0; i < 3; ++i) // fits: the list cannot be pulled to its end
        list.addItem(QString::number(i));
    footer->setParent(&list);
    footer->setGeometry(0, 200, 375, 44);
    list.show();
    footer->attachToScrollArea(&list);
    EXPECT_EQ(footer->stateLabel()->text(), QStringLiteral("点击或上拉加载更多"));

    // The rows build on one another: each brings the footer into a state and gives the total
    // number of loads expected after the tap. The tap while loading leaves the total at 1, and the
    // one after no more data leaves it at 2.
    const struct {
        const char* when;
        std::function<void()> before;
        int loads;
    } taps[] = {
        {"idle", [] {}, 1},
        {"loading", [] {}, 1},
        {"idle again", [footer] { footer->endRefreshing(); }, 2},
        {"no more data",
         [footer] {
             footer->endRefreshing();
             footer->endRefreshingWithNoMoreData();
         },
         2},
    };
    for (const auto& tap : taps) {
        tap.before();
        QTest::mouseClick(footer->stateLabel(), Qt::LeftButton);
        EXPECT_EQ(loads, tap.loads) << tap.when;
    }
    // A press that slides off before the release is no tap.
    footer->resetNoMoreData();
    QTest::mousePress(footer, Qt::LeftButton, {}, QPoint(10, 10));
    // Released at y 100, below the footer's height of 44. The event is built by hand and sent to
    // the footer itself, since Qt delivers a release to the widget that got the press even when
    // the pointer has left it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 100), footer->mapToGlobal(QPointF(10, 100)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(footer, &release);
    // The footer was reset to idle before the press, so the unchanged count is due to the release
    // point and not to the no-more-data state.
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(footer->isRefreshing());
}

TEST_F(ClockTest, UnderlineGrowsWhileEditingAndAnyEndCollapsesIt) {
    TwoFields form;
    QWidget& window = form.window;
    KOMarginTextField* first = form.first;
    KOMarginTextField* second = form.second;
    EXPECT_TRUE(first->redLineView()->isHidden());
    // An activated window may hand the focus to its first field that accepts it. Both fields
    // refuse it for now, so the resting state can be checked in an active window.
    second->setFocusPolicy(Qt::NoFocus);
    first->setFocusPolicy(Qt::NoFocus);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(first->redLineView()->isHidden());
    EXPECT_EQ(first->lineView()->geometry(), QRect(0, 43, 300, 1));
    first->setFocusPolicy(Qt::StrongFocus);
    second->setFocusPolicy(Qt::StrongFocus);
    first->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(first->redLineView()->isHidden());
    // The red line is shown as soon as editing begins, but starts from zero width because the
    // clock has not moved yet.
    EXPECT_EQ(first->redLineFrame().width(), 0);
    // Midway through the growth the line is partly drawn; at 155 ms it spans the full 300.
    clock->advance(75);
    EXPECT_GT(first->redLineFrame().width(), 0);
    EXPECT_LT(first->redLineFrame().width(), 300);
    clock->advance(80);
    EXPECT_EQ(first->redLineFrame().width(), 300);

    // Growing is animated but collapsing is not: the first line is gone without the clock being
    // advanced.
    second->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(first->redLineView()->isHidden());
    EXPECT_EQ(first->redLineFrame().width(), 0);
    EXPECT_FALSE(second->redLineView()->isHidden());

    // The button is 44 wide and reaches 8 past the right edge: 300 + 8 - 44 = 264. The text
    // rectangle stays the full bounds, as room for the button is made by the text margins instead.
    EXPECT_EQ(KOMarginTextField::clearButtonRectForBounds(QRect(0, 0, 300, 44)), QRect(264, 0, 44, 44));
    EXPECT_EQ(KOMarginTextField::textRectForBounds(QRect(0, 0, 300, 44)), QRect(0, 0, 300, 44));
}

// The clear button follows the mode, the focus and the text; it is made the first time it shows.
TEST(MarginTextFieldTest, ClearButtonFollowsItsModeAndClearsTheText) {
    // For a field with text, the two flags say whether the button shows with the focus and without
    // it.
    const struct {
        int mode;
        bool whileEditing, otherwise;
    } cases[] = {{KOMarginTextField::ClearButtonNever, false, false},
                 {KOMarginTextField::ClearButtonWhileEditing, true, false},
                 {KOMarginTextField::ClearButtonUnlessEditing, false, true},
                 {KOMarginTextField::ClearButtonAlways, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TwoFields form;
        QWidget& window = form.window;
        KOMarginTextField* field = form.first;
        KOMarginTextField* other = form.second;
        field->setClearButtonMode(c.mode);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Puts the focus in the other field, so the first state checked is that of a field not
        // being edited.
        other->setFocus();
        QApplication::processEvents();
        const auto shown = [field] { return field->clearButton() && field->clearButton()->isVisible(); };
        EXPECT_FALSE(shown()) << "no text";
        EXPECT_EQ(field->clearButton(), nullptr) << "made when it first shows";

        field->setText(QStringLiteral("13912345678"));
        EXPECT_EQ(shown(), c.otherwise);
        field->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(shown(), c.whileEditing);
        // The button starts at 264 in a field 300 wide, so 36 is kept free on the right and the
        // text does not run under it. While the button is hidden the margin is 0.
        EXPECT_EQ(field->textMargins().right(), c.whileEditing ? 36 : 0);
        // The field has the focus here, so the remaining modes have no visible button to click.
        if (!c.whileEditing)
            continue;
        EXPECT_EQ(field->clearButton()->geometry(), QRect(264, 0, 44, 44));
        // Clearing empties the text, and without text the button hides and gives its margin back,
        // although the field still has the focus.
        QTest::mouseClick(field->clearButton(), Qt::LeftButton);
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_FALSE(shown());
        EXPECT_EQ(field->textMargins().right(), 0);
    }

    // Text given while the form is out of sight: the button is made when the field shows.
    TwoFields later;
    later.first->setClearButtonMode(KOMarginTextField::ClearButtonAlways);
    later.first->setText(QStringLiteral("13912345678"));
    EXPECT_EQ(later.first->clearButton(), nullptr);
    later.window.show();
    QApplication::processEvents();
    ASSERT_TRUE(later.first->clearButton());
    EXPECT_TRUE(later.first->clearButton()->isVisible());
    EXPECT_EQ(later.first->clearButton()->geometry(), QRect(264, 0, 44, 44));
    EXPECT_EQ(later.first->textMargins().right(), 36);
}

TEST(SettingsRowTest, ArrowLabelsVeilAndPicture) {
    KOAppSetupCell row;
    row.resize(375, 70);
    row.show();
    // The arrow is 30 by 30, starts 56 before the right edge at x 319 and is centred in the row:
    // (70 - 30) / 2 = 20.
    EXPECT_EQ(row.customAccessoryView()->geometry(), QRect(375 - 56, 20, 30, 30));
    EXPECT_TRUE(row.titleLabel()->text().isEmpty());
    EXPECT_FALSE(row.lineView()->isHidden());
    // One pixel high on the last row, y 69, and inset by 32 on both sides: 375 - 64 = 311.
    EXPECT_EQ(row.lineView()->geometry(), QRect(32, 69, 375 - 64, 1));

    row.titleLabel()->setText(QStringLiteral("一个非常非常非常非常非常非常长的标题文字"));
    row.subLabel()->setText(QStringLiteral("V1.2.3"));
    // Lets the pending layout run, as changed label texts do not move the labels until then.
    QApplication::processEvents();
    EXPECT_EQ(row.titleLabel()->x(), 32);
    // The long title has to give way: it ends at least 5 before the version text, which keeps its
    // right edge at 375 - 32 = 343.
    EXPECT_GE(row.subLabel()->x(), row.titleLabel()->geometry().right() + 1 + 5);
    EXPECT_EQ(row.subLabel()->geometry().right() + 1, 375 - 32);

    EXPECT_TRUE(row.selectedBackgroundView()->isHidden());
    row.setHighlighted(true);
    EXPECT_FALSE(row.selectedBackgroundView()->isHidden());
    EXPECT_EQ(row.selectedBackgroundView()->cornerRadius(), 12);
    EXPECT_EQ(row.children().last(), row.selectedBackgroundView()); // over the texts and the arrow
    row.setHighlighted(false);
    EXPECT_TRUE(row.selectedBackgroundView()->isHidden());

    QPixmap picture(24, 24);
    picture.fill(Qt::red);
    // A picture makes the picture view appear and pushes the title to its right.
    row.pictureView()->setPixmap(picture);
    QApplication::processEvents();
    EXPECT_FALSE(row.pictureView()->isHidden());
    EXPECT_GT(row.titleLabel()->x(), row.pictureView()->geometry().right());
}

TEST(WidgetTextsTest, TextsTheWidgetsSetThemselvesAreLocalised) {
    // The widgets are built while English is set, and the language is switched back before their
    // texts are read. The English results thus show that the texts are taken at construction and
    // do not follow a later switch. Switching back early also means that a failed check leaves no
    // English behind for other tests.
    KTLocalization::setLanguage(QStringLiteral("en_US"));
    KOChooseView bar;
    KOMenuSearchNavigationBar search;
    KORefreshAutoNormalFooter footer;
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(bar.chooseBtn()->currentTitle(), QStringLiteral("All"));
    EXPECT_EQ(bar.commitBtn()->currentTitle(), QStringLiteral("Delete"));
    EXPECT_EQ(search.titleLab()->text(), QStringLiteral("Recipes"));
    EXPECT_EQ(search.cancelBtn()->currentTitle(), QStringLiteral("Cancel"));
    EXPECT_EQ(footer.title(KORefreshAutoNormalFooter::RefreshStateNoMoreData),
              QStringLiteral("That's everything"));
}

namespace {

// The smallest data source that fills a table: a fixed count, and cells taken from the table under
// the name "row". That name must be registered with the table before it asks for cells.
struct Rows : KTTableViewDataSource {
    explicit Rows(int count) : count(count) {}
    int numberOfRows(KTTableView*, int) override { return count; }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath&) override {
        return table->dequeueReusableCell(QStringLiteral("row"));
    }
    int count;
};

// A shown table of rows 60 high in 600 points with the load-more footer under it, counting loads.
struct FooterUnderTable {
    explicit FooterUnderTable(int rowCount) : rows(rowCount) {
        table.resize(375, 600);
        table.registerCell(QStringLiteral("row"), [] { return new KTTableViewCell(QStringLiteral("row")); });
        table.setRowHeight(60);
        table.setDataSource(&rows);
        // The block keeps this struct's address, so the struct has to stay where it was built and
        // must not be copied or moved.
        footer = KORefreshAutoNormalFooter::footerWithRefreshingBlock([this] { ++loads; });
        footer->attachToTableView(&table);
        table.show();
    }
    // Declared before the table, which is given its address, so that it is built first and
    // destroyed after the table.
    Rows rows;
    KTTableView table;
    KORefreshAutoNormalFooter* footer = nullptr;
    int loads = 0;
};

} // namespace

TEST(LoadMoreFooterTest, SitsUnderATableAndLoadsAtItsEnd) {
    auto clock = KTManualScheduler::installNew();
    {
        // Sixty rows of 60 make 3600 in a view of 600, so offset 300 is far from the end and must
        // not load.
        FooterUnderTable list(60);
        KTTableView& table = list.table;
        KORefreshAutoNormalFooter* footer = list.footer;
        EXPECT_EQ(table.tableFooterView(), footer);
        table.setContentOffset(QPointF(0, 300));
        EXPECT_EQ(list.loads, 0);
        table.setContentOffset(table.maximumContentOffset());
        EXPECT_EQ(list.loads, 1);
        footer->endRefreshing();
        EXPECT_EQ(footer->stateLabel()->text(), footer->title(KORefreshAutoNormalFooter::RefreshStateIdle));
        footer->hide(); // a hidden footer offers no more loading
        // Leaves the end and comes back, as a load is triggered by arriving there. The footer is
        // idle again, so hiding it is the one thing that stops the load.
        table.setContentOffset(QPointF(0, 0));
        table.setContentOffset(table.maximumContentOffset());
        EXPECT_EQ(list.loads, 1);
    }
    KTScheduler::install(nullptr);
}

TEST(LoadMoreFooterTest, ATapUnderATableThatFitsLoadsTheNextPage) {
    auto clock = KTManualScheduler::installNew();
    {
        // Three rows take 180 of 600, so the table cannot be scrolled to an end and a tap is the
        // way to the next page.
        FooterUnderTable list(3);
        QApplication::processEvents();
        ASSERT_TRUE(list.footer->isVisible());
        // The click goes to the footer itself and not to its label, at its centre, so the whole
        // footer and not just its text has to take the tap.
        QTest::mouseClick(list.footer, Qt::LeftButton, {}, list.footer->rect().center());
        EXPECT_EQ(list.loads, 1);
        EXPECT_TRUE(list.footer->isRefreshing());
    }
    KTScheduler::install(nullptr);
}

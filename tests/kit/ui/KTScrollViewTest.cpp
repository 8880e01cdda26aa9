/*
 * Scrolls a view by finger, by offset calls, and by wheel and keys, and checks where the content
 * comes to rest. Finger gestures go through a QScroller that moves in its own time, so those tests
 * poll for a position or for the scroller to become inactive. Offset calls, wheel steps and keys
 * are checked straight after they are sent.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTScrollView.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScroller>
#include <QSignalSpy>
#include <QWheelEvent>

#include "TestSupport.h"

namespace {

class ScrollFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(375, 600);
        scroll = new KTScrollView(&host);
        scroll->setGeometry(host.rect());
        // With 3000 of content in a height of 600, the vertical offset runs from 0 to 2400; the
        // widths are equal, so nothing scrolls sideways.
        scroll->setContentSize({375, 3000});
        button = new QPushButton(QStringLiteral("b"), scroll->contentWidget());
        // Covers y 250 to 349, so a finger at (200, 300) lands on it while the offset is 0.
        button->setGeometry(100, 250, 175, 100);
        host.show();
    }
    void TearDown() override {
        // A scroller still moving must come to rest before the widgets it moves are destroyed with
        // the fixture.
        scroll->scroller()->stop();
        KTTestSupport::waitUntil([&] { return scroll->scroller()->state() == QScroller::Inactive; });
    }
    QWidget host;
    // A child of host, which deletes it; the button goes with the content widget in the same way.
    KTScrollView* scroll = nullptr;
    QPushButton* button = nullptr;
};

TEST_F(ScrollFixture, DraggingScrollsFollowsTheFingerAndNeverClicksWhatItStartedOn) {
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QSignalSpy scrolled(scroll, &KTScrollView::didScroll);
    Finger finger(&host);
    finger.press({200, 300}); // on the button
    // Twenty steps of 10 take the finger from 300 to 100, hence the 200 expected below.
    for (int y = 290; y >= 100; y -= 10)
        finger.move({200, y});
    // The content follows the finger while it is down (the scroller moves it on its next frame).
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return scroll->contentOffset().y() > 180; }));
    EXPECT_NEAR(scroll->contentOffset().y(), 200, 12);
    EXPECT_TRUE(scroll->isDragging());
    // At offset 200 the button spans y 50 to 149, so the finger is still over it on release; the
    // click is missing because the drag took over the press, not because the finger left.
    finger.release({200, 100});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isDown());
    EXPECT_GE(scrolled.count(), 1);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return scroll->scroller()->state() == QScroller::Inactive; }));
    EXPECT_GE(scroll->contentOffset().y(), 190);

    // A tap on the button still clicks it.
    scroll->setContentOffset({0, 0});
    // Back at offset 0 the button lies under this point again.
    finger.tap({200, 300});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollFixture, PullingPastTheTopReportsANegativeOffsetAndBouncesBack) {
    Finger finger(&host);
    finger.press({200, 100});
    for (int y = 110; y <= 400; y += 10)
        finger.move({200, y});
    // The finger travels 300 past the edge, but the check asks only that the content follows by
    // more than 20.
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return scroll->contentOffset().y() < -20; }));
    finger.release({200, 400});
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return scroll->scroller()->state() == QScroller::Inactive; }));
    EXPECT_EQ(scroll->contentOffset().y(), 0);

    // Without bounce the content stops at its edge.
    scroll->setBounces(false);
    finger.press({200, 100});
    for (int y = 110; y <= 400; y += 10)
        finger.move({200, y});
    // The condition never holds, so this just lets events run for the full time, giving the
    // scroller its chance to move the content.
    KTTestSupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(scroll->contentOffset().y(), 0);
    finger.release({200, 400});
}

TEST_F(ScrollFixture, OffsetsAreClampedAndRectsScrolledIntoView) {
    scroll->setContentOffset({0, 99999});
    EXPECT_EQ(scroll->contentOffset().y(), 3000 - 600);
    EXPECT_EQ(scroll->maximumContentOffset().y(), 2400);
    // Coming from 2400, the rect lies above the visible part, so its top is brought to the top
    // edge: 100.
    scroll->scrollRectToVisible(QRect(0, 100, 10, 50), false);
    EXPECT_EQ(scroll->contentOffset().y(), 100);
    // Now 100 to 700 is visible and the rect ends at 1050, so the view moves just far enough to
    // show its bottom: 1050 - 600 = 450.
    scroll->scrollRectToVisible(QRect(0, 1000, 10, 50), false);
    EXPECT_EQ(scroll->contentOffset().y(), 1050 - 600);
    EXPECT_EQ(scroll->visibleRect(), QRectF(0, 450, 375, 600));
}

TEST_F(ScrollFixture, PagingSettlesOnWholePages) {
    scroll->setPagingEnabled(true);
    Finger finger(&host);
    finger.press({200, 500});
    for (int y = 490; y >= 150; y -= 10)
        finger.move({200, y});
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return scroll->contentOffset().y() > 200; }));
    finger.release({200, 150});
    // An inactive scroller is not enough: the view must also have finished its own deceleration
    // before the offset is final.
    ASSERT_TRUE(KTTestSupport::waitUntil(
        [&] { return scroll->scroller()->state() == QScroller::Inactive && !scroll->isDecelerating(); }));
    const int y = int(scroll->contentOffset().y());
    EXPECT_EQ(y % 600, 0) << y;
    // An offset of 0 would pass the remainder check too, so this makes sure that a page was
    // turned.
    EXPECT_GT(y, 0);
}

} // namespace

// A paged view (the guide's panels) turns one whole page a wheel notch or an arrow key and rests
// on it, as a fling does; small wheel steps add up to a notch; the ends hold.
TEST(ScrollPaging, TheWheelAndTheArrowKeysTurnWholePages) {
    KTScrollView view;
    view.resize(375, 500);
    // Without scroll bars the viewport keeps the full 375 by 500, which makes a page exactly 375
    // wide.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    // Three pages side by side, resting at 0, 375 and 750.
    content->resize(375 * 3, 500);
    view.setWidget(content);
    view.setPagingEnabled(true);
    view.show();
    QSignalSpy rested(&view, &KTScrollView::didEndDecelerating);
    // An angle of 120 is one notch. The wheel turns vertically though the pages lie side by side,
    // and a negative angle leads to the next page.
    const auto wheel = [&view](int angle) {
        const QPointF at(100, 100);
        QWheelEvent e(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &e);
    };
    const auto key = [&view](Qt::Key k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    };
    wheel(-120);
    EXPECT_EQ(view.contentOffset().x(), 375);
    // Half a notch moves nothing but is remembered: the second -60 completes -120 and turns the
    // page.
    wheel(-60);
    EXPECT_EQ(view.contentOffset().x(), 375);
    wheel(-60);
    EXPECT_EQ(view.contentOffset().x(), 750);
    wheel(-120);
    EXPECT_EQ(view.contentOffset().x(), 750) << "the last page holds";
    key(Qt::Key_Left);
    EXPECT_EQ(view.contentOffset().x(), 375);
    key(Qt::Key_Left);
    // The first of these goes from 375 to 0 and the second finds no page to turn to.
    key(Qt::Key_Left);
    EXPECT_EQ(view.contentOffset().x(), 0) << "the first page holds";
    key(Qt::Key_Right);
    EXPECT_EQ(view.contentOffset().x(), 375);
    // One signal for each page turned: to 375, 750, 375, 0 and 375. The half notch and the steps
    // held at either end add none.
    EXPECT_EQ(rested.size(), 5);
}

/*
 * Runs alerts, a picker sheet and a banner in a real KTWindow and checks what they report, when
 * they report it and what is left afterwards. A typical test shows one through its static
 * function, settles the animations, taps and reads the recorded calls. The fixture's window and
 * manual clock are shared by all steps of a test, so an animation moves only when the clock is
 * advanced. Some taps go straight to a widget, others through the window, which also tests what
 * lies on top.
 */
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "KTManualScheduler.h"
#include "KTPhoneProfile.h"
#include "KTSnapshotView.h"
#include "KTView.h"
#include "KTWindow.h"
#include "widgets/KONoteAlert.h"
#include "widgets/KOPickerView.h"
#include "widgets/KOStatusHud.h"
#include "widgets/KrvOptionAlert.h"

class ModalWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        window = new KTWindow;
        // The alerts and pickers are shown without naming a window, and the tests look for them in
        // this one, so it has to be the key window first.
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The window goes while the manual clock is still installed, so its widgets are torn down
        // under the scheduler they ran on.
        delete window;
        QApplication::processEvents();
        KTScheduler::install(nullptr);
    }
    // Moves the clock, lets the events run, then carries out deleteLater. The last step is needed
    // because processEvents called outside an event loop leaves deferred deletions waiting, and a
    // closed overlay would still be counted. The default of 400 ms outlasts the closing animations
    // tested here; shorter values stop in the middle of one.
    void settle(qint64 ms = 400) {
        clock->advance(ms);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class T> int count() const { return int(window->overlaysOfType<T>().size()); }
    // The click is handed to the given widget with no search for the topmost one, so it arrives
    // even if something covers the widget.
    void tapAt(QWidget* w, QPoint p) { QTest::mouseClick(w, Qt::LeftButton, {}, p); }

    std::shared_ptr<KTManualScheduler> clock;
    KTWindow* window = nullptr;
};

TEST_F(ModalWidgetsTest, NoticeButtonsReportTheirChoiceAfterTheAlertIsGone) {
    QList<bool> choices;
    int cancels = 0;
    // The first pass taps the plain confirm button and must report false, the second taps the one
    // for no more reminders and must report true.
    for (int pass = 0; pass < 2; ++pass) {
        KONoteAlert::showMessage(
            QStringLiteral("开启预热功能后请不要插入探针，\n否则会直接跳过预热"),
            [&](bool dontRemind) {
                EXPECT_EQ(count<KONoteAlert>(), 0); // already gone
                choices << dontRemind;
            },
            [&] { ++cancels; });
        settle();
        auto* alert = window->overlayOfType<KONoteAlert>();
        ASSERT_NE(alert, nullptr);
        KOButton* button = pass == 0 ? alert->knowButton() : alert->noRemindButton();
        tapAt(button, button->rect().center());
        settle();
    }
    EXPECT_EQ(choices, (QList<bool>{false, true}));
    EXPECT_EQ(cancels, 0);
}

TEST_F(ModalWidgetsTest, NoticeTapOutsideCancelsInsideDoesNothingAndSweepRunsNoBlock) {
    int sures = 0, cancels = 0;
    KONoteAlert::showMessage(
        QStringLiteral("提示"), [&](bool) { ++sures; }, [&] { ++cancels; });
    settle();
    auto* alert = window->overlayOfType<KONoteAlert>();
    ASSERT_NE(alert, nullptr);
    // Both taps below go to the alert itself, so it has to tell by position whether a point is on
    // its card.
    const QRect card = alert->contentV()->geometry();
    tapAt(alert, QPoint(card.center().x(), card.top() + 10)); // inside the card, above the message
    settle();
    EXPECT_EQ(count<KONoteAlert>(), 1);
    tapAt(alert, QPoint(5, 5));
    settle();
    EXPECT_EQ(count<KONoteAlert>(), 0);
    EXPECT_EQ(cancels, 1);

    // Each of the two alerts has only one of its blocks set. The sweep must close both and run
    // neither, so sures stays 0 and cancels stays at the 1 from the tap above.
    KONoteAlert::showMessage(
        QStringLiteral("一"), [&](bool) { ++sures; }, nullptr);
    KONoteAlert::showMessage(QStringLiteral("二"), nullptr, [&] { ++cancels; });
    settle();
    EXPECT_EQ(count<KONoteAlert>(), 2); // stacked
    KONoteAlert::dismissNoteAlert();
    settle();
    EXPECT_EQ(count<KONoteAlert>(), 0);
    EXPECT_EQ(sures, 0);
    EXPECT_EQ(cancels, 1);
    KONoteAlert::dismissNoteAlert(); // none left: nothing happens
}

TEST_F(ModalWidgetsTest, OptionAlertReportsTheIndexAndLaysOutItsParts) {
    QList<int> chosen;
    const QList<KrvAlertButton> buttons{{QStringLiteral("暂不更新"), Qt::black, QFont()},
                                        {QStringLiteral("立即更新"), QColor(255, 63, 0), QFont()}};
    KrvOptionAlert::showAlertTitle(QStringLiteral("发现新版本"), QStringLiteral("修复了一些问题"), buttons,
                                   [&](int index) {
                                       // The order is the reverse of the notice alert, which is
                                       // gone before its block runs. A block that counts or opens
                                       // overlays has to allow for this one.
                                       EXPECT_EQ(count<KrvOptionAlert>(), 1); // still up while it runs
                                       chosen << index;
                                   });
    settle();
    auto* alert = window->overlayOfType<KrvOptionAlert>();
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->optionButtons().size(), 2);
    // The tag is not the reported index: the button tagged 1002 reports 1.
    EXPECT_EQ(alert->optionButtons().at(1)->property("tag").toInt(), 1002);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first row
    // below it. The body then starts 12 under the title, and the buttons 28 under the body.
    EXPECT_EQ(alert->contentView()->geometry().top(), alert->titleView()->geometry().bottom() + 1 + 12);
    EXPECT_EQ(alert->bottomView()->geometry().top(), alert->contentView()->geometry().bottom() + 1 + 28);
    EXPECT_EQ(alert->bottomView()->height(), 100);
    EXPECT_EQ(alert->backtView()->height(), alert->bottomView()->geometry().bottom() + 1);
    tapAt(alert->optionButtons().at(1), QPoint(10, 10));
    settle();
    EXPECT_EQ(chosen, QList<int>{1});
    EXPECT_EQ(count<KrvOptionAlert>(), 0);
}

TEST_F(ModalWidgetsTest, OptionAlertWithoutTitleOrBodyAndOutsideTap) {
    int calls = 0;
    KrvOptionAlert::showAlertTitle(QString(), QString(), {{QStringLiteral("好"), Qt::black, QFont()}},
                                   [&](int) { ++calls; });
    settle();
    auto* alert = window->overlayOfType<KrvOptionAlert>();
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(alert->titleView()->isVisible());
    EXPECT_EQ(alert->bottomView()->geometry().top(), 72); // 40 + 32 below the card's top
    // A tap beside the card closes the alert without choosing, so the block gets no index at all.
    tapAt(alert, QPoint(3, 3));
    settle();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(count<KrvOptionAlert>(), 0);
    // With no alert left, this must simply return.
    KrvOptionAlert::dismiss();
}

// Records the picker's calls as text, in order. It is also a QObject, so its deletion can be
// noticed by whoever holds it weakly, which one of the tests depends on.
struct PickerDelegate : QObject, KOPickerViewDelegate {
    QStringList events;
    void pickSelectViewCancelled(KOPickerView*) override { events << "cancel"; }
    void pickSelectViewDestructed(KOPickerView*, qint64 row) override {
        events << QStringLiteral("row %1").arg(row);
    }
};

TEST_F(ModalWidgetsTest, PickerReportsToTheDelegateThenTheBlockThenSlidesOut) {
    PickerDelegate delegate;
    QStringList order;
    auto* picker = KOPickerView::showPickerViewWithTitle(QStringLiteral("温度"), QStringLiteral("℃"),
                                                         QStringLiteral("确定"), {"100", "150", "200", "230"},
                                                         &delegate);
    // The block is set after the picker is shown, which is early enough because it runs only on a
    // confirm.
    picker->destructiveAction = [&](qint64 row) {
        order << QStringLiteral("block %1").arg(row);
        EXPECT_EQ(delegate.events.size(), 1); // the delegate first
    };
    settle();
    EXPECT_EQ(picker->geometry().bottom() + 1, picker->parentWidget()->height()); // risen fully
    picker->setSelectIndex(2);
    settle();
    EXPECT_EQ(picker->pickerView()->selectedRow(), 2);
    tapAt(picker->commitBtn(), QPoint(20, 20));
    // The selected row is the index 2, not its text "200". The calls are checked before the clock
    // moves, so the report must come with the tap and not after the slide.
    EXPECT_EQ(delegate.events, QStringList{"row 2"});
    EXPECT_EQ(order, QStringList{"block 2"});
    settle();
    EXPECT_EQ(window->overlays().size(), 0);
}

TEST_F(ModalWidgetsTest, PickerMaskTapCancelsEmptyListReportsNothingAndDelegateIsWeak) {
    auto* delegate = new PickerDelegate;
    int cancels = 0, confirms = 0;
    auto* picker = KOPickerView::showPickerViewtWithTitle(
        QStringLiteral("时间"), QStringLiteral("分钟"), {}, [&] { ++cancels; }, QStringLiteral("好"),
        [&](qint64) { ++confirms; });
    picker->setDelegate(delegate);
    settle();
    // The product is narrowed to float before it is rounded up. As ceil reacts to the smallest
    // excess over a whole number, leaving out the cast could change the result by one.
    EXPECT_DOUBLE_EQ(picker->unitLbLeftOffset(), std::ceil(float(39 * KTPhoneProfile::current().scale())));
    delete delegate; // gone before the sheet: the sheet must not call it
    tapAt(picker->commitBtn(), QPoint(20, 20));
    EXPECT_EQ(confirms, 0); // nothing to report from an empty list
    settle();

    auto* second = KOPickerView::showPickerViewtWithTitle(
        QStringLiteral("时间"), QString(), {"1"}, [&] { ++cancels; }, QString(), nullptr);
    settle();
    tapAt(second->maskView(), QPoint(5, 5));
    // The count of 1 also shows that confirming the empty list above was not taken as a cancel.
    EXPECT_EQ(cancels, 1);
    settle();
    // Both sheets must be gone, so the one with the empty list closed on its confirm although it
    // reported nothing.
    EXPECT_EQ(window->overlays().size(), 0);
}

TEST_F(ModalWidgetsTest, PickerDimsTheWindowAndATapOnTheDimmingThroughTheWindowCancels) {
    int cancels = 0;
    auto* picker = KOPickerView::showPickerViewtWithTitle(
        QStringLiteral("温度"), QStringLiteral("℃"), {"100", "150"}, [&] { ++cancels; }, QString(), nullptr);
    settle();
    ASSERT_NE(picker->maskView(), nullptr);
    EXPECT_TRUE(picker->maskView()->isVisible());
    EXPECT_EQ(picker->maskView()->geometry(), window->rect());
    // The mask itself is fully opaque as a widget, so the 0.45 checked below comes from its colour
    // alone.
    EXPECT_EQ(KTView::alpha(picker->maskView()), 1.0);
    const QImage shot = window->grab().toImage();
    // The window beneath is white; the dimming is RGB(34, 34, 34) at 0.45 over it.
    const QColor dimmed = shot.pixelColor(20, 20);
    // 34 at 0.45 over 255 gives 15.3 + 140.25 = 155.55, so 156, with 1 allowed for rounding.
    for (const int channel : {dimmed.red(), dimmed.green(), dimmed.blue()})
        EXPECT_NEAR(channel, 156, 1);
    // A real tap above the sheet, found by the window, not handed to the mask.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(cancels, 1);
    settle();
    EXPECT_EQ(window->overlays().size(), 0);
}

TEST_F(ModalWidgetsTest, PickerTakesNoTapWhileSlidingOut) {
    PickerDelegate delegate;
    int cancels = 0, confirms = 0;
    auto* picker = KOPickerView::showPickerViewtWithTitle(
        QStringLiteral("温度"), QStringLiteral("℃"), {"100", "150"}, [&] { ++cancels; }, QString(),
        [&](qint64) { ++confirms; });
    picker->setDelegate(&delegate);
    settle();
    tapAt(picker->commitBtn(), QPoint(20, 20));
    ASSERT_EQ(confirms, 1);
    settle(100); // a third of the way down
    // These taps are handed straight to the widgets, so nothing on top can absorb them: the sheet
    // itself has to ignore all three while it slides.
    tapAt(picker->commitBtn(), QPoint(20, 20));
    tapAt(picker->maskView(), QPoint(5, 5));
    tapAt(picker->cancelBtn(), QPoint(5, 5));
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(cancels, 0);
    // No row was selected, so the confirm reported row 0, and only once.
    EXPECT_EQ(delegate.events, QStringList{"row 0"});
    settle();
    EXPECT_EQ(window->overlays().size(), 0);

    // The same after a cancel: one cancel, no confirm.
    auto* second = KOPickerView::showPickerViewtWithTitle(
        QStringLiteral("温度"), QString(), {"1"}, [&] { ++cancels; }, QString(), [&](qint64) { ++confirms; });
    settle();
    tapAt(second->maskView(), QPoint(5, 5));
    settle(100);
    tapAt(second->maskView(), QPoint(5, 5));
    tapAt(second->commitBtn(), QPoint(20, 20));
    // cancels was 0 until here, and confirms still holds the 1 from the first sheet.
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(confirms, 1);
    settle();
    EXPECT_EQ(window->overlays().size(), 0);
}

TEST_F(ModalWidgetsTest, BannerClosedWhileGrowingDoesNotShowAgain) {
    // The page is a local child of the window. It is destroyed at the end of the test, before
    // TearDown deletes the window, so it is not deleted twice.
    QWidget page(window);
    page.resize(KTPhoneProfile::current().size());
    page.show();
    // The QPointer turns null when the banner is deleted, so it can still be read after the
    // closing animation.
    QPointer<KOStatusHud> banner =
        KOStatusHud::showWithImageName("common_icon_fault", QStringLiteral("烤箱故障"), 64, &page, nullptr);
    clock->advance(100); // under half grown
    banner->dismiss();
    // Counts the visible pictures among the page's direct children. Hidden ones may still await
    // deletion and do not count.
    auto pictures = [&] {
        int shown = 0;
        for (auto* shot : page.findChildren<KTSnapshotView*>(Qt::FindDirectChildrenOnly))
            shown += shot->isVisible() ? 1 : 0;
        return shown;
    };
    EXPECT_EQ(pictures(), 1); // only the shrinking one, from where the growing one stood
    KTSnapshotView* shrinking = nullptr;
    for (auto* shot : page.findChildren<KTSnapshotView*>(Qt::FindDirectChildrenOnly))
        if (shot->isVisible())
            shrinking = shot;
    ASSERT_TRUE(shrinking);
    // m11 is the horizontal scale. The shrinking has to start from the size reached so far, so it
    // is above 0 but below 0.8; a value near 1 would mean a jump to full size first.
    EXPECT_GT(KTView::transform(shrinking).m11(), 0.0);
    EXPECT_LT(KTView::transform(shrinking).m11(), 0.8);
    // The time the grow-in would have ended: the banner stays hidden behind the shrinking picture.
    for (int ms = 0; ms < 240; ms += 20) {
        // Twelve steps of 20 ms follow the 100 ms above and reach 340 ms. Small steps catch a
        // banner that shows only briefly, which a single long step could miss.
        clock->advance(20);
        ASSERT_TRUE(banner);
        EXPECT_FALSE(banner->isVisible()) << ms;
        EXPECT_LE(pictures(), 1) << ms;
    }
    settle();
    EXPECT_FALSE(banner);
    EXPECT_EQ(pictures(), 0);
}

// The banner takes the presses on its card only: one in the clear rim around the card, where its
// shadow is drawn, reaches what the user sees there, and the shadow is still drawn.
TEST_F(ModalWidgetsTest, BannerTakesPressesOnItsCardOnlyAndStillCastsItsShadowAround) {
    QWidget page(window);
    page.resize(KTPhoneProfile::current().size());
    page.show();
    // The button fills the page and is created before the banner, so it lies under it and counts
    // the presses that the banner lets through.
    auto* beneath = new QPushButton(&page); // the category bar and the page top, say
    beneath->setGeometry(page.rect());
    beneath->show();
    int pressedBeneath = 0;
    QObject::connect(beneath, &QPushButton::clicked, [&] { ++pressedBeneath; });
    int options = 0;
    KOStatusHud* banner = KOStatusHud::showWithImageName("common_icon_fault", QStringLiteral("烤箱故障"), 64,
                                                         &page, [&] { ++options; });
    const QRect card = banner->cardGeometry();
    ASSERT_EQ(card, QRect(16, 64, 375 - 32, 55));
    // The card ends at y 118 (64 + 55 - 1), so this point at y 122 is in the rim below it.
    const QPoint shadowed(card.center().x(), card.bottom() + 4);
    // The picture that grows in carries the shadow too.
    KTSnapshotView* growing = page.findChild<KTSnapshotView*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(growing);
    // The picture is in the banner's coordinates, so the banner's position is subtracted from the
    // page point. An alpha above 0 there means that the shadow is part of the picture.
    EXPECT_GT(qAlpha(growing->pixmap().toImage().pixel(shadowed - banner->pos())), 0);
    settle();
    // Kept for the end of the test, where the same pixel without the banner must differ.
    const QRgb withShadow = page.grab().toImage().pixel(shadowed);
    // Through the window, as a finger would: the press goes to the topmost widget there.
    const auto pressAt = [&](QPoint p) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, page.mapTo(window, p));
    };
    // The number is how many clicks must reach the button beneath: 1 in the clear rim, 0 on the
    // card. The card's corner point expects 0 too, so presses go by the card's rectangle.
    const struct {
        const char* where;
        QPoint at;
        int beneath;
    } presses[] = {
        {"above the card", {card.center().x(), card.top() - 5}, 1},
        {"left of the card", {card.left() - 5, card.center().y()}, 1},
        {"right of the card", {card.right() + 5, card.center().y()}, 1},
        {"below the card", shadowed, 1},
        {"on the card", {card.center().x(), card.top() + 5}, 0},
        {"on the card's corner", card.topLeft(), 0},
    };
    for (const auto& press : presses) {
        pressedBeneath = 0;
        pressAt(press.at);
        EXPECT_EQ(pressedBeneath, press.beneath) << press.where;
    }
    // The option button's geometry is relative to the banner, so the banner's own offset is added
    // to get a point on the page.
    pressAt(banner->optionBtn()->geometry().center() + banner->geometry().topLeft());
    EXPECT_EQ(options, 1);
    EXPECT_EQ(pressedBeneath, 0);

    KOStatusHud::dismissFormView(&page);
    settle();
    ASSERT_TRUE(page.findChildren<KOStatusHud*>().isEmpty());
    EXPECT_NE(page.grab().toImage().pixel(shadowed), withShadow) << "no shadow was drawn below the card";
}

TEST_F(ModalWidgetsTest, BannerIsReusedPerViewAndSweptOnlyAmongDirectChildren) {
    QWidget page(window);
    page.resize(KTPhoneProfile::current().size());
    page.show();
    QWidget nested(&page);
    int options = 0;
    KOStatusHud* first = KOStatusHud::showWithImageName("common_icon_fault", QStringLiteral("烤箱故障"), 64,
                                                        &page, [&] { ++options; });
    settle();
    // The page already has a banner, so it is returned and the new picture, text, top and
    // completion are all ignored. The checks below still find the first text and the top of 64,
    // and the tap still runs the first completion.
    KOStatusHud* again = KOStatusHud::showWithImageName("x", QStringLiteral("别的"), 100, &page, nullptr);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->titleLabel()->text(), QStringLiteral("烤箱故障"));
    EXPECT_EQ(first->cardGeometry().top(), 64);
    EXPECT_EQ(first->cardGeometry().height(), 55);
    tapAt(first->optionBtn(), QPoint(2, 2));
    EXPECT_EQ(options, 1);
    // The nested view is a different parent, so it gets a banner of its own although the page
    // around it has one.
    KOStatusHud* deep = KOStatusHud::showWithImageName("x", QStringLiteral("深"), 0, &nested, nullptr);
    KOStatusHud::dismissFormView(&page);
    settle();
    // The search is limited to direct children, as a search of the whole tree would also find the
    // nested view's banner.
    EXPECT_TRUE(page.findChildren<KOStatusHud*>(Qt::FindDirectChildrenOnly).isEmpty());
    EXPECT_EQ(nested.findChildren<KOStatusHud*>().size(), 1); // nested deeper: not swept
    Q_UNUSED(deep)
    KOStatusHud::dismissFormView(&page); // none left: nothing happens

    KOStatusHud* third =
        KOStatusHud::showWithImageName("x", QStringLiteral("新"), 10, &page, [&] { ++options; });
    // The clock is not moved after this tap, so the closing banner is still a child of the page.
    tapAt(third->cancelBtn(), QPoint(5, 5));
    EXPECT_EQ(options, 1); // closing runs no completion
    // A banner that is fading out still counts as the page's banner and is returned. The call does
    // not bring it back: after settling the page has none, so a new banner needs the old one to be
    // gone first.
    EXPECT_EQ(KOStatusHud::showWithImageName("x", QStringLiteral("淡出中"), 10, &page, nullptr), third);
    settle();
    EXPECT_TRUE(page.findChildren<KOStatusHud*>(Qt::FindDirectChildrenOnly).isEmpty());
}

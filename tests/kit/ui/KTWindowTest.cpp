#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTManualScheduler.h"
#include "KTPhoneProfile.h"
#include "KTViewController.h"
#include "KTWindow.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>

namespace {

class MaskOverlay : public QWidget {};
class BannerOverlay : public QLabel {};

TEST(Window, IsPhoneSizedAndKey) {
    KTWindow window;
    window.makeKeyAndVisible();
    EXPECT_EQ(window.size(), KTPhoneProfile::current().size());
    EXPECT_EQ(KTWindow::keyWindow(), &window);
    {
        KTWindow other;
        other.makeKey();
        EXPECT_EQ(KTWindow::keyWindow(), &other);
    }
    // A key window that went away leaves no dangling key window behind.
    EXPECT_EQ(KTWindow::keyWindow(), nullptr);
}

TEST(Window, RootReplacementSendsLifecycleAndKeepsOverlaysOnTop) {
    QStringList journal;
    KTWindow window;
    window.setRootViewController(new RecordingPage(QStringLiteral("A"), &journal));
    window.show();
    EXPECT_EQ(journal, QStringList({"A:viewDidLoad", "A:viewWillAppear", "A:viewDidAppear"}));

    auto* mask = new MaskOverlay;
    auto* banner = new BannerOverlay;
    banner->setGeometry(0, 0, 375, 60);
    window.addOverlay(mask);
    window.addOverlay(banner, KTWindow::OverlayKeepGeometry);
    EXPECT_EQ(mask->geometry(), window.rect());
    EXPECT_EQ(banner->geometry(), QRect(0, 0, 375, 60));

    journal.clear();
    QPointer<KTViewController> old = window.rootViewController();
    auto* b = new RecordingPage(QStringLiteral("B"), &journal);
    window.setRootViewController(b);
    EXPECT_EQ(journal, QStringList({"A:viewWillDisappear", "A:viewDidDisappear", "B:viewDidLoad",
                                    "B:viewWillAppear", "B:viewDidAppear"}));
    flushDeletes();
    EXPECT_TRUE(old.isNull());

    // Overlays survived and still sit above the new root (the last children are drawn on top).
    EXPECT_EQ(window.overlays(), (QList<QWidget*>{mask, banner}));
    const auto children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_LT(children.indexOf(b->view()), children.indexOf(mask));
    EXPECT_EQ(window.childAt(10, 100), mask);
    EXPECT_EQ(window.childAt(10, 10), banner);
}

// A replaced root is deleted on the next turn and keeps its view until then, even when the window
// goes first: a controller still alive never finds its views gone.
TEST(Window, AReplacedRootKeepsItsViewUntilItGoesEvenWhenTheWindowGoesFirst) {
    QPointer<KTViewController> old;
    QPointer<QWidget> oldView;
    QPointer<QLabel> oldLabel;
    {
        KTWindow window;
        auto* page = new KTViewController;
        window.setRootViewController(page);
        window.show();
        old = page;
        oldView = page->view();
        oldLabel = new QLabel(page->view());
        window.setRootViewController(new KTViewController);
        EXPECT_FALSE(old.isNull());
        EXPECT_TRUE(oldView->isHidden());
    }
    ASSERT_FALSE(old.isNull());
    EXPECT_FALSE(oldView.isNull());
    EXPECT_FALSE(oldLabel.isNull());
    flushDeletes();
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(oldView.isNull());
    EXPECT_TRUE(oldLabel.isNull());
}

TEST(Window, OverlaysAreFoundAndSweptByType) {
    KTWindow window;
    window.show();
    auto* m1 = new MaskOverlay;
    auto* m2 = new MaskOverlay;
    auto* banner = new BannerOverlay;
    window.addOverlay(m1);
    window.addOverlay(banner);
    window.addOverlay(m2);
    EXPECT_EQ(window.overlaysOfType<MaskOverlay>(), (QList<MaskOverlay*>{m1, m2}));
    EXPECT_EQ(window.overlayOfType<MaskOverlay>(), m2);
    EXPECT_EQ(window.overlayOfType<QLabel>(), banner);

    // Adding an overlay again brings it to the top.
    window.addOverlay(m1);
    EXPECT_EQ(window.overlayOfType<MaskOverlay>(), m1);

    QPointer<QWidget> g1(m1), g2(m2);
    EXPECT_EQ(window.removeOverlaysOfType<MaskOverlay>(), 2);
    EXPECT_FALSE(m1->isVisible());
    EXPECT_EQ(window.overlays(), QList<QWidget*>{banner});
    flushDeletes();
    EXPECT_TRUE(g1.isNull());
    EXPECT_TRUE(g2.isNull());

    // An overlay deleted by its owner simply drops out.
    delete banner;
    EXPECT_TRUE(window.overlays().isEmpty());
    window.addOverlay(new MaskOverlay);
    window.removeAllOverlays();
    EXPECT_TRUE(window.overlays().isEmpty());
}

// A modal layer inside a page covers what floats over the pages for as long as it is on screen,
// whatever lifts the overlays meanwhile; hidden with its page, hidden itself or deleted, it lets
// the floating overlay back on top. A window that goes while such a layer lives goes cleanly.
TEST(Window, ALayerInsideAPageCoversTheFloatingOverlaysWhileItIsShown) {
    KTWindow window;
    auto* page = new KTViewController;
    window.setRootViewController(page);
    window.show();
    auto* floating = new QWidget;
    floating->setGeometry(300, 500, 60, 60);
    window.addOverlay(floating, KTWindow::OverlayFloating);
    const QPoint spot = floating->geometry().center();
    auto* cover = new QWidget(page->view());
    cover->setGeometry(page->view()->rect());
    cover->show();
    const auto topAtSpot = [&](QWidget* expected) {
        QWidget* hit = window.childAt(spot);
        return hit == expected || (hit && expected->isAncestorOf(hit));
    };
    ASSERT_TRUE(topAtSpot(floating)) << "a plain child of the page covers nothing";

    window.addCoveringLayer(cover);
    EXPECT_TRUE(topAtSpot(cover));
    window.raiseOverlay(floating);
    EXPECT_TRUE(topAtSpot(cover)) << "after the floating overlay was raised";
    window.raiseOverlays();
    EXPECT_TRUE(topAtSpot(cover)) << "after the overlays were lifted";
    auto* mask = new MaskOverlay;
    window.addOverlay(mask);
    mask->setGeometry(0, 0, 10, 10);
    EXPECT_TRUE(topAtSpot(cover)) << "after another overlay came";

    page->view()->hide();
    EXPECT_TRUE(topAtSpot(floating)) << "the page hidden";
    page->view()->show();
    EXPECT_TRUE(topAtSpot(cover)) << "the page shown again";
    cover->hide();
    EXPECT_TRUE(topAtSpot(floating)) << "the layer hidden";
    cover->show();
    EXPECT_TRUE(topAtSpot(cover)) << "the layer shown again";
    delete cover;
    EXPECT_TRUE(topAtSpot(floating)) << "the layer gone";
    EXPECT_TRUE(window.children().indexOf(floating) < window.children().indexOf(mask))
        << "the floating overlay stays under the other overlays";

    // A layer that lives on until the window goes with its page.
    auto* left = new QWidget(page->view());
    left->show();
    window.addCoveringLayer(left);
}

TEST(Window, WorkForAfterTheFirstFrameWaitsForAPaintInsideTheWindowAndTheEndOfItsPass) {
    const auto clock = KTManualScheduler::installNew();
    QStringList ran;
    {
        KTWindow window;
        // A page that covers the whole window: the window itself is never painted, its page is.
        auto* page = new KTViewController;
        window.setRootViewController(page);
        window.afterFirstFrame([&] { ran << "before show"; });

        // Another window's paint is not this window's frame.
        QWidget elsewhere;
        elsewhere.resize(10, 10);
        elsewhere.show();
        QApplication::processEvents();
        elsewhere.repaint();
        clock->advance(0);
        EXPECT_TRUE(ran.isEmpty());
        EXPECT_FALSE(window.hasShownFirstFrame());

        window.makeKeyAndVisible();
        window.afterFirstFrame([&] { ran << "after show"; });
        QObject::connect(&window, &KTWindow::firstFrameShown, [&] { ran << "shown"; });
        QApplication::processEvents();
        page->view()->repaint();
        EXPECT_TRUE(ran.isEmpty()) << "the frame's pass has not ended yet";
        clock->advance(0);
        // The frame is announced before the work that waited for it runs.
        EXPECT_EQ(ran, QStringList({"shown", "before show", "after show"}));
        EXPECT_TRUE(window.hasShownFirstFrame());

        // Once the first frame is on screen, work runs at once, and later frames run nothing again.
        window.afterFirstFrame([&] { ran << "later"; });
        EXPECT_EQ(ran.size(), 4);
        page->view()->repaint();
        clock->advance(0);
        EXPECT_EQ(ran, QStringList({"shown", "before show", "after show", "later"}));

        // A window gone before its first frame's pass ended runs nothing.
        auto* unpainted = new KTWindow;
        unpainted->afterFirstFrame([&] { ran << "unpainted"; });
        unpainted->show();
        QApplication::processEvents();
        unpainted->repaint();
        delete unpainted;
        clock->advance(0);
        EXPECT_EQ(ran.size(), 4);
    }
    KTScheduler::install(nullptr);
}

} // namespace

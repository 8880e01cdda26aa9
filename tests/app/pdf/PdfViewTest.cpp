#include "widgets/KOPdfView.h"

#include <KTScrollView.h>
#include <TestSupport.h>

#include <QApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The manual as the user reads it: the real PDF module's view, on a phone-sized window, showing a
// two-page document of text.
class PdfViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("manual.pdf"));
        {
            QPdfWriter writer(path);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QPainter painter(&writer);
            for (int page = 0; page < 2; ++page) {
                if (page)
                    writer.newPage();
                for (int line = 0; line < 40; ++line)
                    painter.drawText(200, 300 + line * 250,
                                     QStringLiteral("Step %1 of the manual").arg(line));
            }
        }
        window = std::make_unique<QWidget>();
        window->resize(375, 667);
        view = KOPdfView::create(window.get());
        ASSERT_TRUE(view) << "the PDF module did not load";
        view->setGeometry(window->rect());
        ASSERT_TRUE(view->load(path));
        window->show();
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return view->isDrawn(); }));
        scroll = view->findChild<KTScrollView*>(QStringLiteral("pdfScroll"));
        ASSERT_TRUE(scroll);
    }

    QWidget* pages() const { return scroll->contentWidget(); }
    // Where a point of the visible area lies on the pages, as a share of their width and height:
    // enlarging around that point must leave it where it is.
    QPointF shareAt(const QPoint& visible) const {
        const QPointF on = pages()->mapFrom(scroll->viewport(), visible);
        return QPointF(on.x() / pages()->width(), on.y() / pages()->height());
    }
    // One turn of the wheel at a point of the visible area, by notches (120 each), with modifiers.
    // It reaches the pages under the pointer first; what they leave goes on to the scroll view's
    // visible area, as the window system's events do (one sent here would not go on by itself).
    void wheel(const QPoint& visible, QPoint notches, Qt::KeyboardModifiers modifiers) {
        ASSERT_EQ(scroll->viewport()->childAt(visible), pages()) << "the pages are not under the pointer";
        for (QWidget* to : {pages(), scroll->viewport()}) {
            const QPointF local = to->mapFrom(scroll->viewport(), QPointF(visible));
            QWheelEvent event(local, to->mapToGlobal(local), QPoint(), notches * 120, Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            event.setAccepted(false);
            QApplication::sendEvent(to, &event);
            if (event.isAccepted())
                return;
        }
    }
    void expectSameShare(const QPointF& before, const QPoint& visible) const {
        const QPointF after = shareAt(visible);
        // Within a pixel of the pages as they are now.
        EXPECT_NEAR(after.x(), before.x(), 1.5 / pages()->width());
        EXPECT_NEAR(after.y(), before.y(), 1.5 / pages()->height());
    }
    void expectFitsWidthTimes(qreal zoom) const {
        EXPECT_DOUBLE_EQ(view->zoom(), zoom);
        EXPECT_NEAR(pages()->width(), scroll->viewport()->width() * zoom, 1.0);
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    KOPdfView* view = nullptr;
    KTScrollView* scroll = nullptr;
};

// Ctrl+wheel enlarges around the pointer, a notch a quarter, within four times the width and not
// below it; the point under the pointer stays under it; the wheel alone still scrolls.
TEST_F(PdfViewTest, CtrlWheelEnlargesAroundThePointer) {
    expectFitsWidthTimes(1.0);
    // Down the first page a little, so that the offset is not where it starts.
    wheel(QPoint(180, 300), QPoint(0, -2), Qt::NoModifier);
    ASSERT_GT(scroll->contentOffset().y(), 0) << "the wheel alone did not scroll";
    EXPECT_DOUBLE_EQ(view->zoom(), 1.0);

    const QPoint pointer(250, 400);
    QPointF before = shareAt(pointer);
    wheel(pointer, QPoint(0, 1), Qt::ControlModifier);
    expectFitsWidthTimes(1.25);
    expectSameShare(before, pointer);
    // Enlarged, the pages reach past both edges: they scroll across too.
    EXPECT_GT(scroll->maximumContentOffset().x(), 0);
    EXPECT_GT(scroll->contentOffset().x(), 0) << "enlarged around the left edge, not the pointer";

    before = shareAt(pointer);
    wheel(pointer, QPoint(0, 20), Qt::ControlModifier);
    expectFitsWidthTimes(4.0);
    expectSameShare(before, pointer);

    wheel(pointer, QPoint(0, -20), Qt::ControlModifier);
    expectFitsWidthTimes(1.0);
    EXPECT_EQ(scroll->maximumContentOffset().x(), 0);
}

// Ctrl+plus (or "=") and Ctrl+minus enlarge around the view's centre; Ctrl+0 fits the width again;
// while enlarged the wheel scrolls across as well as down.
TEST_F(PdfViewTest, CtrlPlusMinusAndZeroWithTheFocusOnTheManual) {
    view->setFocus();
    const QPoint centre = scroll->viewport()->rect().center();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        qreal zoom;
    };
    const Step steps[] = {
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 1.25},
        {Qt::Key_Equal, Qt::ControlModifier, 1.5625},
        {Qt::Key_Minus, Qt::ControlModifier, 1.25},
        {Qt::Key_Plus, Qt::ControlModifier, 1.5625},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key | step.modifiers).toString().toStdString());
        const QPointF before = shareAt(centre);
        QTest::keyClick(view, step.key, step.modifiers);
        expectFitsWidthTimes(step.zoom);
        expectSameShare(before, centre);
    }
    const QPointF offset = scroll->contentOffset();
    wheel(centre, QPoint(-1, 0), Qt::NoModifier);
    EXPECT_GT(scroll->contentOffset().x(), offset.x()) << "the enlarged pages do not scroll across";
    wheel(centre, QPoint(0, -1), Qt::NoModifier);
    EXPECT_GT(scroll->contentOffset().y(), offset.y());

    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    expectFitsWidthTimes(1.0);
    EXPECT_EQ(scroll->contentOffset().x(), 0);
    // The width is the least: Ctrl+minus goes no further.
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    expectFitsWidthTimes(1.0);
}

// A double click enlarges to twice the width around the pointer, and the next fits the width again.
TEST_F(PdfViewTest, DoubleClickTogglesTwiceTheWidth) {
    const QPoint pointer(100, 200);
    const QPointF before = shareAt(pointer);
    QTest::mouseDClick(pages(), Qt::LeftButton, Qt::NoModifier,
                       pages()->mapFrom(scroll->viewport(), pointer));
    expectFitsWidthTimes(2.0);
    expectSameShare(before, pointer);
    QTest::mouseDClick(pages(), Qt::LeftButton, Qt::NoModifier,
                       pages()->mapFrom(scroll->viewport(), pointer));
    expectFitsWidthTimes(1.0);
}

} // namespace

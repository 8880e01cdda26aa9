// One press acts on one control: a press whose action changes what lies under the pointer ends
// there, its release and a quick repeat at the same spot reaching nothing new. The events come in
// as the window system delivers them, with their own times, at one point of the window.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTWindow.h"

#include <QPushButton>
#include <QWindow>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

namespace {

// A widget that counts the releases it is handed, as a control acting on release alone would.
class ReleaseCounter : public QWidget {
public:
    using QWidget::QWidget;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        ++releases;
        e->accept();
    }
};

class PressOwner : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // "Done" makes way for "preheat" in its place when it is clicked, as the finished card
        // makes way for the waiting card.
        done = new QPushButton(QStringLiteral("done"), window.get());
        done->setGeometry(40, 300, 200, 50);
        preheat = new QPushButton(QStringLiteral("preheat"), window.get());
        preheat->setGeometry(done->geometry());
        preheat->hide();
        QObject::connect(done, &QPushButton::clicked, [this] {
            ++doneClicks;
            done->hide();
            preheat->show();
        });
        QObject::connect(preheat, &QPushButton::clicked, [this] { ++preheatClicks; });
        window->show();
        QApplication::processEvents();
        // The window system's clock runs on between the cases: no press of one case pairs with
        // one of another.
        static int base = 1'000'000;
        base += 100'000;
        now = base;
    }

    // A press or release of the left button at `at` (window points), `afterMs` after the last.
    void send(QEvent::Type type, int afterMs, QPoint at) {
        now += afterMs;
        QWindow* w = window->windowHandle();
        const Qt::MouseButtons state = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        qt_handleMouseEvent(w, QPointF(at), w->mapToGlobal(QPointF(at)), state, Qt::LeftButton, type,
                            Qt::NoModifier, now);
        QApplication::processEvents();
    }
    void tap(int afterMs, QPoint at, int heldMs = 60) {
        send(QEvent::MouseButtonPress, afterMs, at);
        send(QEvent::MouseButtonRelease, heldMs, at);
    }
    QPoint middle() const { return done->geometry().center(); }

    QPushButton* done = nullptr;
    QPushButton* preheat = nullptr;
    int doneClicks = 0;
    int preheatClicks = 0;
    int now = 0;
};

TEST_F(PressOwner, AQuickSecondPressWhereAControlMadeWayReachesNothingNew) {
    tap(0, middle());
    ASSERT_EQ(doneClicks, 1);
    ASSERT_EQ(window->childAt(middle()), preheat) << "the new control lies where the press was";
    // A double click, or a finger that bounces: the second press is the first one repeated.
    tap(120, middle());
    EXPECT_EQ(preheatClicks, 0);
    tap(120, middle());
    EXPECT_EQ(preheatClicks, 0) << "a third quick press repeats the same one";
    // A press of its own, after the double-click interval, reaches the control now there.
    tap(1500, middle());
    EXPECT_EQ(preheatClicks, 1);
    EXPECT_EQ(doneClicks, 1);
}

TEST_F(PressOwner, QuickPressesOnTheSameControlOrAtAnotherSpotAllCount) {
    // Nothing makes way: a double click on one control is two clicks of it.
    QObject::disconnect(done, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(done, &QPushButton::clicked, [this] { ++doneClicks; });
    tap(0, middle());
    tap(120, middle());
    EXPECT_EQ(doneClicks, 2);
    // A control that makes way, then a quick press on another control away from the first spot.
    auto* other = new QPushButton(QStringLiteral("other"), window.get());
    other->setGeometry(40, 400, 200, 50);
    other->show();
    int otherClicks = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
    QObject::connect(done, &QPushButton::clicked, [this] { done->hide(); });
    tap(1500, middle());
    tap(120, other->geometry().center());
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(PressOwner, AWidgetShownUnderAHeldPointerIsNotHandedThatPressesRelease) {
    auto* under = new ReleaseCounter(window.get());
    under->setGeometry(done->geometry());
    under->hide();
    send(QEvent::MouseButtonPress, 0, middle());
    // While the pointer is held, the oven's next report replaces the card.
    done->hide();
    under->show();
    under->raise();
    ASSERT_EQ(window->childAt(middle()), under);
    send(QEvent::MouseButtonRelease, 80, middle());
    EXPECT_EQ(under->releases, 0);
    EXPECT_EQ(doneClicks, 0);
    // Its own press and release reach it.
    tap(1500, middle());
    EXPECT_EQ(under->releases, 1);
}

} // namespace

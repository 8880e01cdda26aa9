#pragma once

#include <QApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

#include "KTManualScheduler.h"
#include "KTViewController.h"

// A page that writes every life-cycle call into a shared journal as "name:call".
class RecordingPage : public KTViewController {
    Q_OBJECT
public:
    RecordingPage(QString name, QStringList* journal) : m_name(std::move(name)), m_journal(journal) {
        setTitle(m_name);
        connect(this, &KTViewController::lifecycle, this, [this](const QString& call) {
            if (m_journal)
                m_journal->append(m_name + QLatin1Char(':') + call);
        });
    }
    QString name() const { return m_name; }

private:
    QString m_name;
    QStringList* m_journal;
};

// Runs queued deletions (pages removed from containers go with deleteLater).
inline void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Lines of journal that belong to the page name.
inline QStringList callsOf(const QStringList& journal, const QString& name) {
    QStringList out;
    for (const QString& line : journal)
        if (line.startsWith(name + QLatin1Char(':')))
            out.append(line.mid(name.size() + 1));
    return out;
}

#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

// One finger on a window: presses go to the deepest widget under the point, moves and the
// release to the widget that took the press, as the windowing system delivers them.
struct Finger {
    QWidget* window;
    QPointer<QWidget> receiver;

    explicit Finger(QWidget* w) : window(w) {}

    void send(QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
        QWidget* r = receiver ? receiver.data() : window;
        const QPointF local = r->mapFrom(window, QPointF(pos));
        QMouseEvent e(type, local, r->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(r, &e);
    }
    void press(QPoint pos) {
        QWidget* hit = window->childAt(pos);
        receiver = hit ? hit : window;
        send(QEvent::MouseButtonPress, pos, Qt::LeftButton);
    }
    void move(QPoint pos) { send(QEvent::MouseMove, pos, Qt::LeftButton); }
    void release(QPoint pos) {
        send(QEvent::MouseButtonRelease, pos, Qt::NoButton);
        receiver = nullptr;
    }
    void tap(QPoint pos) {
        press(pos);
        release(pos);
    }
    // A drag in steps, the clock moving stepMs between moves when one is given.
    void drag(QPoint from, QPoint to, int steps = 8, KTManualScheduler* clock = nullptr, qint64 stepMs = 16) {
        press(from);
        for (int i = 1; i <= steps; ++i) {
            if (clock)
                clock->advance(stepMs);
            move(from + (to - from) * i / steps);
        }
        release(to);
    }
};

#include <ostream>
// Readable QStrings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
#include "KTIndexPath.h"
inline void PrintTo(const KTIndexPath& p, std::ostream* os) {
    *os << "(" << p.section << "," << p.row << ")";
}

#include "KTNavigationController.h"
#include "KTWindow.h"

// A key window on the manual clock, with a journal for the pages' life-cycle calls.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        window = std::make_unique<KTWindow>();
    }
    void TearDown() override {
        window.reset();
        flushDeletes();
        KTScheduler::install(nullptr);
    }
    RecordingPage* page(const char* name) { return new RecordingPage(QString::fromLatin1(name), &journal); }
    // Shows root in the window; the journal starts after it appeared.
    void showRoot(KTViewController* root) {
        window->setRootViewController(root);
        window->show();
        journal.clear();
    }
    void settle() { clock->advance(1000); }

    std::shared_ptr<KTManualScheduler> clock;
    std::unique_ptr<KTWindow> window;
    QStringList journal;
};

// Page "A" at the root of a navigation controller that is the window's root.
class NavigationFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        root = page("A");
        nav = new KTNavigationController(root);
        showRoot(nav);
    }
    RecordingPage* root = nullptr;
    KTNavigationController* nav = nullptr;
};

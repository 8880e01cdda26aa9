#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class KTNavigationController;

// The hidden way into the environment page: five taps on a view, each within a second of the
// one before, open it on the given navigation controller. Pages (the login entry, the about
// page) attach it to a view of their own.
class KOHiddenEntrance : public QObject {
    Q_OBJECT
public:
    static constexpr int TapsNeeded = 5;
    static constexpr qint64 MaxGapMs = 1000;

    // Counts taps on target; the entrance lives as long as target.
    static KOHiddenEntrance* attach(QWidget* target, std::function<void()> open);
    // The usual action: pushes the environment page on nav.
    static KOHiddenEntrance* attachEnvironmentPage(QWidget* target, KTNavigationController* nav);

    // One tap (what a click on the target does).
    void tap();
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KOHiddenEntrance(QWidget* target, std::function<void()> open);
    std::function<void()> m_open;
    int m_count = 0;
    qint64 m_lastTap = 0;
};

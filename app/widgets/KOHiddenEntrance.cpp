/*
 * Watches a widget's mouse releases through an event filter, feeds each to tap() and runs a
 * callback once enough have come in quick succession.
 */
#include "widgets/KOHiddenEntrance.h"

#include "widgets/KOPageFactory.h"

#include <KTNavigationController.h>
#include <KTScheduler.h>

#include <QEvent>
#include <QWidget>

KOHiddenEntrance::KOHiddenEntrance(QWidget* target, std::function<void()> open)
    : QObject(target), m_open(std::move(open)) {
    target->installEventFilter(this);
}

KOHiddenEntrance* KOHiddenEntrance::attach(QWidget* target, std::function<void()> open) {
    return target ? new KOHiddenEntrance(target, std::move(open)) : nullptr;
}

KOHiddenEntrance* KOHiddenEntrance::attachEnvironmentPage(QWidget* target, KTNavigationController* nav) {
    QPointer<KTNavigationController> weakNav(nav);
    // The widget may outlive the controller; the guarded pointer is then null and the taps do
    // nothing.
    return attach(target, [weakNav]() {
        if (weakNav)
            weakNav->pushViewController(KOPageFactory::create(QStringLiteral("KOChangeEnvViewController")),
                                        true);
    });
}

void KOHiddenEntrance::tap() {
    const qint64 now = KTScheduler::shared().now();
    // The gap runs from the previous tap, not the first: five taps 900 ms apart count, a pause of
    // 1001 ms starts again at one.
    if (m_count > 0 && now - m_lastTap > MaxGapMs)
        m_count = 0;
    m_lastTap = now;
    if (++m_count < TapsNeeded)
        return;
    // Cleared before the callback, so a tap() from inside it starts a new count.
    m_count = 0;
    if (m_open)
        m_open();
}

bool KOHiddenEntrance::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease)
        tap();
    // The base returns false, so the target still receives the release.
    return QObject::eventFilter(watched, event);
}

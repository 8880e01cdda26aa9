#include "session/KOShellGateway.h"

#include "session/KONetworkStatus.h"

#include <KTViewController.h>

namespace {
std::shared_ptr<KOShellGateway>& currentGateway() {
    static std::shared_ptr<KOShellGateway> gateway = std::make_shared<KOShellGateway>();
    return gateway;
}
std::shared_ptr<KOFloatBall>& currentBall() {
    static std::shared_ptr<KOFloatBall> ball = std::make_shared<KOFloatBall>();
    return ball;
}
} // namespace

KOShellGateway& KOShellGateway::shared() {
    return *currentGateway();
}

void KOShellGateway::install(std::shared_ptr<KOShellGateway> gateway) {
    currentGateway() = gateway ? std::move(gateway) : std::make_shared<KOShellGateway>();
}

KTDisposable KOShellGateway::observeSmartOvenShadow(std::function<void(const QJsonObject&)> sink,
                                                    const QObject* owner) {
    return m_shadow.signal()
        .filter([](const QJsonObject& shadow) { return !shadow.isEmpty(); })
        .subscribe(std::move(sink), owner);
}

void KOShellGateway::debugViewsHidden(int mode) {
    if (mode == DebugViewsModeToggle)
        m_debugShown = !m_debugShown;
    else
        m_debugShown = mode == DebugViewsModeShow;
}

KOFloatBall& KOFloatBall::shared() {
    return *currentBall();
}

void KOFloatBall::install(std::shared_ptr<KOFloatBall> ball) {
    currentBall() = ball ? std::move(ball) : std::make_shared<KOFloatBall>();
}

void KOFloatBall::updateSmartOvenShadow(const QJsonObject& shadow) {
    if (shadow.isEmpty())
        ko_dimissFloatBall();
}

void KOFloatBall::ko_showFloatBall() {
    if (m_selectedTabBarIndex == 2 || KONetworkStatus::value() <= 0)
        return;
    m_shown = true;
}

void KOFloatBall::setSnapVc(KTViewController* page) {
    m_snapVc = page;
}

KTViewController* KOFloatBall::snapVc() const {
    return qobject_cast<KTViewController*>(m_snapVc.data());
}

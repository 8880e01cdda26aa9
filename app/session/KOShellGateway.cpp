/*
 * Holds the gateway and the floating ball that the tab shell reaches through shared(), each in a
 * slot that starts with a do-nothing object. install() replaces null with such an object, so the
 * slots are never null and callers need no check. A reference from shared() should not be kept
 * across install(), which gives up the slot's share of the former object.
 */
#include "session/KOShellGateway.h"

namespace {
// No device link: no shadow, nothing to query or show.
class KONoShellGateway : public KOShellGateway {
public:
    QJsonObject smartOvenShadow() const override { return QJsonObject(); }
    // The sink is never called, since an empty shadow must not be delivered.
    KTDisposable observeSmartOvenShadow(std::function<void(const QJsonObject&)>, const QObject*) override {
        return KTDisposable();
    }
    void synShadowInfo() override {}
    void debugViewsLayoutWithView(QWidget*) override {}
    void debugViewsHidden(int) override {}
    void updateLanguage() override {}
};

// No cooking card: no ball to show and no page to return to.
class KONoFloatBall : public KOFloatBall {
public:
    void updateSmartOvenShadow(const QJsonObject&) override {}
    void ko_showFloatBall() override {}
    void ko_dimissFloatBall() override {}
    int selectedTabBarIndex() const override { return 0; }
    // The index is not kept: selectedTabBarIndex() stays 0.
    void setSelectedTabBarIndex(int) override {}
    void setSnapVc(KTViewController*) override {}
    KTViewController* snapVc() const override { return nullptr; }
    void disposableCookingTimer() override {}
};

std::shared_ptr<KOShellGateway>& currentGateway() {
    static std::shared_ptr<KOShellGateway> gateway = std::make_shared<KONoShellGateway>();
    return gateway;
}
std::shared_ptr<KOFloatBall>& currentBall() {
    static std::shared_ptr<KOFloatBall> ball = std::make_shared<KONoFloatBall>();
    return ball;
}
} // namespace

KOShellGateway& KOShellGateway::shared() {
    return *currentGateway();
}

void KOShellGateway::install(std::shared_ptr<KOShellGateway> gateway) {
    currentGateway() = gateway ? std::move(gateway) : std::make_shared<KONoShellGateway>();
}

KOFloatBall& KOFloatBall::shared() {
    return *currentBall();
}

void KOFloatBall::install(std::shared_ptr<KOFloatBall> ball) {
    currentBall() = ball ? std::move(ball) : std::make_shared<KONoFloatBall>();
}

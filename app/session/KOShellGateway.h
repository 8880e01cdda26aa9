#pragma once

#include <KTDisposable.h>
#include <KTObservable.h>

#include <QJsonObject>
#include <QWidget>
#include <functional>
#include <memory>

class KTViewController;

// What the tab shell and the start-up use of the device gateway: its current shadow, the shadow
// query, the debug overlay and the reconnect after a language change. The device link installs
// an adapter over its gateway; until then (and in tests that install none) a gateway without a
// shadow answers, which does nothing.
class KOShellGateway {
public:
    enum DebugViewsMode : int { DebugViewsModeShow = 0, DebugViewsModeHide = 1, DebugViewsModeToggle = 2 };

    virtual ~KOShellGateway() = default;
    static KOShellGateway& shared();
    // nullptr restores the gateway without a shadow.
    static void install(std::shared_ptr<KOShellGateway> gateway);

    // The last accepted shadow; an empty object while none is held.
    virtual QJsonObject smartOvenShadow() const = 0;
    // Every shadow the gateway accepts, starting with the current one when there is one; never an
    // empty one.
    virtual KTDisposable observeSmartOvenShadow(std::function<void(const QJsonObject&)> sink,
                                                const QObject* owner) = 0;
    virtual void synShadowInfo() = 0;
    virtual void debugViewsLayoutWithView(QWidget* view) = 0;
    virtual void debugViewsHidden(int mode) = 0;
    virtual void updateLanguage() = 0;
};

// What the tab shell uses of the floating cooking ball. The cooking card installs the real ball
// (which keeps its own show rule); until then a ball that does nothing answers.
class KOFloatBall {
public:
    virtual ~KOFloatBall() = default;
    static KOFloatBall& shared();
    // nullptr restores the ball that does nothing.
    static void install(std::shared_ptr<KOFloatBall> ball);

    // An empty shadow hides the ball.
    virtual void updateSmartOvenShadow(const QJsonObject& shadow) = 0;
    virtual void ko_showFloatBall() = 0;
    virtual void ko_dimissFloatBall() = 0;
    virtual int selectedTabBarIndex() const = 0;
    virtual void setSelectedTabBarIndex(int index) = 0;
    virtual void setSnapVc(KTViewController* page) = 0;
    virtual KTViewController* snapVc() const = 0;
    virtual void disposableCookingTimer() = 0;
};

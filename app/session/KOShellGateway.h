#pragma once

#include <KTDisposable.h>
#include <KTObservable.h>

#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class KTViewController;

// What the tab shell and the start-up use of the device gateway: its current shadow, the shadow
// query, the debug overlay and the reconnect after a language change. The device link installs
// an adapter over its gateway; the stand-in below holds a shadow that tests (and the gallery)
// set, and counts what it is asked to do.
class KOShellGateway {
public:
    enum DebugViewsMode : int { DebugViewsModeShow = 0, DebugViewsModeHide = 1, DebugViewsModeToggle = 2 };

    virtual ~KOShellGateway() = default;
    static KOShellGateway& shared();
    // nullptr restores the stand-in.
    static void install(std::shared_ptr<KOShellGateway> gateway);

    // The last accepted shadow; an empty object while none is held.
    virtual QJsonObject smartOvenShadow() const { return m_shadow.value(); }
    // Every shadow the gateway accepts, starting with the current one when there is one; never an
    // empty one.
    virtual KTDisposable observeSmartOvenShadow(std::function<void(const QJsonObject&)> sink,
                                                const QObject* owner);
    virtual void synShadowInfo() { ++m_synCount; }
    virtual void debugViewsLayoutWithView(QWidget* view) { m_debugHost = view; }
    virtual void debugViewsHidden(int mode);
    virtual void updateLanguage() { ++m_languageCount; }

    // The stand-in's own state.
    void setSmartOvenShadow(const QJsonObject& shadow) { m_shadow.set(shadow); }
    int synShadowInfoCount() const { return m_synCount; }
    int updateLanguageCount() const { return m_languageCount; }
    bool debugViewsShown() const { return m_debugShown; }
    QWidget* debugHost() const { return m_debugHost; }

private:
    KTObservable<QJsonObject> m_shadow;
    int m_synCount = 0;
    int m_languageCount = 0;
    bool m_debugShown = false;
    QPointer<QWidget> m_debugHost;
};

// What the tab shell uses of the floating cooking ball. The cooking card installs the real
// ball; the stand-in keeps the state the shell sets and follows the ball's show rule (not on the
// oven tab, not while the network is unreachable).
class KOFloatBall {
public:
    virtual ~KOFloatBall() = default;
    static KOFloatBall& shared();
    static void install(std::shared_ptr<KOFloatBall> ball);

    // An empty shadow hides the ball.
    virtual void updateSmartOvenShadow(const QJsonObject& shadow);
    virtual void ko_showFloatBall();
    virtual void ko_dimissFloatBall() { m_shown = false; }
    virtual int selectedTabBarIndex() const { return m_selectedTabBarIndex; }
    virtual void setSelectedTabBarIndex(int index) { m_selectedTabBarIndex = index; }
    virtual void setSnapVc(KTViewController* page);
    virtual KTViewController* snapVc() const;
    virtual void disposableCookingTimer() {}

    bool isShown() const { return m_shown; }

private:
    bool m_shown = false;
    int m_selectedTabBarIndex = 0;
    QPointer<QObject> m_snapVc;
};

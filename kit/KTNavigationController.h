#pragma once

#include "KTTransitionContext.h"
#include "KTViewController.h"

#include <QList>
#include <deque>
#include <functional>
#include <memory>

class KTAnimatedTransitioning;
class KTNavigationBar;
class KTScreenEdgePanGestureRecognizer;

// A stack of pages with a navigation bar: push, pop, pop to a page or a class, pop to the root,
// replace the stack, each animated or not. The standard animation slides the new page in from
// the right; a subclass can supply its own animator per operation. The back-swipe from the left
// edge pops interactively (the page follows the finger, and snaps back when let go too early).
//
// Operations asked for while a transition runs wait for it and run in order. Pages removed from
// the stack are deleted (later, so a page may pop itself from its own button).
class KTNavigationController : public KTViewController {
    Q_OBJECT
public:
    enum Operation : int { OperationNone = 0, OperationPush = 1, OperationPop = 2 };

    explicit KTNavigationController(KTViewController* root = nullptr, QObject* parent = nullptr);
    ~KTNavigationController() override;

    QList<KTViewController*> viewControllers() const;
    KTViewController* topViewController() const;
    KTViewController* rootViewController() const;
    // The top page, or what it presents; a page presented over this stack or over a container
    // holding it comes first.
    KTViewController* visibleViewController() const;

    virtual void pushViewController(KTViewController* vc, bool animated);
    // Returns the page that goes (deleted after the transition), nullptr at the root.
    virtual KTViewController* popViewController(bool animated);
    // Pops every page above vc; returns the pages that go.
    QList<KTViewController*> popToViewController(KTViewController* vc, bool animated);
    // Pops to the top-most page that inherits className (a QObject class name); nothing when
    // there is none.
    QList<KTViewController*> popToViewControllerOfClass(const char* className, bool animated);
    QList<KTViewController*> popToRootViewController(bool animated);
    void setViewControllers(const QList<KTViewController*>& vcs, bool animated);

    KTNavigationBar* navigationBar() const { return m_bar; }
    // Hides the bar for every page (on top of each page's own preference).
    void setNavigationBarHidden(bool hidden);
    bool isNavigationBarHidden() const { return m_barHidden; }

    bool isTransitioning() const { return m_transitioning; }
    // Whether a page of the stack asks for the tab bar to be away (hidesBottomBarWhenPushed).
    bool hidesTabBar(const KTViewController* leaving = nullptr) const;
    KTScreenEdgePanGestureRecognizer* interactivePopGestureRecognizer() const { return m_edgePan; }

    // The frame a page gets in the content area (below the bar unless the bar is hidden for it).
    QRect frameForViewController(const KTViewController* vc) const;
    // Shows the top page's item in the bar (pages call it through their preferences).
    void updateNavigationBar();

    // The standard slide's length (ms).
    static constexpr qint64 SlideDuration = 350;

    QList<KTViewController*> childViewControllersForAppearance() const override;

signals:
    void didShowViewController(KTViewController* vc);

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;

    // Hooks, in the spirit of the phone's navigation delegate.
    // A custom animator for this operation, or nullptr for the standard slide.
    virtual std::shared_ptr<KTAnimatedTransitioning>
    animationControllerForOperation(Operation operation, KTViewController* from, KTViewController* to);
    // Before a page is shown by a push, pop or stack change.
    virtual void willShowViewController(KTViewController* /*vc*/, bool /*animated*/) {}
    // After the page is shown.
    virtual void didShowViewControllerHook(KTViewController* /*vc*/, bool /*animated*/) {}

private:
    void enqueue(std::function<void()> op);
    void runQueue();
    void adopt(KTViewController* vc);
    void transition(KTViewController* from, KTViewController* to, Operation op, bool animated,
                    QList<KTViewController*> leaving);
    void finishTransition(KTViewController* from, KTViewController* to, Operation op, bool animated,
                          bool completed, const QList<KTViewController*>& leaving);
    void syncTabBar(bool animated, KTViewController* leaving = nullptr);
    void beginInteractivePop();
    void updateInteractivePop(double progress);
    void endInteractivePop(bool finish, double velocity);

    QList<KTViewController*> m_stack;
    QWidget* m_host = nullptr;
    KTNavigationBar* m_bar = nullptr;
    bool m_barHidden = false;
    bool m_transitioning = false;
    std::deque<std::function<void()>> m_queue;
    KTScreenEdgePanGestureRecognizer* m_edgePan = nullptr;
    struct Interactive;
    std::unique_ptr<Interactive> m_interactive;
};

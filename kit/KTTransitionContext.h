#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

class KTViewController;

// What an animator of a transition works with. Created by the controller for one transition.
//
// The container holds the from-page's view when the transition starts; the animator adds the
// to-page's view (toView()->setParent(container) is done for it by addToViewToContainer()),
// animates, and calls completeTransition() exactly once (later calls are ignored). The controller
// then puts both views where they belong, whatever the animator left behind.
class KTTransitionContext {
public:
    enum Operation : int {
        OperationNone = 0,
        OperationPush = 1,
        OperationPop = 2,
        OperationPresent = 3,
        OperationDismiss = 4
    };

    KTTransitionContext(Operation operation, KTViewController* from, KTViewController* to, QWidget* container,
                        bool animated);

    Operation operation() const { return m_operation; }
    KTViewController* fromViewController() const;
    KTViewController* toViewController() const;
    QWidget* fromView() const;
    QWidget* toView() const;
    QWidget* containerView() const { return m_container; }
    bool isAnimated() const { return m_animated; }
    bool isInteractive() const { return m_interactive; }

    // Frames in the container's coordinates. An empty rect means "not on screen" at that end.
    QRect initialFrame(const KTViewController* vc) const;
    QRect finalFrame(const KTViewController* vc) const;
    void setInitialFrame(const KTViewController* vc, const QRect& frame);
    void setFinalFrame(const KTViewController* vc, const QRect& frame);

    // Places the to-page's view in the container (on top), shown, at its final frame.
    void addToViewToContainer();

    // A still picture of a view as a new widget in the container, at the view's place (mapped into
    // the container); the animator owns it and removes it when done. afterUpdates has no meaning
    // here: the picture is always of the view as it would be drawn now.
    QWidget* snapshotView(QWidget* view);

    // Cancellation (e.g. an interactive gesture let go too early): the animator asks this before
    // completing and passes !transitionWasCancelled() to completeTransition().
    bool transitionWasCancelled() const { return m_cancelled; }
    void cancelTransition() { m_cancelled = true; }

    // Ends the transition: completed = the to-page is now shown; false puts the from-page back.
    void completeTransition(bool completed);
    bool isCompleted() const { return m_completeCalled; }

    // Set by the controller: runs once on completeTransition().
    void setCompletionHandler(std::function<void(bool completed)> handler) {
        m_onComplete = std::move(handler);
    }
    void setInteractive(bool interactive) { m_interactive = interactive; }
    // The controller keeps the context alive until the animator completes it, as animators
    // usually hold it only weakly from their animation callbacks.
    void retainUntilComplete(const std::shared_ptr<KTTransitionContext>& self) { m_self = self; }

private:
    Operation m_operation;
    QPointer<KTViewController> m_from;
    QPointer<KTViewController> m_to;
    QPointer<QWidget> m_container;
    bool m_animated;
    bool m_interactive = false;
    bool m_cancelled = false;
    bool m_completeCalled = false;
    QRect m_fromInitial, m_fromFinal, m_toInitial, m_toFinal;
    std::function<void(bool)> m_onComplete;
    std::shared_ptr<KTTransitionContext> m_self;
};

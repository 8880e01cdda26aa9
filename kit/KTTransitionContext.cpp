/*
 * Carries the two controllers, their container and the start and end frames of each side through
 * one transition. Controllers and container are held by QPointer, so one that is deleted midway
 * reads as null instead of dangling. The final frame of the to-side has to be set before
 * addToViewToContainer() for it to take effect there, and completeTransition() ends the transition
 * by running the handler and dropping the context's reference to itself.
 */
#include "KTTransitionContext.h"

#include "KTSnapshotView.h"
#include "KTView.h"
#include "KTViewController.h"

KTTransitionContext::KTTransitionContext(Operation operation, KTViewController* from, KTViewController* to,
                                         QWidget* container, bool animated)
    : m_operation(operation), m_from(from), m_to(to), m_container(container), m_animated(animated) {}

KTViewController* KTTransitionContext::fromViewController() const {
    return m_from;
}
KTViewController* KTTransitionContext::toViewController() const {
    return m_to;
}
QWidget* KTTransitionContext::fromView() const {
    return m_from ? m_from->view() : nullptr;
}
QWidget* KTTransitionContext::toView() const {
    return m_to ? m_to->view() : nullptr;
}

QRect KTTransitionContext::initialFrame(const KTViewController* vc) const {
    // A deleted controller leaves m_from null, and without the first test a null vc would match
    // it.
    if (vc && vc == m_from)
        return m_fromInitial;
    if (vc && vc == m_to)
        return m_toInitial;
    return {};
}

QRect KTTransitionContext::finalFrame(const KTViewController* vc) const {
    if (vc && vc == m_from)
        return m_fromFinal;
    if (vc && vc == m_to)
        return m_toFinal;
    return {};
}

void KTTransitionContext::setInitialFrame(const KTViewController* vc, const QRect& frame) {
    // A frame given for a controller on neither side is dropped.
    if (vc && vc == m_from)
        m_fromInitial = frame;
    else if (vc && vc == m_to)
        m_toInitial = frame;
}

void KTTransitionContext::setFinalFrame(const KTViewController* vc, const QRect& frame) {
    if (vc && vc == m_from)
        m_fromFinal = frame;
    else if (vc && vc == m_to)
        m_toFinal = frame;
}

void KTTransitionContext::addToViewToContainer() {
    QWidget* v = toView();
    if (!v || !m_container)
        return;
    v->setParent(m_container);
    if (!m_toFinal.isEmpty())
        v->setGeometry(m_toFinal);
    // Moving a widget to a new parent hides it, so it has to be shown again.
    v->show();
    v->raise();
}

QWidget* KTTransitionContext::snapshotView(QWidget* view) {
    if (!view || !m_container)
        return nullptr;
    auto* snap = new KTSnapshotView(KTView::snapshot(view), m_container);
    snap->setGeometry(KTView::frameIn(view, m_container));
    snap->show();
    return snap;
}

void KTTransitionContext::completeTransition(bool completed) {
    if (m_completeCalled)
        return;
    // Set before the handler runs, so that a handler calling completeTransition() again returns at
    // the test above.
    m_completeCalled = true;
    // Released at the end of this call, not before: the handler may still use the context.
    auto self = std::move(m_self);
    // Moved into a local so that the function stays alive while it runs, even if it sets a new
    // completion handler.
    if (auto handler = std::move(m_onComplete)) {
        m_onComplete = nullptr;
        handler(completed);
    }
}

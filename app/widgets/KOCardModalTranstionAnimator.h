#pragma once

#include <QPointer>
#include <memory>

#include "KTAnimatedTransitioning.h"
#include "KTTransitionContext.h"

class KTViewController;
class KOCardPresentTranstionAnimating;

enum CardModalStatus : int {
    CardModalStatusPresent = 0,
    CardModalStatusDismiss = 1, // and any other value
};

// The recipe detail page grows, as a rounded card, out of the tapped card of the list into its
// full frame while a light blur and a faint veil fade in behind it; on dismissal it shrinks back
// onto the card's place and fades out. The present animator lives with its list page; the
// dismiss animator is made for one dismissal. Both ends are held weakly.
class KOCardModalTranstionAnimator : public KTAnimatedTransitioning {
public:
    int modalStatus() const { return m_status; }
    void setModalStatus(int status) { m_status = status; }
    KOCardPresentTranstionAnimating* presentSource() const;
    void setPresentSource(KOCardPresentTranstionAnimating* source);
    KOCardPresentTranstionAnimating* dismissSource() const;
    void setDismissSource(KOCardPresentTranstionAnimating* source);

    qint64 transitionDuration(const KTTransitionContext& context) const override;
    void animateTransition(const std::shared_ptr<KTTransitionContext>& context) override;

    std::shared_ptr<KTTransitionContext> transitionContext() const { return m_context.lock(); }

    static constexpr qint64 kDurationMs = 300;
    static constexpr qint64 kFadeOutMs = 100;
    static constexpr double kVeilAlpha = 0.1;

private:
    void present(const std::shared_ptr<KTTransitionContext>& ctx);
    void dismiss(const std::shared_ptr<KTTransitionContext>& ctx);

    struct WeakEnd {
        KOCardPresentTranstionAnimating* end = nullptr;
        QPointer<QObject> object;
        bool isObject = false;
        KOCardPresentTranstionAnimating* get() const { return isObject && !object ? nullptr : end; }
        void set(KOCardPresentTranstionAnimating* e);
    };
    int m_status = CardModalStatusPresent;
    WeakEnd m_presentSource;
    WeakEnd m_dismissSource;
    std::weak_ptr<KTTransitionContext> m_context;
};

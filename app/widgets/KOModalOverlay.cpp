/*
 * Shows a card over a dimming mask that fills the key window, and takes both away again. A
 * KOOverlayStyle value chooses the mask colour, the duration and the effects at both ends.
 * showAnimate places the overlay, lays out the card and then runs the entrance, which reads the
 * card's laid-out geometry. closeOverlay plays the exit, removes the overlay and only then calls
 * the caller's block, while hiddenAnimate removes it directly. Layout and taps outside the card
 * are handed to blocks set by the owner.
 */
#include "KOModalOverlay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "KTBackKeys.h"
#include "KTBoxView.h"
#include "KTPhoneProfile.h"
#include "KTView.h"
#include "KTWindow.h"
#include "widgets/KOSnapshotScale.h"
#include "widgets/KOView.h"
#include "widgets/KOWindowCate.h"

// Only the rounded path is filled, so whatever lies beneath shows through at the four corners.
void KOAlertCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, Qt::white);
}

KOOverlayStyle KOOverlayStyle::growingCard() {
    KOOverlayStyle s;
    s.entrance = EntranceGrowCard;
    return s;
}

KOOverlayStyle KOOverlayStyle::fadingCard(const QColor& maskColor) {
    KOOverlayStyle s;
    s.maskColor = maskColor;
    s.entrance = EntranceScaleAndFade;
    s.exit = ExitFade;
    s.cardFadesIn = true;
    // The sweep of every card may close one a button is already closing: the button's block
    // still runs when its fade ends, the sweep's runs nothing.
    s.closeRestarts = true;
    return s;
}

KOOverlayStyle KOOverlayStyle::springingCard() {
    KOOverlayStyle s;
    s.entrance = EntranceScaleAndFade;
    s.exit = ExitFadeAndShrink;
    s.entranceTiming = KTTiming::spring(0.9, 0.9);
    return s;
}

KOOverlayStyle KOOverlayStyle::bottomSheet(const QColor& maskColor) {
    KOOverlayStyle s;
    s.maskColor = maskColor;
    s.entrance = EntranceSlideUp;
    s.exit = ExitSlideDown;
    s.durationMs = 350;
    return s;
}

KOModalOverlay::KOModalOverlay(const KOOverlayStyle& style, QWidget* card, QWidget* parent)
    : QWidget(parent), m_style(style), m_mask(new KTBoxView(this)),
      m_card(card ? card : new KOAlertCard(this)) {
    m_mask->setBackgroundColor(m_style.maskColor);
    m_mask->setGeometry(rect());
    // A card passed in may have had another parent; as a child of the overlay its geometry is in
    // overlay coordinates, which the tap test and the slides rely on.
    m_card->setParent(this);
    m_card->raise();
}

bool KOModalOverlay::placeOnKeyWindow() {
    QWidget* window = KOWindowCate::KO_KeyWindow();
    if (!window) {
        // With no window to fill, the overlay still takes the phone's size, and false tells the
        // caller that it is not on screen.
        resize(KTPhoneProfile::current().size());
        return false;
    }
    KOWindowCate::addOverlay(window, this);
    return true;
}

void KOModalOverlay::runEntrance() {
    const qint64 duration = m_style.durationMs;
    switch (m_style.entrance) {
    case KOOverlayStyle::EntranceAtOnce:
        break;
    case KOOverlayStyle::EntranceGrowCard:
        KOSnapshotScale::run(m_card, 0.3, 1.0, 1.0, 1.0, duration);
        break;
    case KOOverlayStyle::EntranceScaleAndFade: {
        // Either the whole overlay fades, card included, or just the mask, leaving the card opaque
        // while it scales.
        QWidget* faded = m_style.cardFadesIn ? static_cast<QWidget*>(this) : m_mask;
        KTView::setAlpha(faded, 0);
        KOView::setScale(m_card, 1.2);
        QPointer<QWidget> fadedGuard(faded);
        QPointer<QWidget> card(m_card);
        // The card shrinks into place: scale 1.2 at t = 0, 1.1 at 0.5 and 1.0 at 1, while alpha
        // follows t itself.
        KTAnimator::animate(this, {}, duration, m_style.entranceTiming, [fadedGuard, card](double t) {
            if (fadedGuard)
                KTView::setAlpha(fadedGuard, t);
            if (card)
                KOView::setScale(card, 1.2 - 0.2 * t);
        });
        break;
    }
    case KOOverlayStyle::EntranceSlideUp: {
        const int h = m_card->height();
        // The start is just below the bottom edge. In an overlay 800 high, a card 300 high travels
        // from y = 800 to y = 500, keeping its height and taking the full width.
        m_card->setGeometry(0, height(), width(), h);
        KTView::setAlpha(m_mask, 0);
        KTAnimator::alpha(m_mask, 1, duration);
        KTAnimator::geometry(m_card, QRect(0, height() - h, width(), h), duration);
        break;
    }
    }
}

void KOModalOverlay::closeOverlay(std::function<void()> done) {
    // A second close is dropped together with its block, unless the style lets the exit start
    // again.
    if (m_closing && !m_style.closeRestarts)
        return;
    m_closing = true;
    KTBackKeys::setClosing(this);
    QPointer<KOModalOverlay> self(this);
    // The block is held by value and runs even if the overlay has been deleted meanwhile. Removal
    // comes first, so the block may show another overlay.
    auto finish = [self, done] {
        if (self)
            self->removeNow();
        if (done)
            done();
    };
    const qint64 duration = m_style.durationMs;
    switch (m_style.exit) {
    case KOOverlayStyle::ExitAtOnce:
        finish();
        break;
    case KOOverlayStyle::ExitFade: {
        // Run by the card, so that the entrance, run by the overlay, is left to end on its own.
        const double from = KTView::alpha(this);
        // Fades from the alpha found now rather than from 1, so a close during the entrance does
        // not flash: from 0.6, halfway gives 0.3.
        KTAnimator::animate(
            m_card, {}, duration, {},
            [self, from](double t) {
                if (self)
                    KTView::setAlpha(self, from * (1 - t));
            },
            [finish](bool finished) {
                // A fade cut short neither removes the overlay nor runs the block.
                if (finished)
                    finish();
            });
        break;
    }
    case KOOverlayStyle::ExitFadeAndShrink:
        KTAnimator::animate(
            this, {}, duration, {},
            [self](double t) {
                if (!self)
                    return;
                KTView::setAlpha(self->m_mask, 1 - t);
                KTView::setAlpha(self->m_card, 1 - t);
                // The card ends at 0.8 of its size; halfway it stands at 0.9 with alpha 0.5.
                KOView::setScale(self->m_card, 1 - 0.2 * t);
            },
            // Cut short (the card swept away meanwhile) or not, the close ends here.
            [finish](bool) { finish(); });
        break;
    case KOOverlayStyle::ExitSlideDown:
        KTAnimator::alpha(m_mask, 0, duration);
        // The end of the slide, not of the mask's fade, completes the close; both last equally
        // long.
        KTAnimator::geometry(m_card, QRect(0, height(), m_card->width(), m_card->height()), duration, {},
                             [finish](bool) { finish(); });
        break;
    }
}

void KOModalOverlay::removeNow() {
    KOWindowCate::removeOverlay(this);
}

void KOModalOverlay::showAnimate(bool animated) {
    if (!placeOnKeyWindow()) {
        // An overlay that found no window deletes itself, so it must be made with new and the
        // caller must not keep a plain pointer to it.
        deleteLater();
        return;
    }
    layoutCard();
    if (animated)
        runEntrance();
}

// The flag is ignored: no exit effect plays and no block is called.
void KOModalOverlay::hiddenAnimate(bool) {
    removeNow();
}

QList<QWidget*> KOModalOverlay::overlaysOf(QWidget* window) {
    if (!window)
        return {};
    if (auto* kt = qobject_cast<KTWindow*>(window))
        return kt->overlays();
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            out << w;
    return out;
}

// Runs on showing and again on each resize, so the block must work from the current size and bear
// repeating.
void KOModalOverlay::layoutCard() {
    if (layoutBlock)
        layoutBlock();
}

void KOModalOverlay::tappedOutsideCard() {
    if (outsideTapBlock)
        outsideTapBlock();
}

void KOModalOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_mask->setGeometry(rect());
    layoutCard();
}

void KOModalOverlay::mousePressEvent(QMouseEvent* event) {
    // The dimming takes every touch: the page beneath cannot be used while the overlay is up.
    event->accept();
}

void KOModalOverlay::mouseReleaseEvent(QMouseEvent* event) {
    // Taps inside the card do nothing here; its buttons take their own.
    if (!m_card->geometry().contains(event->position().toPoint()))
        tappedOutsideCard();
}

/*
 * Turns a button into a progress sign: startLoading blocks the mouse, swaps the title for an image
 * and rotates it through a display link; loadCompleted stops the rotation, sets another image and
 * accepts clicks again. Both clear the title, so a caller that reuses the button sets it again.
 */
#include "widgets/KOLoadingButton.h"

#include "KTAnimator.h"
#include "KTScheduler.h"

KOLoadingButton::KOLoadingButton(QWidget* parent)
    : KTButton(parent), m_spin(new KTDisplayLink(
                            [this](qint64 now, qint64) {
                                // The angle follows elapsed time, not a frame count, so skipped
                                // frames do not slow the turn: 1250 ms after the start leaves 250,
                                // which is 90 degrees.
                                setImageRotation(double((now - m_spinStart) % 1000) * 360.0 / 1000.0);
                            },
                            this)) {
    // White on the accent colour, as the submit buttons are drawn.
    setTitleColor(Qt::white);
}

bool KOLoadingButton::isSpinning() const {
    return m_spin->isRunning();
}

void KOLoadingButton::setUserInteractionEnabled(bool enabled) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void KOLoadingButton::startLoading() {
    setUserInteractionEnabled(false);
    setTitle(QString());
    setImageName(QStringLiteral("btn_loading"));
    // One turn a second until stopped; a second start replaces the first spin.
    m_spinStart = KTScheduler::shared().now();
    setImageRotation(0);
    m_spin->start();
}

void KOLoadingButton::loadCompleted() {
    setUserInteractionEnabled(true);
    m_spin->stop();
    setImageRotation(0);
    setTitle(QString());
    setImageName(QStringLiteral("btn_completed"));
}

bool KOLoadingButton::hitButton(const QPoint& pos) const {
    return isUserInteractionEnabled() && KTButton::hitButton(pos);
}

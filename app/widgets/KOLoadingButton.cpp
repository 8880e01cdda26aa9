#include "widgets/KOLoadingButton.h"

KOLoadingButton::KOLoadingButton(QWidget* parent) : KOStyledButton(parent) {}

void KOLoadingButton::setUserInteractionEnabled(bool enabled) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void KOLoadingButton::startLoading() {
    setUserInteractionEnabled(false);
    setTitle(QString());
    setImageNamed(QStringLiteral("btn_loading"));
    // One turn a second until stopped; a second start replaces the first spin.
    m_spin.cancel();
    m_spinStart = KTScheduler::shared().now();
    setImageRotation(0);
    m_spin = KTScheduler::shared().every(
        KTAnimator::FrameInterval,
        [this] {
            const qint64 elapsed = KTScheduler::shared().now() - m_spinStart;
            setImageRotation(double(elapsed % 1000) * 360.0 / 1000.0);
        },
        this);
}

void KOLoadingButton::loadCompleted() {
    setUserInteractionEnabled(true);
    m_spin.cancel();
    setImageRotation(0);
    setTitle(QString());
    setImageNamed(QStringLiteral("btn_completed"));
}

bool KOLoadingButton::hitButton(const QPoint& pos) const {
    return isUserInteractionEnabled() && KOStyledButton::hitButton(pos);
}

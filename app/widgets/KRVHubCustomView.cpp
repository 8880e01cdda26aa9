/*
 * Hosts one KTLottieView child stretched over the whole widget and forwards playback calls to it.
 * The child stays hidden until an animation has been accepted by name.
 */
#include "widgets/KRVHubCustomView.h"

#include "KTLottieView.h"

KRVHubCustomView::KRVHubCustomView(QWidget* parent) : QWidget(parent), m_animation(new KTLottieView(this)) {
    m_animation->hide();
}

bool KRVHubCustomView::playLoopingAnimation(const QString& name) {
    if (!m_animation->setAnimationNamed(name))
        return false;
    m_animation->setLoops(true);
    // Sized here as well as in resizeEvent(), so the first frame already fills the widget.
    m_animation->setGeometry(rect());
    m_animation->show();
    m_animation->play();
    return true;
}

void KRVHubCustomView::stopAnimation() {
    m_animation->stop();
}
bool KRVHubCustomView::isAnimating() const {
    return m_animation->isPlaying();
}
double KRVHubCustomView::currentProgress() const {
    return m_animation->currentProgress();
}
QImage KRVHubCustomView::currentImage() const {
    return m_animation->currentFrameImage();
}

void KRVHubCustomView::resizeEvent(QResizeEvent*) {
    m_animation->setGeometry(rect());
}

/*
 * play() stops the base view before starting it, so a running animation begins again, while stop()
 * only pauses and keeps the frame it reached.
 */
#include "shell/KOTabAnimationView.h"

KOTabAnimationView::KOTabAnimationView(const QString& fileName, QWidget* parent)
    : KTLottieView(parent), m_fileName(fileName) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(30, 30);
    setAnimationNamed(fileName);
    setLoops(false);
    setCurrentProgress(1.0);
}

void KOTabAnimationView::play() {
    ++m_playCount;
    KTLottieView::stop();
    KTLottieView::play();
}

void KOTabAnimationView::stop() {
    KTLottieView::pause();
}

#pragma once

#include <KTLottieView.h>

#include <QImage>

// The vector animation on one tab item (:/animations/<file>): played once from the start on
// each play(), resting on its last frame until then. Takes no touches.
class KOTabAnimationView : public KTLottieView {
    Q_OBJECT
public:
    explicit KOTabAnimationView(const QString& fileName, QWidget* parent = nullptr);

    QString fileName() const { return m_fileName; }
    void play();
    void stop();
    bool isAnimationPlaying() const { return isPlaying(); }
    int playCount() const { return m_playCount; }
    QImage currentImage() const { return currentFrameImage(); }

private:
    QString m_fileName;
    int m_playCount = 0;
};

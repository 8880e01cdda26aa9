#pragma once

#include <QImage>
#include <QWidget>

class KTLottieView;

// The custom view of the device link's reconnect HUD: 78 × 78 points whatever it shows. It can
// play a looping vector animation from the app's animations ("iot_load").
class KRVHubCustomView : public QWidget {
    Q_OBJECT
public:
    explicit KRVHubCustomView(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {78, 78}; }
    QSize minimumSizeHint() const override { return {78, 78}; }

    // Loads :/animations/<name>.json and plays it in a loop; false when it cannot be read.
    bool playLoopingAnimation(const QString& name);
    void stopAnimation();
    bool isAnimating() const;
    double currentProgress() const;
    QImage currentImage() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KTLottieView* m_animation;
};

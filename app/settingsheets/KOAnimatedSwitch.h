#pragma once

#include <QWidget>

class KTLottieView;

// An on/off control drawn by a vector animation: switching on plays the first half of the
// animation (progress 0 to 0.5), switching off the second half (0.5 to 1). A tap flips it and,
// when dragging is on, the knob follows a dragging finger and lands on the nearer side. Only a
// flip by the user emits valueChanged; setOn() from code is silent.
class KOAnimatedSwitch : public QWidget {
    Q_OBJECT
public:
    explicit KOAnimatedSwitch(const QString& animationName, QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated);
    // Whether a dragging finger moves the switch (a tap flips it either way).
    bool isInteractiveDrag() const { return m_interactiveDrag; }
    void setInteractiveDrag(bool enabled) { m_interactiveDrag = enabled; }
    KTLottieView* animationView() const { return m_animation; }
    // Where the animation stands (0.5 on, 0 or 1 off); tests and pictures read it.
    double currentProgress() const;
    // A flip by the user, as a tap would do it.
    void userToggle();

signals:
    void valueChanged(bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void userSet(bool on);
    KTLottieView* m_animation;
    bool m_on = false;
    bool m_interactiveDrag = false;
    bool m_pressed = false;
    bool m_dragging = false;
    double m_pressX = 0;
};

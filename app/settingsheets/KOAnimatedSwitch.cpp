/*
 * Keeps the on/off state in m_on and shows it as a progress of the animation. Code enters through
 * setOn, a tap through userToggle, and a drag sets the progress directly until the release picks a
 * side.
 */
#include "settingsheets/KOAnimatedSwitch.h"

#include <KTLottieView.h>

#include <QMouseEvent>

namespace {
// A finger has to move this far before a press becomes a drag.
constexpr double kAnimatedSwitchDragSlop = 4;
} // namespace

KOAnimatedSwitch::KOAnimatedSwitch(const QString& animationName, QWidget* parent)
    : QWidget(parent), m_animation(new KTLottieView(this)) {
    m_animation->setAnimationNamed(animationName);
    // Lets the mouse events reach this widget, which does all the handling.
    m_animation->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setCurrentProgress(0);
}

double KOAnimatedSwitch::currentProgress() const {
    return m_animation->currentProgress();
}

void KOAnimatedSwitch::setOn(bool on, bool animated) {
    const bool changed = on != m_on;
    m_on = on;
    if (animated && changed) {
        if (on)
            m_animation->playFromProgress(qMin(m_animation->currentProgress(), 0.5), 0.5);
        else
            m_animation->playFromProgress(qMax(m_animation->currentProgress(), 0.5), 1.0);
        return;
    }
    // Repeating the current state while the animation runs leaves it to finish; otherwise the
    // picture jumps to its resting place.
    if (!m_animation->isPlaying() || changed)
        m_animation->setCurrentProgress(on ? 0.5 : 0.0);
}

void KOAnimatedSwitch::userSet(bool on) {
    setOn(on, true);
    emit valueChanged(on);
}

void KOAnimatedSwitch::userToggle() {
    userSet(!m_on);
}

void KOAnimatedSwitch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_animation->setGeometry(rect());
}

void KOAnimatedSwitch::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    m_dragging = false;
    m_pressX = event->position().x();
    event->accept();
}

void KOAnimatedSwitch::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !m_interactiveDrag)
        return;
    const double x = event->position().x();
    if (!m_dragging && qAbs(x - m_pressX) < kAnimatedSwitchDragSlop)
        return;
    m_dragging = true;
    // The knob under the finger: the left edge is off (progress 0), the right edge on (0.5).
    const double f = qBound(0.0, x / qMax(1, width()), 1.0);
    // A running animation would overwrite the progress set by the finger.
    m_animation->pause();
    m_animation->setCurrentProgress(f * 0.5);
    event->accept();
}

void KOAnimatedSwitch::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed)
        return;
    m_pressed = false;
    event->accept();
    if (!m_dragging) {
        // A release outside the control cancels the tap.
        if (rect().contains(event->position().toPoint()))
            userToggle();
        return;
    }
    m_dragging = false;
    // 0.25 is the middle of the drag's range: at width 60, a release at x = 40 gives about 0.33,
    // so on.
    const bool on = m_animation->currentProgress() >= 0.25;
    if (on == m_on) {
        // Back to where it was, without a report.
        m_animation->playFromProgress(m_animation->currentProgress(), on ? 0.5 : 0.0);
        return;
    }
    // Not done through userSet: setOn would play the second half from 0.5, while a drag to off has
    // to run back from below 0.25 to 0. The state changes before the signal, so listeners read the
    // new value.
    m_on = on;
    m_animation->playFromProgress(m_animation->currentProgress(), on ? 0.5 : 0.0);
    emit valueChanged(on);
}

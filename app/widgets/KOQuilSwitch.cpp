/*
 * Draws a checkable button as a rounded track with a white knob, at the right when checked and at
 * the left otherwise; clicking and the checked state come from QAbstractButton.
 */
#include "widgets/KOQuilSwitch.h"

#include <QPainter>

namespace {
const QColor kQuilSwitchOnTrack(0xFF, 0x3F, 0x00);
const QColor kQuilSwitchLightOffTrack(216, 219, 229);
const QColor kQuilSwitchDarkOffTrack(0x49, 0x49, 0x4E);
} // namespace

KOQuilSwitch::KOQuilSwitch(Style style, QWidget* parent) : QAbstractButton(parent), m_style(style) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

void KOQuilSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double r = track.height() / 2;
    p.setPen(Qt::NoPen);
    const QColor off = m_style == StyleDark ? kQuilSwitchDarkOffTrack : kQuilSwitchLightOffTrack;
    p.setBrush(isChecked() ? kQuilSwitchOnTrack : off);
    p.drawRoundedRect(track, r, r);
    const double knob = track.height() - 4;
    // At 51 x 31 the track is 49 x 29 and the knob 25, so x is 3 when off and 50 - 2 - 25 = 23
    // when on.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

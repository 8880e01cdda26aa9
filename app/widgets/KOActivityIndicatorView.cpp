/*
 * Paints a ring of fading spokes whose brightest one is chosen by the clock. While started, the
 * display link's callback turns the time into a step and repaints only when that step changes;
 * painting reads the step and draws the whole ring from it. Starting and stopping also drive
 * visibility, so a stopped indicator hides itself unless told otherwise.
 */
#include "KOActivityIndicatorView.h"

#include <KTAnimator.h>

#include <QPainter>

namespace {
constexpr int kActivityIndicatorSpokes = 12;
}

KOActivityIndicatorView::KOActivityIndicatorView(Style style, QWidget* parent)
    : QWidget(parent), m_style(style) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
    m_link = new KTDisplayLink(
        [this](qint64 nowMs, qint64) {
            // Position within the current second, scaled to a spoke: 250 ms gives 250 * 12 / 1000
            // = 3, and 999 ms gives 11.
            const int step = int((nowMs % 1000) * kActivityIndicatorSpokes / 1000);
            if (step != m_step) {
                m_step = step;
                update();
            }
        },
        this);
    setVisible(!m_hidesWhenStopped);
}

QSize KOActivityIndicatorView::sizeHint() const {
    return m_style == StyleLarge ? QSize(37, 37) : QSize(20, 20);
}

void KOActivityIndicatorView::setColor(const QColor& color) {
    m_color = color;
    update();
}

void KOActivityIndicatorView::setHidesWhenStopped(bool hides) {
    m_hidesWhenStopped = hides;
    // While it spins the view stays visible; the new setting then takes effect in stopAnimating().
    if (!m_animating)
        setVisible(!hides);
}

void KOActivityIndicatorView::startAnimating() {
    if (m_animating)
        return;
    m_animating = true;
    m_link->start();
    show();
}

void KOActivityIndicatorView::stopAnimating() {
    if (!m_animating)
        return;
    m_animating = false;
    m_link->stop();
    if (m_hidesWhenStopped)
        hide();
}

void KOActivityIndicatorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const double outer = side / 2.0;
    const double inner = outer * 0.45;
    const double thick = qMax(2.0, side * 0.09);
    for (int i = 0; i < kActivityIndicatorSpokes; ++i) {
        // The spoke at the current step is the brightest; the ones behind it fade out.
        const int age = (m_step - i + kActivityIndicatorSpokes) % kActivityIndicatorSpokes;
        QColor c = m_color;
        // Age 0 keeps the full alpha and age 11, the oldest, keeps a quarter of it.
        c.setAlphaF(float(m_color.alphaF() * (1.0 - 0.75 * age / double(kActivityIndicatorSpokes - 1))));
        p.save();
        // Angle 0 points right, so a quarter turn back puts spoke 0 at the top.
        p.rotate(i * 360.0 / kActivityIndicatorSpokes - 90.0);
        p.setPen(QPen(c, thick, Qt::SolidLine, Qt::RoundCap));
        // The round cap adds half the thickness, so the line stops that much short of the edge.
        p.drawLine(QPointF(inner, 0), QPointF(outer - thick / 2.0, 0));
        p.restore();
    }
}

#include "KOModalOverlay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "widgets/KOSnapshotScale.h"

void KOAlertCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, Qt::white);
}

KOModalOverlay::KOModalOverlay(QWidget* parent) : QWidget(parent), m_card(new KOAlertCard(this)) {}

void KOModalOverlay::showAnimate(bool animated) {
    KTWindow* window = KTWindow::keyWindow();
    if (!window) {
        deleteLater();
        return;
    }
    window->addOverlay(this);
    layoutCard();
    show();
    if (animated)
        KOSnapshotScale::run(m_card, 0.3, 1.0, 1.0, 1.0, 250);
}

void KOModalOverlay::hiddenAnimate(bool) {
    if (auto* window = KTWindow::keyWindow(); window && window->overlays().contains(this)) {
        window->removeOverlay(this);
    } else {
        hide();
        deleteLater();
    }
}

void KOModalOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCard();
}

void KOModalOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 128));
}

void KOModalOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void KOModalOverlay::mouseReleaseEvent(QMouseEvent* event) {
    // Taps inside the card do nothing; its buttons take their own.
    if (!m_card->geometry().contains(event->position().toPoint()))
        tappedOutsideCard();
}

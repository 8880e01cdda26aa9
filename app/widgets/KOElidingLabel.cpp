/*
 * Paints the label's text itself, shortened at the right to the width inside the margins, and
 * leaves the stored text alone.
 */
#include "widgets/KOElidingLabel.h"

#include <QPainter>
#include <QStyle>

KOElidingLabel::KOElidingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString KOElidingLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize KOElidingLabel::minimumSizeHint() const {
    // Any width will do: the text shortens to fit.
    return {0, QLabel::minimumSizeHint().height()};
}

void KOElidingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    // Replaces QLabel's own text painting; visualAlignment() swaps left and right in right-to-left
    // layouts.
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}

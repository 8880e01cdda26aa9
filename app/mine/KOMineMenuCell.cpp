/*
 * Draws one menu row as a white card and lays out its icon, title, arrow and hairline. The cell's
 * own background is transparent and paintEvent fills the card shape, so a rounded corner leaves
 * the area outside it unpainted. updateCornerLayer picks the shape and has to be called again
 * whenever a cell is reused for another row.
 */
#include "mine/KOMineMenuCell.h"

#include <KTFont.h>
#include <KTImageView.h>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

const QString KOMineMenuCell::ReuseIdentifier = QStringLiteral("KOMineMenuCell");

KOMineMenuCell::KOMineMenuCell(QWidget* parent) : KTTableViewCell(ReuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    setBackgroundColor(Qt::transparent);
    QWidget* content = contentView();
    m_picture = new KTImageView(content);
    m_picture->setContentMode(KTImageView::Center);
    m_title = new QLabel(content);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setFont(KTFont::regular(16));
    m_title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    m_accessory = new KTImageView(content);
    m_accessory->setContentMode(KTImageView::Center);
    m_line = new QWidget(content);
    m_line->setStyleSheet(QStringLiteral("background: rgb(238, 238, 238);"));
}

// Only the sign of corners counts, as the radius is fixed in paintEvent. The repaint is requested
// here because nothing else redraws the card when the shape changes.
void KOMineMenuCell::updateCornerLayer(int corners) {
    m_corners = corners;
    update();
}

void KOMineMenuCell::paintEvent(QPaintEvent*) {
    // The white card of the menu: rounded at the top of the first row, square below it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath path;
    if (m_corners > 0) {
        const double radius = 24;
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + radius);
        // Qt counts angles anticlockwise from three o'clock, so 180 with a sweep of -90 runs
        // clockwise from the left edge to the top; the second arc goes on from the top to the
        // right edge.
        path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
        path.lineTo(r.right() + 1 - radius, r.top());
        path.arcTo(QRectF(r.right() + 1 - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
    } else {
        path.addRect(r.adjusted(0, 0, 1, 1));
    }
    p.fillPath(path, isHighlighted() ? QColor(250, 250, 250) : QColor(Qt::white));
}

void KOMineMenuCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    const int h = contentView()->height();
    m_picture->setGeometry(20, (h - 40) / 2, 40, 40);
    // The title starts at 72 and stops 10 before the arrow: with w = 375 it is 258 wide and ends
    // at 330, and the arrow begins at 340.
    m_title->setGeometry(20 + 40 + 12, 0, w - 72 - 45, h);
    m_accessory->setGeometry(w - 20 - 15, (h - 15) / 2, 15, 15);
    m_line->setGeometry(20, h - 1, w - 40, 1);
}

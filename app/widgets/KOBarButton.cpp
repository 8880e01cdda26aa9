/*
 * A flat button that paints its own title and optional image, with titles and colours kept per
 * state. The state is worked out from the enabled and pressed flags at each paint, and a state
 * without an entry of its own falls back to the normal one. Size hint and painting follow the same
 * two layouts: title against the right edge, or image then title from the left.
 */
#include "widgets/KOBarButton.h"

#include <QFontMetrics>
#include <QPainter>

KOBarButton::KOBarButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // The fallback colour exists from the start, so the lookup in currentTitleColor() has an entry
    // to end on.
    m_colors.insert(StateNormal, Qt::black);
}

void KOBarButton::setTitleForState(const QString& title, State state) {
    m_titles.insert(state, title);
    // The base class's text mirrors the normal title only; painting reads m_titles.
    if (state == StateNormal)
        setText(title);
    update();
}

QString KOBarButton::titleForState(State state) const {
    return m_titles.value(state);
}

KOBarButton::State KOBarButton::currentState() const {
    // Disabled is tested first, so it wins over pressed.
    if (!isEnabled())
        return StateDisabled;
    if (isDown())
        return StateHighlighted;
    return StateNormal;
}

QString KOBarButton::currentTitle() const {
    const auto it = m_titles.constFind(currentState());
    // An empty title set for a state counts as an entry and shows blank; only a missing one falls
    // back.
    return it != m_titles.constEnd() ? *it : m_titles.value(StateNormal);
}

void KOBarButton::setTitleColorForState(const QColor& color, State state) {
    m_colors.insert(state, color);
    update();
}

QColor KOBarButton::currentTitleColor() const {
    const auto it = m_colors.constFind(currentState());
    return it != m_colors.constEnd() ? *it : m_colors.value(StateNormal);
}

void KOBarButton::setImage(const QPixmap& image) {
    m_image = image;
    update();
}

void KOBarButton::setTitleFont(const QFont& font) {
    m_font = font;
    update();
}

QSize KOBarButton::sizeHint() const {
    const int title = QFontMetrics(m_font).horizontalAdvance(currentTitle());
    // This layout leaves the image out, as paintEvent() does.
    if (m_alignRight)
        return {title + m_titleRightInset, QAbstractButton::sizeHint().height()};
    // Measured in logical units: a 40-pixel-wide image at ratio 2 takes 20, plus its inset.
    const int image = m_image.isNull() ? 0 : m_imageInset + int(m_image.deviceIndependentSize().width());
    return {image + m_titleLeftInset + title, QAbstractButton::sizeHint().height()};
}

void KOBarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(m_font);
    p.setPen(currentTitleColor());
    // A title longer than the button's room ends in "…" instead of a letter cut in half.
    const QFontMetrics metrics(m_font);
    const QString title = currentTitle();
    if (m_alignRight) {
        const QRect r = rect().adjusted(0, 0, -m_titleRightInset, 0);
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter,
                   metrics.elidedText(title, Qt::ElideRight, r.width()));
        return;
    }
    int x = 0;
    if (!m_image.isNull()) {
        const QSizeF s = m_image.deviceIndependentSize();
        x = m_imageInset;
        p.drawPixmap(QPointF(x, (height() - s.height()) / 2.0), m_image);
        x += int(s.width());
    }
    // The left inset is the gap after the image, or from the button's edge when there is none.
    x += m_titleLeftInset;
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(title, Qt::ElideRight, width() - x));
}

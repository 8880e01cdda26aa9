/*
 * Keeps a table of titles, colours, images and backgrounds per state and paints the button from
 * whichever entries fit the state of the moment. state() reduces the enabled, pressed and selected
 * flags to one value, and pick() looks it up with fallbacks; sizeHint() and paintEvent() both read
 * through it, so measuring and drawing agree on the content. Setters store a value and then ask
 * for a repaint, and those for titles, images and font also announce a new size hint.
 */
#include "widgets/KOStyledButton.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <KTImage.h>

KOStyledButton::KOStyledButton(QWidget* parent) : KOButton(parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // The normal entry is the last fallback, so a title has a valid colour before the owner sets
    // one.
    m_titleColors[StateNormal] = Qt::white;
    // The highlighted look depends on isDown(), so both edges of a press need a repaint.
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

// The first match wins: disabled hides a press, and a press hides the selection. The result is a
// single state, not a combination of flags.
int KOStyledButton::state() const {
    if (!isEnabled())
        return StateDisabled;
    if (isDown())
        return StateHighlighted;
    if (m_selected)
        return StateSelected;
    return StateNormal;
}

// Tries the state's own entry, then the fallbacks, and gives a default-constructed value when even
// the normal one is absent. An entry counts by being present, not by its content: an empty title
// stored for the disabled state shows no text instead of the normal title.
template <typename T> T KOStyledButton::pick(const QHash<int, T>& map) const {
    const int s = state();
    if (map.contains(s))
        return map.value(s);
    // A pressed selected button keeps its selected look when it has no highlighted one.
    if (s == StateHighlighted && m_selected && map.contains(StateSelected))
        return map.value(StateSelected);
    return map.value(StateNormal);
}

void KOStyledButton::setTitle(const QString& title, int state) {
    m_titles[state] = title;
    updateGeometry();
    update();
}
// Reads exactly the state asked for, without the fallbacks of currentTitle().
QString KOStyledButton::title(int state) const {
    return m_titles.value(state);
}
QString KOStyledButton::currentTitle() const {
    return pick(m_titles);
}
void KOStyledButton::setTitleColor(const QColor& color, int state) {
    m_titleColors[state] = color;
    update();
}
QColor KOStyledButton::currentTitleColor() const {
    return pick(m_titleColors);
}
void KOStyledButton::setImage(const QPixmap& image, int state) {
    m_images[state] = image;
    // The pixmap comes without a name, so the one stored for this state no longer applies.
    m_imageNames.remove(state);
    updateGeometry();
    update();
}
void KOStyledButton::setImageNamed(const QString& name, int state) {
    // An empty name still stores a null pixmap, which blanks the image in this state rather than
    // falling back to the normal one.
    m_images[state] = name.isEmpty() ? QPixmap() : KTImage::named(name);
    m_imageNames[state] = name;
    updateGeometry();
    update();
}
QPixmap KOStyledButton::currentImage() const {
    return pick(m_images);
}
QString KOStyledButton::currentImageName() const {
    return pick(m_imageNames);
}
void KOStyledButton::setBackgroundColor(const QColor& color, int state) {
    m_backgrounds[state] = color;
    update();
}
QColor KOStyledButton::currentBackgroundColor() const {
    return pick(m_backgrounds);
}

void KOStyledButton::setTitleFont(const QFont& font) {
    setFont(font);
    updateGeometry();
}

void KOStyledButton::setSelected(bool selected) {
    m_selected = selected;
    update();
}

void KOStyledButton::setCornerRadius(double radius) {
    m_radius = radius;
    update();
}

void KOStyledButton::setBorder(double width, const QColor& color) {
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void KOStyledButton::setContentAlignLeft(bool left) {
    m_alignLeft = left;
    update();
}

void KOStyledButton::setImageRotation(double degrees) {
    m_rotation = degrees;
    update();
}

// Image and title stand side by side, so widths add up and the taller one sets the height; insets
// and border are not counted.
QSize KOStyledButton::sizeHint() const {
    const QPixmap img = currentImage();
    const QSize imgSize = img.isNull() ? QSize() : img.deviceIndependentSize().toSize();
    const int tw = QFontMetrics(font()).horizontalAdvance(currentTitle());
    const int h = qMax(imgSize.height(), QFontMetrics(font()).height());
    return {imgSize.width() + tw, h};
}

void KOStyledButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    QPainterPath shape;
    // A pen draws half its width on either side of the path. Pulling the path in by half keeps the
    // border inside the widget: a width of 2 moves it in by 1.
    shape.addRoundedRect(
        bounds.adjusted(m_borderWidth / 2, m_borderWidth / 2, -m_borderWidth / 2, -m_borderWidth / 2),
        m_radius, m_radius);
    const QColor bg = currentBackgroundColor();
    // A state without a background yields an invalid colour, and nothing is filled.
    if (bg.isValid() && bg.alpha() > 0)
        p.fillPath(shape, bg);
    if (m_borderWidth > 0 && m_borderColor.isValid()) {
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.drawPath(shape);
    }

    const QPixmap img = currentImage();
    const QSizeF imgSize = img.isNull() ? QSizeF() : img.deviceIndependentSize();
    const QString title = currentTitle();
    const QFontMetricsF fm(font());
    const double tw = title.isEmpty() ? 0 : fm.horizontalAdvance(title);
    const double contentW = imgSize.width() + tw;
    // In a width of 100, an image of 20 and a title of 40 make 60, so centred content starts at 20
    // and the title at 40.
    double x = m_alignLeft ? 0 : (bounds.width() - contentW) / 2;
    // Edge insets move content the way they shrink its box: by the left inset when aligned
    // left, by half the difference of the two when centred.
    auto shift = [this](const QMargins& m) {
        // A left inset of 10 with none on the right moves left-aligned content by 10 and centred
        // content by 5.
        return QPointF(m_alignLeft ? m.left() : (m.left() - m.right()) / 2.0, (m.top() - m.bottom()) / 2.0);
    };

    if (!img.isNull()) {
        QRectF ir(x, (bounds.height() - imgSize.height()) / 2, imgSize.width(), imgSize.height());
        ir.translate(shift(m_imageInsets));
        p.save();
        if (m_rotation != 0) {
            // Moving the origin to the image's centre makes it turn in place; the surrounding save
            // and restore keep the title upright.
            p.translate(ir.center());
            p.rotate(m_rotation);
            p.translate(-ir.center());
        }
        // The target is in logical units but the source in the pixmap's own pixels, so a 40-pixel
        // image at ratio 2 fills 20 units at full detail.
        p.drawPixmap(ir, img, QRectF(QPointF(0, 0), QSizeF(img.size())));
        p.restore();
    }
    if (!title.isEmpty()) {
        // Placed from the image's unshifted position, so image insets do not move the title. The
        // extra unit of width leaves room for rounding.
        QRectF tr(x + imgSize.width(), 0, tw + 1, bounds.height());
        tr.translate(shift(m_titleInsets));
        p.setFont(font());
        p.setPen(currentTitleColor());
        p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft, title);
    }
}

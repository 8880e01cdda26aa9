/*
 * Draws a button from per-state tables of titles, colours and images, and sends its presses
 * through KTTapGuard. Setters fill the tables and ask for a repaint, and for a new size hint too
 * where sizeHint() counts the value. Painting, the rect getters and the focus outline start from
 * currentState(), resolve values through lookupState() and share layoutContent(), so they agree on
 * where image and title sit. sizeHint() measures the normal state instead, so a press or a
 * selection does not change the size the button asks for.
 */
#include "KTButton.h"

#include "KTDrawing.h"
#include "KTFont.h"
#include "KTImage.h"
#include "KTTapGuard.h"

#include <QFontMetricsF>
#include <QMetaMethod>
#include <QPainter>
#include <algorithm>
#include <cmath>

KTButton::KTButton(QWidget* parent) : QAbstractButton(parent) {
    setFont(KTFont::regular(15));
    // The normal entry is what other states fall back to. Without it a button with no colour set
    // would get an invalid one.
    m_titleColors.insert(StateNormal, QColor(0x1F, 0x1F, 0x1F));
    setCursor(Qt::PointingHandCursor);
    // A tap on a button leaves the keyboard with the field being edited; Tab reaches it.
    setFocusPolicy(Qt::TabFocus);
    // An action is only sent when somebody listens for it, as a control sends only to its targets.
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (isSignalConnected(QMetaMethod::fromSignal(&KTButton::touchDown)))
            sendAction([this] { emit touchDown(); });
    });
    // clicked also comes from the keyboard and from click(), so touchUpInside is not tied to the
    // mouse.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (isSignalConnected(QMetaMethod::fromSignal(&KTButton::touchUpInside)))
            sendAction([this] { emit touchUpInside(); });
    });
}

KTButton::KTButton(const QString& title, QWidget* parent) : KTButton(parent) {
    setTitle(title);
}

// Just the normal title is mirrored into QAbstractButton's text, so text() does not follow the
// state. What is drawn comes from m_titles.
void KTButton::setTitle(const QString& title, State state) {
    m_titles.insert(int(state), title);
    if (state == StateNormal)
        setText(title);
    updateGeometry();
    update();
}

QString KTButton::title(State state) const {
    return valueFor(m_titles, state);
}

void KTButton::setTitleColor(const QColor& color, State state) {
    m_titleColors.insert(int(state), color);
    update();
}

QColor KTButton::titleColor(State state) const {
    return valueFor(m_titleColors, state);
}

void KTButton::setImageName(const QString& name, State state) {
    m_imageNames.insert(int(state), name);
    // A pixmap and a name replace each other within a state. imageFor() looks at m_images first,
    // so a pixmap left here would hide the new name.
    m_images.remove(int(state));
    updateGeometry();
    update();
}

// A null pixmap is stored as an entry like any other, so it blanks the image in that state instead
// of falling back to the normal one.
void KTButton::setImage(const QPixmap& image, State state) {
    m_images.insert(int(state), image);
    // Otherwise currentImageName() would still report a name that is no longer drawn.
    m_imageNames.remove(int(state));
    updateGeometry();
    update();
}

// A transparent colour still counts as the state's own value: it removes the fill in that state,
// where a missing entry would fall back to normal.
void KTButton::setBackgroundColor(const QColor& color, State state) {
    m_backgrounds.insert(int(state), color);
    update();
}

void KTButton::setTitleFont(const QFont& f) {
    setFont(f);
    updateGeometry();
    update();
}

void KTButton::setContentAlignment(ContentAlignment alignment) {
    m_alignment = alignment;
    update();
}

void KTButton::setImagePosition(ImagePosition position) {
    m_imagePosition = position;
    updateGeometry();
    update();
}

void KTButton::setSpacing(int spacing) {
    m_spacing = spacing;
    updateGeometry();
    update();
}

void KTButton::setContentInsets(const QMargins& insets) {
    m_contentInsets = insets;
    updateGeometry();
    update();
}

void KTButton::setImageInsets(const QMargins& insets) {
    m_imageInsets = insets;
    // No updateGeometry() here or in setTitleInsets(): these insets shift the parts inside
    // layoutContent() and do not count in sizeHint().
    update();
}

void KTButton::setTitleInsets(const QMargins& insets) {
    m_titleInsets = insets;
    update();
}

// An invalid size, which is the default, means the picture's own size divided by its device pixel
// ratio.
void KTButton::setImageSize(const QSize& size) {
    m_imageSize = size;
    updateGeometry();
    update();
}

void KTButton::setImageRotation(double degrees) {
    m_rotation = degrees;
    update();
}

void KTButton::setCornerRadius(double radius) {
    m_radius = radius;
    // The keyboard's focus ring follows the button's shape (KTKeyboard reads it).
    setProperty("kt_cornerRadius", radius);
    update();
}

void KTButton::setBorder(double width, const QColor& color) {
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void KTButton::setSelected(bool selected) {
    m_selected = selected;
    update();
}

// Disabled wins over pressed, and pressed over selected. Selected means either m_selected or
// QAbstractButton's own checked flag.
KTButton::State KTButton::currentState() const {
    if (!isEnabled())
        return StateDisabled;
    if (isDown())
        return StateHighlighted;
    if (m_selected || isChecked())
        return StateSelected;
    return StateNormal;
}

// Pressed and selected, with entries for normal and selected, gives StateSelected. A disabled
// selected button without a disabled entry goes to normal, not to selected. Normal is returned
// without asking has(), so callers read the table with value() and get a default one when normal
// is missing too.
KTButton::State KTButton::lookupState(State state, const std::function<bool(int)>& has) const {
    if (has(int(state)))
        return state;
    if (state == StateHighlighted && (m_selected || isChecked()) && has(int(StateSelected)))
        return StateSelected;
    return StateNormal;
}

// An entry in either table counts, so a state that has just a name is not passed over for the
// normal state's pixmap.
KTButton::State KTButton::imageState(State state) const {
    return lookupState(state, [this](int s) { return m_images.contains(s) || m_imageNames.contains(s); });
}

QPixmap KTButton::imageFor(State state) const {
    const int s = int(imageState(state));
    auto it = m_images.constFind(s);
    if (it != m_images.constEnd())
        return *it;
    const QString name = m_imageNames.value(s);
    return name.isEmpty() ? QPixmap() : KTImage::named(name, m_imageSize);
}

QColor KTButton::drawnTitleColor(State state) const {
    const State s = lookupState(state, [this](int k) { return m_titleColors.contains(k); });
    QColor c = m_titleColors.value(int(s));
    // Dims only a borrowed normal colour: an opaque title drops to an alpha of 0.5. A pressed,
    // selected button with a selected colour keeps it undimmed. titleColor() returns the stored
    // colour without this step.
    if (state == StateHighlighted && s == StateNormal)
        c.setAlphaF(c.alphaF() * 0.5f);
    return c;
}

QString KTButton::currentTitle() const {
    return title(currentState());
}

QColor KTButton::currentTitleColor() const {
    return drawnTitleColor(currentState());
}

QPixmap KTButton::currentImage() const {
    return imageFor(currentState());
}

QString KTButton::currentImageName() const {
    // Empty when the image in use was given as a pixmap, since setImage() removes the name.
    return m_imageNames.value(int(imageState(currentState())));
}

// Invalid when neither the state nor its fallback has a background, which paintEvent() and
// focusOutline() take as no fill.
QColor KTButton::currentBackgroundColor() const {
    return valueFor(m_backgrounds, currentState());
}

double KTButton::eventTimeInterval() const {
    return KTTapGuard::eventTimeInterval(this);
}

void KTButton::setEventTimeInterval(double seconds) {
    KTTapGuard::setEventTimeInterval(this, seconds);
}

bool KTButton::isIgnoreEvent() const {
    return KTTapGuard::isIgnoreEvent(this);
}

void KTButton::setIsIgnoreEvent(bool ignore) {
    KTTapGuard::setIsIgnoreEvent(this, ignore);
}

bool KTButton::sendAction(const std::function<void()>& send) {
    return KTTapGuard::sendAction(this, send);
}

// An empty text measures 0 by 0, not one line high, so it adds neither height nor spacing to the
// layout.
QSize KTButton::titleSizeFor(const QString& text) const {
    if (text.isEmpty())
        return {0, 0};
    // Rounded up: a width rounded down leaves the text a fraction of a point too long for its own
    // room, and it is drawn cut short with an ellipsis.
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(text))), QFontMetrics(font()).height()};
}

// Places image and title as one block within the content insets: both are measured, the spacing is
// added if both exist, the block is aligned, and the image and title insets are applied last as
// shifts. Either output pointer may be null.
void KTButton::layoutContent(QRect* imageOut, QRect* titleOut) const {
    const QPixmap pm = imageFor(currentState());
    // A size set with setImageSize() wins. Otherwise 48 pixels at a device pixel ratio of 2 are
    // laid out as 24.
    const QSize imageSize =
        pm.isNull()
            ? QSize(0, 0)
            : (m_imageSize.isValid() ? m_imageSize : (QSizeF(pm.size()) / pm.devicePixelRatio()).toSize());
    const QSize titleSize = titleSizeFor(title(currentState()));
    const QRect area = rect().marginsRemoved(m_contentInsets);
    const bool stacked = m_imagePosition == ImageTop || m_imagePosition == ImageBottom;
    const int gap = (!imageSize.isEmpty() && !titleSize.isEmpty()) ? m_spacing : 0;
    QSize total = stacked ? QSize(std::max(imageSize.width(), titleSize.width()),
                                  imageSize.height() + gap + titleSize.height())
                          : QSize(imageSize.width() + gap + titleSize.width(),
                                  std::max(imageSize.height(), titleSize.height()));
    // Left alignment keeps this start. For a block 60 wide in an area 100 wide starting at 0,
    // centring gives 20 and right alignment 40. The + 1 is there because QRect::right() is the
    // last column inside, 99 here.
    int x = area.left();
    if (m_alignment == ContentCenter)
        x = area.left() + (area.width() - total.width()) / 2;
    else if (m_alignment == ContentRight)
        x = area.right() + 1 - total.width();
    // Needed for the stacked case. Side by side, each part is centred on its own height instead.
    const int y = area.top() + (area.height() - total.height()) / 2;
    QRect img, ttl;
    if (!stacked) {
        const bool imageFirst = m_imagePosition == ImageLeft;
        const int firstW = imageFirst ? imageSize.width() : titleSize.width();
        const QPoint first(x, 0), second(x + firstW + gap, 0);
        img = QRect(QPoint(imageFirst ? first.x() : second.x(),
                           area.top() + (area.height() - imageSize.height()) / 2),
                    imageSize);
        ttl = QRect(QPoint(imageFirst ? second.x() : first.x(),
                           area.top() + (area.height() - titleSize.height()) / 2),
                    titleSize);
    } else {
        const bool imageFirst = m_imagePosition == ImageTop;
        // The middle of the block, on which both parts are centred, so the narrower one sits in
        // line with the wider.
        const int cx = x + total.width() / 2;
        const int firstH = imageFirst ? imageSize.height() : titleSize.height();
        img = QRect(QPoint(cx - imageSize.width() / 2, imageFirst ? y : y + firstH + gap), imageSize);
        ttl = QRect(QPoint(cx - titleSize.width() / 2, imageFirst ? y + firstH + gap : y), titleSize);
    }
    // Opposite sides work against each other: left 6 and right 2 move the image 4 to the right.
    // Its size stays as it was.
    img.translate(m_imageInsets.left() - m_imageInsets.right(), m_imageInsets.top() - m_imageInsets.bottom());
    ttl.translate(m_titleInsets.left() - m_titleInsets.right(), m_titleInsets.top() - m_titleInsets.bottom());
    // A title longer than the room left is cut at the button's edge.
    if (ttl.right() > area.right())
        ttl.setRight(area.right());
    if (imageOut)
        *imageOut = img;
    if (titleOut)
        *titleOut = ttl;
}

QRect KTButton::imageRect() const {
    QRect r;
    layoutContent(&r, nullptr);
    return r;
}

QRect KTButton::titleRect() const {
    QRect r;
    layoutContent(nullptr, &r);
    return r;
}

namespace {

// The part of image that is drawn (not transparent), in the image's own pixels.
QRect drawnPart(const QImage& image) {
    // The bounds start inverted, so the first pixel found sets all four, and right still at -1
    // means none was found. Pixels with an alpha of 64 or less count as empty.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 64) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Whether what image draws inside part is a disc: empty in the corners of its box, full at the
// middle of each side.
bool isDisc(const QImage& image, const QRect& part) {
    // Tiny boxes and those more than a tenth off square are turned down. The division is in whole
    // numbers, so a width of 24 allows a difference of 2.
    if (part.width() < 8 || std::abs(part.width() - part.height()) > part.width() / 10)
        return false;
    const auto alphaAt = [&](double fx, double fy) {
        return qAlpha(image.pixel(part.left() + int(fx * (part.width() - 1)),
                                  part.top() + int(fy * (part.height() - 1))));
    };
    // Taking the box as 1 wide, a circle filling it has a radius of 0.5. A corner sample lies
    // about 0.59 from the centre, so outside, and a side sample 0.47, so inside. The middle is not
    // looked at.
    for (const auto& [fx, fy] : {std::pair{0.08, 0.08}, {0.92, 0.08}, {0.08, 0.92}, {0.92, 0.92}})
        if (alphaAt(fx, fy) > 64)
            return false;
    for (const auto& [fx, fy] : {std::pair{0.5, 0.03}, {0.5, 0.97}, {0.03, 0.5}, {0.97, 0.5}})
        if (alphaAt(fx, fy) <= 64)
            return false;
    return true;
}

} // namespace

// Tries the filled or bordered body first, then a lone round glyph as a circle, then the box
// around title and glyph, and last the whole widget when nothing visible is found.
KTOutline KTButton::focusOutline() const {
    const State state = currentState();
    const QColor bg = valueFor(m_backgrounds, state);
    if ((bg.isValid() && bg.alpha() > 0) || m_borderWidth > 0)
        return KTOutline::rounded(QRectF(rect()), m_radius);
    QRect img, ttl;
    layoutContent(&img, &ttl);
    const QString t = title(state);
    QRectF drawn;
    if (!t.isEmpty() && !ttl.isEmpty()) {
        // The letters as drawn: left aligned and centred in their box, descenders included.
        const QFontMetricsF fm(font());
        // Shortened the same way as in paintEvent(), so the outline fits the letters shown and not
        // the full title.
        const QString shown = QFontMetrics(font()).elidedText(t, Qt::ElideRight, ttl.width());
        const double w = std::min(double(ttl.width()), fm.horizontalAdvance(shown));
        const double h = std::min(double(ttl.height()), fm.height());
        drawn = QRectF(ttl.left(), ttl.top() + (ttl.height() - h) / 2, w, h);
    }
    const QPixmap pm = imageFor(state);
    if (!pm.isNull() && !img.isEmpty()) {
        const QImage image = pm.toImage();
        const QRect part = drawnPart(image);
        if (!part.isEmpty()) {
            // Scales from image pixels to button coordinates: a 48 pixel image drawn 24 wide gives
            // 0.5, so a part starting at pixel 10 begins 5 right of the image's left edge.
            const double sx = double(img.width()) / image.width(), sy = double(img.height()) / image.height();
            const QRectF glyph(img.left() + part.left() * sx, img.top() + part.top() * sy,
                               (part.width()) * sx, (part.height()) * sy);
            // A round glyph alone (a sign-in service's mark) is ringed as the circle it is.
            if (drawn.isEmpty() && m_rotation == 0 && isDisc(image, part)) {
                // The longer side is the diameter: a glyph of 20 by 19 gets a circle 20 across
                // about the same centre.
                const double d = std::max(glyph.width(), glyph.height());
                const QRectF circle(glyph.center() - QPointF(d / 2, d / 2), QSizeF(d, d));
                return KTOutline::rounded(circle, d / 2, false);
            }
            // Without a title, drawn is still null, and uniting with a null rectangle gives the
            // glyph alone.
            drawn |= glyph;
        }
    }
    if (drawn.isEmpty())
        return KTOutline::rounded(QRectF(rect()), m_radius);
    return KTOutline::rounded(drawn, 0, false);
}

// Must measure as layoutContent() does, or the contents would not fit the size asked for. An image
// 20 wide, a spacing of 6 and a title of 40.2, rounded up to 41, ask for 67 plus the insets.
QSize KTButton::sizeHint() const {
    const QPixmap pm = imageFor(StateNormal);
    const QSize imageSize =
        pm.isNull()
            ? QSize(0, 0)
            : (m_imageSize.isValid() ? m_imageSize : (QSizeF(pm.size()) / pm.devicePixelRatio()).toSize());
    const QSize titleSize = titleSizeFor(title(StateNormal));
    const int gap = (!imageSize.isEmpty() && !titleSize.isEmpty()) ? m_spacing : 0;
    const bool stacked = m_imagePosition == ImageTop || m_imagePosition == ImageBottom;
    QSize s = stacked ? QSize(std::max(imageSize.width(), titleSize.width()),
                              imageSize.height() + gap + titleSize.height())
                      : QSize(imageSize.width() + gap + titleSize.width(),
                              std::max(imageSize.height(), titleSize.height()));
    return s.grownBy(m_contentInsets);
}

void KTButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const State state = currentState();
    const QColor bg = valueFor(m_backgrounds, state);
    if (bg.isValid() && bg.alpha() > 0)
        KTDrawing::fillRounded(p, rect(), m_radius, bg);
    if (m_borderWidth > 0)
        KTDrawing::strokeRounded(p, rect(), m_radius, m_borderWidth, m_borderColor);
    QRect img, ttl;
    layoutContent(&img, &ttl);
    const QPixmap pm = imageFor(state);
    if (!pm.isNull() && !img.isEmpty()) {
        // Saved and restored so that the turn stays with the image and the title below is drawn
        // upright.
        p.save();
        if (m_rotation != 0) {
            const QPointF c = QRectF(img).center();
            // Points pass through these three calls from last to first: the centre moves to the
            // origin, the turn happens there, and the centre moves back. A bare rotate() would
            // swing the image about the button's corner.
            p.translate(c);
            p.rotate(m_rotation);
            p.translate(-c);
        }
        p.drawPixmap(img, pm);
        p.restore();
    }
    const QString t = title(state);
    if (!t.isEmpty()) {
        p.setFont(font());
        p.setPen(drawnTitleColor(state));
        // layoutContent() has already aligned this box, so the text simply starts at its left.
        // Eliding matters once the box has been cut at the button's edge.
        p.drawText(ttl, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font()).elidedText(t, Qt::ElideRight, ttl.width()));
    }
}

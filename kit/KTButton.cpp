#include "KTButton.h"

#include "KTDrawing.h"
#include "KTFont.h"
#include "KTImage.h"

#include <QPainter>

KTButton::KTButton(QWidget* parent) : QAbstractButton(parent) {
    setFont(KTFont::regular(15));
    m_titleColors.insert(StateNormal, QColor(0x1F, 0x1F, 0x1F));
    setCursor(Qt::PointingHandCursor);
}

KTButton::KTButton(const QString& title, QWidget* parent) : KTButton(parent) {
    setTitle(title);
}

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
    m_images.remove(int(state));
    updateGeometry();
    update();
}

void KTButton::setImage(const QPixmap& image, State state) {
    m_images.insert(int(state), image);
    m_imageNames.remove(int(state));
    updateGeometry();
    update();
}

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
    update();
}

void KTButton::setTitleInsets(const QMargins& insets) {
    m_titleInsets = insets;
    update();
}

void KTButton::setImageSize(const QSize& size) {
    m_imageSize = size;
    updateGeometry();
    update();
}

void KTButton::setCornerRadius(double radius) {
    m_radius = radius;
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

KTButton::State KTButton::currentState() const {
    if (!isEnabled())
        return StateDisabled;
    if (isDown())
        return StateHighlighted;
    if (m_selected || isChecked())
        return StateSelected;
    return StateNormal;
}

QPixmap KTButton::imageFor(State state) const {
    auto it = m_images.constFind(int(state));
    if (it != m_images.constEnd())
        return *it;
    QString name = m_imageNames.value(int(state));
    if (name.isEmpty() && !m_images.contains(int(state)))
        name = m_imageNames.value(int(StateNormal));
    if (name.isEmpty())
        return m_images.value(int(StateNormal));
    return KTImage::named(name, m_imageSize);
}

void KTButton::layoutContent(QRect* imageOut, QRect* titleOut) const {
    const QPixmap pm = imageFor(currentState());
    const QSize imageSize =
        pm.isNull()
            ? QSize(0, 0)
            : (m_imageSize.isValid() ? m_imageSize : (QSizeF(pm.size()) / pm.devicePixelRatio()).toSize());
    const QString t = title(currentState());
    const QFontMetrics fm(font());
    const QSize titleSize = t.isEmpty() ? QSize(0, 0) : QSize(fm.horizontalAdvance(t), fm.height());
    const QRect area = rect().marginsRemoved(m_contentInsets);
    const bool stacked = m_imagePosition == ImageTop || m_imagePosition == ImageBottom;
    const int gap = (!imageSize.isEmpty() && !titleSize.isEmpty()) ? m_spacing : 0;
    QSize total = stacked ? QSize(std::max(imageSize.width(), titleSize.width()),
                                  imageSize.height() + gap + titleSize.height())
                          : QSize(imageSize.width() + gap + titleSize.width(),
                                  std::max(imageSize.height(), titleSize.height()));
    int x = area.left();
    if (m_alignment == ContentCenter)
        x = area.left() + (area.width() - total.width()) / 2;
    else if (m_alignment == ContentRight)
        x = area.right() + 1 - total.width();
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
        const int cx = x + total.width() / 2;
        const int firstH = imageFirst ? imageSize.height() : titleSize.height();
        img = QRect(QPoint(cx - imageSize.width() / 2, imageFirst ? y : y + firstH + gap), imageSize);
        ttl = QRect(QPoint(cx - titleSize.width() / 2, imageFirst ? y + firstH + gap : y), titleSize);
    }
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

QSize KTButton::sizeHint() const {
    const QPixmap pm = imageFor(StateNormal);
    const QSize imageSize =
        pm.isNull()
            ? QSize(0, 0)
            : (m_imageSize.isValid() ? m_imageSize : (QSizeF(pm.size()) / pm.devicePixelRatio()).toSize());
    const QString t = title(StateNormal);
    const QFontMetrics fm(font());
    const QSize titleSize = t.isEmpty() ? QSize(0, 0) : QSize(fm.horizontalAdvance(t), fm.height());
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
    if (!pm.isNull() && !img.isEmpty())
        p.drawPixmap(img, pm);
    const QString t = title(state);
    if (!t.isEmpty()) {
        p.setFont(font());
        QColor c = titleColor(state);
        if (state == StateHighlighted && !m_titleColors.contains(StateHighlighted))
            c.setAlphaF(c.alphaF() * 0.5f);
        p.setPen(c);
        p.drawText(ttl, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font()).elidedText(t, Qt::ElideRight, ttl.width()));
    }
}

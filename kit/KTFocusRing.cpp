#include "KTFocusRing.h"

#include "KTBoxView.h"
#include "KTFocusParts.h"
#include "KTKeyboard.h"
#include "KTLabel.h"
#include "KTNativePane.h"
#include "KTWindow.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const char* const kRoundRing = "kt_roundRing";

// A rectangle rounded with a radius of its own at each corner (top left, top right, bottom right,
// bottom left), each kept within half the shorter side.
QPainterPath roundedPath(const QRectF& r, const std::array<double, 4>& radii) {
    const double most = std::max(0.0, std::min(r.width(), r.height()) / 2);
    const auto at = [&](int i) { return std::clamp(radii[std::size_t(i)], 0.0, most); };
    QPainterPath path;
    path.moveTo(r.left() + at(0), r.top());
    path.lineTo(r.right() - at(1), r.top());
    path.arcTo(QRectF(r.right() - 2 * at(1), r.top(), 2 * at(1), 2 * at(1)), 90, -90);
    path.lineTo(r.right(), r.bottom() - at(2));
    path.arcTo(QRectF(r.right() - 2 * at(2), r.bottom() - 2 * at(2), 2 * at(2), 2 * at(2)), 0, -90);
    path.lineTo(r.left() + at(3), r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * at(3), 2 * at(3), 2 * at(3)), 270, -90);
    path.lineTo(r.left(), r.top() + at(0));
    path.arcTo(QRectF(r.left(), r.top(), 2 * at(0), 2 * at(0)), 180, -90);
    path.closeSubpath();
    return path;
}

std::array<double, 4> insetRadii(const std::array<double, 4>& radii, double by) {
    return {std::max(0.0, radii[0] - by), std::max(0.0, radii[1] - by), std::max(0.0, radii[2] - by),
            std::max(0.0, radii[3] - by)};
}

// The box of what image draws (more opaque than least), or an empty one.
QRect inkBox(const QImage& image, int least = 128) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > least) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage drawnBy(QWidget* w, QWidget::RenderFlags flags) {
    QImage ink(w->size(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    w->render(&ink, QPoint(), QRegion(), flags);
    return ink;
}

// The shape a control draws, read from its pixels: the body it fills by itself (a card inset in
// its row, a round plate, a capsule, a button its style sheet rounds, a light tint of a colour
// behind a title) with the rounding of each corner; else, for a button or a row, the box of the
// glyphs and letters it and its parts draw. Empty where neither is found.
KTOutline drawnOutline(QWidget* w) {
    if (w->width() <= 0 || w->height() <= 0 || w->width() * w->height() > 1200 * 1200)
        return {};
    // A line of text that takes a press (a number to call) is ringed round its letters too.
    const bool pressable = qobject_cast<QAbstractButton*>(w) || w->inherits("KTTableViewCell") ||
                           w->inherits("KTCollectionViewCell") || qobject_cast<QLabel*>(w) ||
                           w->inherits("KTLabel");
    const QImage ink = drawnBy(w, QWidget::RenderFlags());
    // A body shows however light its fill is (a tint of a tenth of a colour): what is drawn at all
    // counts, not only what covers the page beneath.
    constexpr int kSeen = 8;
    const auto opaque = [&ink](int x, int y) { return qAlpha(ink.pixel(x, y)) > kSeen; };
    const QRect box = inkBox(ink, kSeen);
    // A body fills most of its control and is filled across its middle both ways; letters and
    // glyphs leave gaps.
    bool body = box.width() * 2 >= w->width() && box.height() * 2 >= w->height();
    if (body) {
        int across = 0, down = 0;
        for (int x = box.left(); x <= box.right(); ++x)
            across += opaque(x, box.center().y());
        for (int y = box.top(); y <= box.bottom(); ++y)
            down += opaque(box.center().x(), y);
        body = across >= box.width() * 0.85 && down >= box.height() * 0.85;
    }
    if (!body) {
        if (!pressable)
            return {};
        const QRect all = inkBox(drawnBy(w, QWidget::DrawChildren));
        return all.isEmpty() ? KTOutline() : KTOutline::rounded(QRectF(all), 0, false);
    }
    // Each corner's rounding from how far along its diagonal the body begins: a quarter circle of
    // radius r leaves r (1 - 1/sqrt 2) of it empty.
    const auto rounding = [&](int x0, int y0, int dx, int dy) {
        const int most = std::min(box.width(), box.height()) / 2;
        int k = 0;
        while (k < most && !opaque(x0 + k * dx, y0 + k * dy))
            ++k;
        return k == 0 ? 0.0 : std::min(double(most), (k + 0.5) / (1 - M_SQRT1_2));
    };
    KTOutline outline;
    outline.rect = QRectF(box.left(), box.top(), box.width(), box.height());
    outline.topLeft = rounding(box.left(), box.top(), 1, 1);
    outline.topRight = rounding(box.right(), box.top(), -1, 1);
    outline.bottomRight = rounding(box.right(), box.bottom(), -1, -1);
    outline.bottomLeft = rounding(box.left(), box.bottom(), 1, -1);
    return outline;
}

// The later siblings of control and of each of its parents that lie over its inside, bottom to top:
// what the window draws over it after it (a toast, a spinner, a dialog's dimming, a bar laid over
// its list). What floats over the pages (the cooking ball) is left out: the ring stays on top of it,
// so that the whole of it shows where the focus is. A neighbour that only touches the control's
// edge is none.
QList<QWidget*> coversOf(const QWidget* control, const QWidget* ring) {
    QList<QWidget*> covers;
    const auto* window = qobject_cast<const KTWindow*>(control->window());
    QRect inside = KTFocusRing::visibleRect(control);
    const int band = KTFocusRing::kBand;
    inside = inside.width() > 2 * band && inside.height() > 2 * band
                 ? inside.adjusted(band, band, -band, -band)
                 : QRect(inside.center(), QSize(1, 1));
    const QWidget* child = control;
    for (const QWidget* parent = child->parentWidget(); parent && !child->isWindow();
         child = parent, parent = parent->parentWidget()) {
        const QObjectList& kids = parent->children();
        for (qsizetype i = kids.indexOf(const_cast<QWidget*>(child)) + 1; i > 0 && i < kids.size(); ++i) {
            auto* w = qobject_cast<QWidget*>(kids[i]);
            if (!w || w == ring || w->isWindow() || !w->isVisible() ||
                (window && parent == window && window->isFloatingOverlay(w)))
                continue;
            if (KTFocusRing::visibleRect(w).intersects(inside))
                covers.append(w);
        }
    }
    return covers;
}

// The rounding of a widget's own shape: a box's or a button's corners, else none known.
double cornerRadiusOf(const QWidget* w) {
    if (w->property(kRoundRing).toBool())
        return std::min(w->width(), w->height()) / 2.0;
    if (auto* box = qobject_cast<const KTBoxView*>(w))
        return box->cornerRadius();
    return w->property("kt_cornerRadius").toDouble();
}

} // namespace

KTFocusRing::KTFocusRing(KTKeyboard* keyboard, QWidget* window) : QWidget(window), m_keyboard(keyboard) {
    setObjectName(QStringLiteral("kt_focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void KTFocusRing::setColor(const QColor& color) {
    m_color = color;
    update();
}

void KTFocusRing::setRound(QWidget* control) {
    if (control)
        control->setProperty(kRoundRing, true);
}

QRect KTFocusRing::visibleRect(const QWidget* w) {
    QWidget* window = w->window();
    QRect visible = w->rect();
    for (const QWidget* child = w; child != window && child->parentWidget(); child = child->parentWidget())
        visible = visible.translated(child->pos()) & child->parentWidget()->rect();
    return visible;
}

std::pair<QRect, std::array<double, 4>> KTFocusRing::placeOf(QWidget* focus) const {
    QWidget* window = parentWidget();
    const QRect shown = visibleRect(focus);
    const QPoint origin = focus->mapTo(window, QPoint(0, 0));
    KTOutline outline;
    KTFocusParts* parts = KTFocusParts::of(focus);
    if (parts)
        outline = parts->focusPartOutline(std::max(0, parts->focusPart()));
    else if (focus->property(kRoundRing).toBool())
        outline = KTOutline::rounded(QRectF(focus->rect()), std::min(focus->width(), focus->height()) / 2.0);
    else if (const KTFocusShape* shape = KTFocusShape::of(focus))
        outline = shape->focusOutline();
    else if (!qobject_cast<QAbstractScrollArea*>(focus) && !qobject_cast<KTNativePane*>(focus)) {
        // Read again when the control is another, or has moved or changed its size (a ball that
        // docks at a side takes another shape there).
        if (m_drawn.widget != focus || m_drawn.place != QRect(origin, focus->size())) {
            m_drawn.widget = focus;
            m_drawn.place = QRect(origin, focus->size());
            m_drawn.outline = drawnOutline(focus);
        }
        outline = m_drawn.outline;
    }
    if (outline.isEmpty())
        outline = KTOutline::rounded(QRectF(focus->rect()), cornerRadiusOf(focus));
    std::array<double, 4> radii{outline.topLeft, outline.topRight, outline.bottomRight, outline.bottomLeft};
    const QRect at = outline.rect.translated(origin).toAlignedRect();
    if (!outline.filled) {
        // A bare glyph or text: the ring goes around it with a small even margin, inside what
        // shows of the control's parent (never cut by the window's edge or a card's) and clear of
        // the text beside it.
        const int margin = kBand + (parts ? 1 : kGap);
        QRect r = at.adjusted(-margin, -margin, margin, margin);
        QWidget* parent = focus->parentWidget();
        r &= parent && parent != window ? visibleRect(parent) : window->rect();
        const int clear = kClear + 1;
        for (const QRect& text : textNear(focus, r.adjusted(-clear, -clear, clear, clear))) {
            if (text.intersects(at))
                continue;
            if (text.right() < at.left())
                r.setLeft(std::max(r.left(), text.right() + clear));
            else if (text.left() > at.right())
                r.setRight(std::min(r.right(), text.left() - clear));
            else if (text.bottom() < at.top())
                r.setTop(std::max(r.top(), text.bottom() + clear));
            else if (text.top() > at.bottom())
                r.setBottom(std::min(r.bottom(), text.top() - clear));
        }
        const int band = kBand;
        if (r.adjusted(band, band, -band, -band).contains(at)) {
            for (double& radius : radii)
                radius = std::max(kRadius, radius + margin);
            return {r, radii};
        }
        // No room around it: along the inside of the control where that leaves its text clear,
        // else as near around it as the text beside it allows.
        if (!parts && shown.adjusted(band, band, -band, -band).contains(at)) {
            radii.fill(std::max(kRadius, cornerRadiusOf(focus)));
            return {shown, radii};
        }
        for (double& radius : radii)
            radius = std::max(kRadius, radius + margin);
        return {r, radii};
    }
    // A body: the ring runs along the inside of what shows of it, rounded as it is, and as a
    // rounded box it fills a corner of (a dialog's bottom buttons), so that no part of it stands
    // out of the box's curve. Text of another that reaches over its edge (a heading's tail) keeps
    // the ring's side off it.
    QRect r = outline.filled ? (at & shown) : shown;
    // Its own text that reaches the edge (a second line at its foot) stays inside the ring, which
    // goes out past the edge there where its parent leaves room.
    QRect own;
    for (QWidget* w : focus->findChildren<QWidget*>())
        if (w->isVisible())
            own |= textRectOf(w);
    if (!own.isEmpty()) {
        const int margin = kBand + 1;
        QWidget* parent = focus->parentWidget();
        r |= own.adjusted(-margin, -margin, margin, margin) &
             (parent && parent != window ? visibleRect(parent) : window->rect());
    }
    const int clear = kClear + 1;
    for (const QRect& text : textNear(focus, r.adjusted(-clear, -clear, clear, clear))) {
        const QRect inner = r.adjusted(kBand, kBand, -kBand, -kBand);
        if (inner.contains(text))
            continue;
        if (text.bottom() < r.center().y() && text.top() <= r.top() + kBand + kClear)
            r.setTop(std::max(r.top(), text.bottom() + clear));
        else if (text.top() > r.center().y() && text.bottom() >= r.bottom() - kBand - kClear)
            r.setBottom(std::min(r.bottom(), text.top() - clear));
    }
    for (double& radius : radii)
        radius = std::max(kRadius, radius);
    for (QWidget* p = focus->parentWidget(); p && p != window; p = p->parentWidget()) {
        const double rounding = cornerRadiusOf(p);
        const QRect box(p->mapTo(window, QPoint(0, 0)), p->size());
        const bool atLeft = r.left() <= box.left(), atRight = r.right() >= box.right();
        const bool atTop = r.top() <= box.top(), atBottom = r.bottom() >= box.bottom();
        const bool corners[4] = {atTop && atLeft, atTop && atRight, atBottom && atRight, atBottom && atLeft};
        for (int i = 0; i < 4; ++i)
            if (corners[i])
                radii[std::size_t(i)] = std::max(radii[std::size_t(i)], rounding);
    }
    return {r, radii};
}

QRect KTFocusRing::textRectOf(QWidget* w) const {
    QRect text;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return {};
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        text = label->fontMetrics().boundingRect(label->contentsRect(), flags, label->text());
    } else if (const KTFocusShape* shape = KTFocusShape::of(w)) {
        const KTOutline outline = shape->focusOutline();
        if (outline.filled)
            return {};
        text = outline.rect.toAlignedRect();
    } else if (auto* line = qobject_cast<KTLabel*>(w)) {
        // An empty line (room kept under the number to call) draws no letters.
        if (line->text().isEmpty())
            return {};
        text = w->rect();
    } else if (KTFocusParts::of(w)) {
        text = w->rect();
    } else {
        return {};
    }
    return text.translated(w->mapTo(parentWidget(), QPoint(0, 0))) & visibleRect(w);
}

QList<QRect> KTFocusRing::textNear(const QWidget* focus, const QRect& around) const {
    QList<QRect> out;
    QWidget* window = parentWidget();
    // A control on an overlay that floats over the pages has no neighbours on them: their letters
    // lie under it, wherever it was left, not beside it. Only its own layer's letters count.
    const QWidget* layer = focus;
    while (layer->parentWidget() && layer->parentWidget() != window)
        layer = layer->parentWidget();
    auto* kt = qobject_cast<KTWindow*>(window);
    const bool floating = kt && kt->isFloatingOverlay(layer);
    for (QWidget* w : m_keyboard->scope()->findChildren<QWidget*>()) {
        if (w == this || w == focus || !w->isVisible() || w->isAncestorOf(focus) || focus->isAncestorOf(w))
            continue;
        if (floating && !layer->isAncestorOf(w))
            continue;
        if (!QRect(w->mapTo(window, QPoint(0, 0)), w->size()).intersects(around))
            continue;
        // Only text that shows: not scrolled out of its list, nor lying under the control itself
        // or under the bar that holds it (a list's last rows behind the bar with the button at
        // its foot), wherever the text's middle or its corners lie.
        QRect text = textRectOf(w) & visibleRect(w);
        if (text.isEmpty() || !text.intersects(around))
            continue;
        QRegion seen(text);
        for (const QPoint& p :
             {text.center(), text.topLeft(), text.topRight(), text.bottomLeft(), text.bottomRight()}) {
            const QWidget* cover = window->childAt(p);
            if (!cover || cover == w || w->isAncestorOf(cover) || cover->isAncestorOf(w))
                continue;
            // What lies over the text there, as a whole: the topmost of its parents that does
            // not hold the text too.
            while (cover->parentWidget() && cover->parentWidget() != window &&
                   !cover->parentWidget()->isAncestorOf(w))
                cover = cover->parentWidget();
            if (cover == focus || cover->isAncestorOf(focus))
                seen -= QRegion(visibleRect(cover));
        }
        text = seen.boundingRect();
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

void KTFocusRing::reshape() {
    // The inner edge follows the ring's rounding, so that a strongly rounded ring keeps its
    // corners, and the outer edge too, so that a round ring leaves the corners outside it alone.
    const QRectF r(rect());
    const QPainterPath inner =
        roundedPath(r.adjusted(kBand, kBand, -kBand, -kBand), insetRadii(m_radii, kBand));
    // Half a pixel more outside, for the edge's smoothing.
    const QPainterPath grown = roundedPath(r.adjusted(-0.5, -0.5, 0.5, 0.5), m_radii);
    setMask(QRegion(grown.toFillPolygon().toPolygon()) - QRegion(inner.toFillPolygon().toPolygon()) -
            m_keepClear);
}

void KTFocusRing::resizeEvent(QResizeEvent*) {
    reshape();
}

void KTFocusRing::paintEvent(QPaintEvent*) {
    // Drawn apart first, so that what covers the control can take its part of the ring away.
    QImage ring(size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    ring.setDevicePixelRatio(devicePixelRatio());
    ring.fill(Qt::transparent);
    {
        QPainter p(&ring);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        const double inset = kWidth / 2;
        p.setPen(QPen(m_color, kWidth));
        p.drawPath(
            roundedPath(QRectF(rect()).adjusted(inset, inset, -inset, -inset), insetRadii(m_radii, inset)));
        // A light line just inside it: on a control filled with the ring's own colour (the orange
        // buttons) only this line shows it.
        const double inner = kWidth + kInnerWidth / 2;
        p.setPen(QPen(QColor(255, 255, 255, 230), kInnerWidth));
        p.drawPath(
            roundedPath(QRectF(rect()).adjusted(inner, inner, -inner, -inner), insetRadii(m_radii, inner)));
    }
    // What lies over the control (a toast, a spinner, a dialog's dimming) lies over the ring too:
    // wherever it draws anything, however faintly (a translucent toast, a spinner fading out), the
    // ring is not drawn, and the window's own painting of it shows there. Read at each paint, as
    // what covers the control repaints (a spinner turning, a toast fading) the band under it
    // repaints with it. Drawn apart: a widget drawn into a painter moved to the ring's place would
    // be clipped where the window's painting stands.
    const QList<QWidget*> covers = m_target ? coversOf(m_target, this) : QList<QWidget*>();
    if (!covers.isEmpty()) {
        QWidget* window = parentWidget();
        QImage over(ring.size(), QImage::Format_ARGB32_Premultiplied);
        over.setDevicePixelRatio(devicePixelRatio());
        over.fill(Qt::transparent);
        const QRegion band = mask() & rect();
        QList<QWidget*> drawn;
        for (QWidget* cover : covers) {
            // One fading (an effect over it) is drawn by its parts: through the effect it would
            // draw nothing here, however much of it still shows.
            if (cover->graphicsEffect()) {
                for (QObject* o : cover->children())
                    if (auto* part = qobject_cast<QWidget*>(o);
                        part && part->isVisible() && !part->isWindow())
                        drawn.append(part);
            } else {
                drawn.append(cover);
            }
        }
        for (QWidget* cover : std::as_const(drawn)) {
            const QPoint at = cover->mapTo(window, QPoint(0, 0));
            const QPoint origin = at - pos();
            // Only what its parents leave of it shows.
            const QRegion source = band.translated(-origin) & visibleRect(cover).translated(-at);
            if (!source.isEmpty())
                cover->render(&over, origin + source.boundingRect().topLeft(), source, QWidget::DrawChildren);
        }
        for (int y = 0; y < ring.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(ring.scanLine(y));
            const auto* covered = reinterpret_cast<const QRgb*>(over.constScanLine(y));
            for (int x = 0; x < ring.width(); ++x)
                if (qAlpha(covered[x]) > 0)
                    line[x] = 0;
        }
    }
    QPainter(this).drawImage(QPoint(0, 0), ring);
}

void KTFocusRing::ringAround(QWidget* focus) {
    auto [place, radii] = placeOf(focus);
    // Never over a bar laid over the list the control is in.
    for (QWidget* p = focus->parentWidget(); p && p != parentWidget(); p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p);
            area && area->viewport()->isAncestorOf(focus)) {
            const QRect clear = m_keyboard->clearPartOf(area, place.left(), place.right());
            if (!clear.isEmpty()) {
                place.setTop(std::max(place.top(), clear.top()));
                place.setBottom(std::min(place.bottom(), clear.bottom()));
            }
        }
    // Letters of the control right beside the part the ring marks, with the clear stretch the
    // ring keeps from any letter.
    QRegion keepClear;
    if (KTFocusParts* parts = KTFocusParts::of(focus); parts && parts->focusPart() >= 0) {
        const QPoint origin = focus->mapTo(parentWidget(), QPoint(0, 0)) - place.topLeft();
        for (const QRect& letter : parts->focusPartNeighbourInk(parts->focusPart()))
            keepClear += letter.translated(origin).adjusted(-kClear, -kClear, kClear, kClear);
    }
    const bool reshaped = (m_radii != radii || m_keepClear != keepClear) && size() == place.size();
    m_radii = radii;
    m_keepClear = keepClear;
    m_target = focus;
    setGeometry(place);
    if (reshaped)
        reshape();
    update();
    raise();
    show();
}

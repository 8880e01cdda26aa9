/*
 * Gives ordinary widgets rounded clipping, borders, shadows, taps, drawn transforms, tags and an
 * empty-state view without subclassing them. KOView keeps no state of its own: values live on the
 * widget as dynamic properties, and behaviour comes from event filters and child overlays that the
 * widget owns. The corner radius property ties the mask filter and the border overlay together,
 * since both read it when they act. Scale, transform and clip share one KTViewEffect per view, and
 * the empty-state helpers find their view again through its tag.
 */
#include "widgets/KOView.h"

#include <QChildEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

#include "KTAnimator.h"
#include "KTBoxView.h"
#include "KTDrawing.h"
#include "KTView.h"
#include "KTViewController.h"
#include "KTViewEffect.h"
#include "KTWindow.h"
#include "widgets/KOBlankView.h"
#include "widgets/KOLayerShadowView.h"
#include "widgets/KOWindowCate.h"

namespace {

const char* kTagProperty = "ko_tag";
const char* kRadiusProperty = "ko_cornerRadius";
// Names of the helpers a view gets once; found again by name (they carry no meta-object of their
// own to be found by type).
const char* kCornerMaskName = "ko_cornerMask";
const char* kBorderName = "ko_border";

// Keeps a rounded mask in step with the view's size: the view's children are cut at its corners.
class KOCornerMaskFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            apply(static_cast<QWidget*>(watched));
        return false;
    }
    static void apply(QWidget* w) {
        const double r = w->property(kRadiusProperty).toDouble();
        // Radius 0 takes the clip away while the filter stays installed. A view that has no size
        // yet gets its mask at its next Resize.
        if (r <= 0 || w->size().isEmpty()) {
            w->clearMask();
            return;
        }
        QPainterPath path;
        path.addRoundedRect(QRectF(w->rect()), r, r);
        // A widget mask works in whole pixels, so the curve is flattened into an integer polygon.
        w->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

// The border a layer draws over its content: a rounded outline on top of the view's children
// (raised again whenever a child joins), following the view's size and corner radius.
class KOBorderOverlay : public QWidget {
public:
    // The overlay is a child of the host and goes with it. It covers the host's whole area on top,
    // so without the mouse attribute it would take the clicks meant for the children below.
    explicit KOBorderOverlay(QWidget* host) : QWidget(host) {
        setObjectName(QLatin1String(kBorderName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(host->rect());
        host->installEventFilter(this);
        show();
    }
    void setBorder(double width, const QColor& color) {
        m_width = qMax(0.0, width);
        m_color = color;
        update();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent()) {
            if (event->type() == QEvent::Resize)
                setGeometry(static_cast<QWidget*>(watched)->rect());
            else if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child() != this)
                raise();
        }
        return false;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_width <= 0 || !m_color.isValid())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The radius is read from the host at each paint, so a new radius needs no more than an
        // update() of the overlay.
        KTDrawing::strokeRounded(p, rect(), parentWidget()->property(kRadiusProperty).toDouble(), m_width,
                                 m_color);
    }

private:
    double m_width = 0;
    QColor m_color;
};

// Turns a left press followed by a release inside the view into one call of the action. The events
// are passed on, so the view still handles them itself. In a double click the second press arrives
// as MouseButtonDblClick, which does not set m_pressed, so the action runs once.
class KOTapFilter : public QObject {
public:
    KOTapFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
            // Cleared before the position is tested, so a release outside the view ends the tap as
            // well.
            m_pressed = false;
            if (w->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()) && m_action)
                m_action();
        }
        return false;
    }

private:
    std::function<void()> m_action;
    bool m_pressed = false;
};

} // namespace

double KOView::centerX(const QWidget* view) {
    return view->x() + view->width() / 2.0;
}
// Widget positions are whole pixels, so the centre can land half a pixel off: x = 50 with a width
// of 25 gives qRound(37.5) = 38, and centerX() then reads 50.5. setCenterY() rounds the same way.
void KOView::setCenterX(QWidget* view, double x) {
    view->move(qRound(x - view->width() / 2.0), view->y());
}
double KOView::centerY(const QWidget* view) {
    return view->y() + view->height() / 2.0;
}
void KOView::setCenterY(QWidget* view, double y) {
    view->move(view->x(), qRound(y - view->height() / 2.0));
}

void KOView::setCornerRadius(QWidget* view, double radius) {
    // Stored first, because apply() below and the border's painting read the radius back from this
    // property.
    view->setProperty(kRadiusProperty, radius);
    // A box draws its own rounded background; its children are cut at the curve like any view's.
    if (auto* box = qobject_cast<KTBoxView*>(view))
        box->setCornerRadius(radius);
    // The lookup by name keeps one filter per view however often the radius is set; a second one
    // would only repeat the work at each resize.
    if (!view->findChild<QObject*>(QLatin1String(kCornerMaskName), Qt::FindDirectChildrenOnly)) {
        auto* filter = new KOCornerMaskFilter(view);
        filter->setObjectName(QLatin1String(kCornerMaskName));
        view->installEventFilter(filter);
    }
    KOCornerMaskFilter::apply(view);
    if (QWidget* border = view->findChild<QWidget*>(QLatin1String(kBorderName), Qt::FindDirectChildrenOnly))
        border->update(); // drawn along the new curve
}

void KOView::setCornerRadius(QWidget* view, double radius, double borderWidth, const QColor& borderColor) {
    // Drawn over the children on every kind of view, boxes too (a box's own border lies under them).
    auto* border = static_cast<KOBorderOverlay*>(
        view->findChild<QWidget*>(QLatin1String(kBorderName), Qt::FindDirectChildrenOnly));
    if (!border)
        border = new KOBorderOverlay(view);
    border->setBorder(borderWidth, borderColor);
    border->raise();
    // Called last, so that a border made just now is found by name and repainted along the new
    // radius.
    setCornerRadius(view, radius);
}

double KOView::cornerRadius(const QWidget* view) {
    return view->property(kRadiusProperty).toDouble();
}

void KOView::kp_addEdgeShadowWithColor(QWidget* view, const QColor& color) {
    if (KOLayerShadowView* shadow = KOLayerShadowView::shadowFor(view))
        shadow->setShadow(color, QPointF(0, 0), 0.2, 3);
}

void KOView::kp_addSideShadowWithColor(QWidget* view, const QColor& color) {
    KOLayerShadowView* shadow = KOLayerShadowView::shadowFor(view);
    if (!shadow)
        return;
    shadow->setShadow(color, QPointF(0, 0), 0.5, 5);
    const double r = shadow->shadowRadius();
    QPainterPath band;
    // The band straddles the top edge: a radius of 5 makes it run from y = -2.5 to y = 2.5.
    band.addRect(QRectF(0, -r / 2, view->width(), r));
    shadow->setShadowPath(band);
}

QPainterPath KOView::shadowPath(const QWidget* view) {
    // A view without the property yields a null object, the cast fails, and the caller gets an
    // empty path.
    if (auto* shadow = qobject_cast<KOLayerShadowView*>(view->property("ko_layerShadow").value<QObject*>()))
        return shadow->shadowPath();
    return {};
}

namespace {

// A child that fills the line view, follows its size and paints the dashes along one axis. It lets
// mouse events through to the line view, which owns it.
class KODashLine : public QWidget {
public:
    KODashLine(QWidget* parent, int dash, int gap, const QColor& color, bool horizontal)
        : QWidget(parent), m_dash(dash), m_gap(gap), m_color(color), m_horizontal(horizontal) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget*>(watched)->rect());
        return false;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Also protects the loop below: with a dash and a gap of 0 its position would never
        // advance.
        if (m_dash <= 0)
            return;
        QPainter p(this);
        // Dashes as thick as the line view; the pattern starts at the line's start.
        const int thickness = m_horizontal ? height() : width();
        const int length = m_horizontal ? width() : height();
        // A negative gap counts as 0, and the last dash is cut at the end: length 10, dash 4 and
        // gap 3 give dashes at 0 (4 long) and 7 (3 long).
        for (int at = 0; at < length; at += m_dash + qMax(0, m_gap)) {
            const int run = qMin(m_dash, length - at);
            if (m_horizontal)
                p.fillRect(at, 0, run, thickness, m_color);
            else
                p.fillRect(0, at, thickness, run, m_color);
        }
    }

private:
    int m_dash, m_gap;
    QColor m_color;
    bool m_horizontal;
};

} // namespace

void KOView::drawLineOfDash(QWidget* lineView, int lineLength, int lineSpacing, const QColor& lineColor,
                            bool horizontal) {
    if (!lineView)
        return;
    (new KODashLine(lineView, lineLength, lineSpacing, lineColor, horizontal))->show();
}

void KOView::addTapGestureAction(QWidget* view, std::function<void()> action) {
    // Each call adds another filter, so actions set earlier keep firing too. The view owns the
    // filter and with it whatever the action has captured.
    view->installEventFilter(new KOTapFilter(view, std::move(action)));
}

double KOView::scale(const QWidget* view) {
    if (auto* e = qobject_cast<KTViewEffect*>(view->graphicsEffect()))
        return e->scale();
    return 1.0;
}

void KOView::setScale(QWidget* view, double scale) {
    // Without a KTViewEffect the view is already drawn at scale 1, so none is attached. Where one
    // exists, 1 must still be written to replace the scale it holds. setTransform() and setClip()
    // follow the same pattern with their own neutral values.
    if (scale == 1.0 && !qobject_cast<KTViewEffect*>(view->graphicsEffect()))
        return;
    KTViewEffect::of(view)->setScale(scale);
    KTViewEffect::dropIfIdentity(view);
}

QTransform KOView::transform(const QWidget* view) {
    if (auto* e = qobject_cast<KTViewEffect*>(view->graphicsEffect()))
        return e->transform();
    return {};
}

void KOView::setTransform(QWidget* view, const QTransform& transform) {
    if (transform.isIdentity() && !qobject_cast<KTViewEffect*>(view->graphicsEffect()))
        return;
    KTViewEffect::of(view)->setTransform(transform);
    KTViewEffect::dropIfIdentity(view);
}

void KOView::setClip(QWidget* view, const QRectF& rect, double radius) {
    if (rect.isEmpty() && !qobject_cast<KTViewEffect*>(view->graphicsEffect()))
        return;
    KTViewEffect::of(view)->setClip(rect, radius);
    KTViewEffect::dropIfIdentity(view);
}

void KOView::resetDrawing(QWidget* view) {
    // Qt deletes the old effect when null is set, which ends its transform and clip together. A
    // graphics effect of another class is left in place.
    if (qobject_cast<KTViewEffect*>(view->graphicsEffect()))
        view->setGraphicsEffect(nullptr);
    KTView::setAlpha(view, 1.0);
}

// Starts a fade-in at alpha 0. ex_makeViewVisible() or another alpha change has to follow, or the
// view stays invisible.
void KOView::ex_prepareToShow(QWidget* view) {
    KTView::setAlpha(view, 0);
}

void KOView::ex_makeViewVisible(QWidget* view) {
    if (KTView::alpha(view) == 1.0)
        return;
    KTAnimator::alpha(view, 1.0, 350);
}

namespace {

// Lists a page before its children, and those before the page it presents. The contains() test
// stops the recursion when a page is reachable by more than one path or in a circle.
void collectPages(KTViewController* vc, QList<KTViewController*>& out) {
    if (!vc || out.contains(vc))
        return;
    out << vc;
    for (KTViewController* child : vc->childViewControllers())
        collectPages(child, out);
    collectPages(vc->presentedViewController(), out);
}

} // namespace

KTViewController* KOView::viewController(const QWidget* view) {
    // KO_KeyWindow() can return a plain widget where the app has no KTWindow; that has no root
    // page to search, so the result is null.
    auto* window = qobject_cast<KTWindow*>(KOWindowCate::KO_KeyWindow());
    if (!view || !window)
        return nullptr;
    QList<KTViewController*> pages;
    collectPages(window->rootViewController(), pages);
    // The nearest page up the chain: a child page's view sits inside its container's view.
    for (const QWidget* w = view; w; w = w->parentWidget())
        for (KTViewController* page : std::as_const(pages))
            if (page->isViewLoaded() && page->view() == w)
                return page;
    return nullptr;
}

QImage KOView::convertViewToImage(QWidget* view) {
    const qreal scale =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    // The pixmap is sized in device pixels and then told its ratio, so render() still works in the
    // view's coordinates: a 100 x 40 view at ratio 2 gives 200 x 80 pixels. The white fill shows
    // wherever the view paints nothing.
    QPixmap pm(view->size() * scale);
    pm.setDevicePixelRatio(scale);
    pm.fill(Qt::white);
    view->render(&pm, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    return pm.toImage();
}

void KOView::setTag(QWidget* view, int tag) {
    view->setProperty(kTagProperty, tag);
}
int KOView::tag(const QWidget* view) {
    // A view that was never tagged reads as 0, so 0 cannot tell tagged views from untagged ones;
    // viewWithTag() with 0 returns the first untagged view it meets.
    return view->property(kTagProperty).toInt();
}

QWidget* KOView::viewWithTag(QWidget* view, int tag) {
    if (!view)
        return nullptr;
    if (KOView::tag(view) == tag)
        return view;
    // The search covers all levels, and a widget's own descendants come before its next sibling.
    const auto children = view->findChildren<QWidget*>();
    for (QWidget* c : children)
        if (KOView::tag(c) == tag)
            return c;
    return nullptr;
}

void KOView::showBlankWithMessage(QWidget* view, const QString& message) {
    // A blank from an earlier call is reused, even after hideBlank(), which only hides it. The
    // host therefore keeps one blank, and only the message and focus policy are reset here.
    auto* blank = qobject_cast<KOBlankView*>(viewWithTag(view, kBlankViewTag));
    if (!blank) {
        blank = new KOBlankView(view);
        setTag(blank, kBlankViewTag);
        blank->setGeometry(view->rect());
        // Follows the host's size, as its centre and size constraints would.
        struct Follow : QObject {
            QPointer<QWidget> blank;
            using QObject::QObject;
            bool eventFilter(QObject* w, QEvent* e) override {
                if (e->type() == QEvent::Resize && blank)
                    blank->setGeometry(static_cast<QWidget*>(w)->rect());
                return false;
            }
        };
        // Owned by the blank, not the host, so the filter disappears together with the view it
        // resizes.
        auto* follow = new Follow(blank);
        follow->blank = blank;
        view->installEventFilter(follow);
    }
    blank->titleLabel()->setText(message);
    // Only a message to tap takes the keys.
    blank->titleLabel()->setFocusPolicy(Qt::NoFocus);
    blank->raise();
    blank->show();
}

void KOView::showRetryWithMessage(QWidget* view, const QString& message) {
    // Must come first: it makes the blank if needed and sets the label to NoFocus, which the
    // TabFocus below then overrides.
    showBlankWithMessage(view, message);
    // The keyboard taps the text at its middle; the tap goes on to the blank, which the page
    // watches.
    if (auto* blank = qobject_cast<KOBlankView*>(viewWithTag(view, kBlankViewTag)))
        blank->titleLabel()->setFocusPolicy(Qt::TabFocus);
}

void KOView::hideBlank(QWidget* view) {
    if (QWidget* blank = viewWithTag(view, kBlankViewTag))
        blank->hide();
}

void KOView::setBlankTitleLift(QWidget* view, double lift) {
    // Has no effect before the blank has been made by one of the show calls, and the value is not
    // remembered for later. The same goes for setaBlankBgColor().
    if (auto* blank = qobject_cast<KOBlankView*>(viewWithTag(view, kBlankViewTag)))
        blank->setTitleLift(lift);
}

void KOView::setaBlankBgColor(QWidget* view, const QColor& color) {
    if (auto* blank = qobject_cast<KTBoxView*>(viewWithTag(view, kBlankViewTag)))
        blank->setBackgroundColor(color);
}

#include "widgets/KOView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

#include "widgets/KOAnimation.h"
#include "widgets/KOBlankView.h"
#include "widgets/KOBoxView.h"
#include "widgets/KOTransformEffect.h"

namespace {

const char* kTagProperty = "ko_tag";
const char* kRadiusProperty = "ko_cornerRadius";

// Keeps a rounded mask in step with the view's size for views that do not draw their own
// corners.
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
        if (r <= 0 || w->size().isEmpty()) {
            w->clearMask();
            return;
        }
        QPainterPath path;
        path.addRoundedRect(QRectF(w->rect()), r, r);
        w->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

class KOTapFilter : public QObject {
public:
    KOTapFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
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
    view->setProperty(kRadiusProperty, radius);
    if (auto* box = qobject_cast<KOBoxView*>(view)) {
        box->setCornerRadius(radius);
        return;
    }
    if (!view->findChild<KOCornerMaskFilter*>(QString(), Qt::FindDirectChildrenOnly))
        view->installEventFilter(new KOCornerMaskFilter(view));
    KOCornerMaskFilter::apply(view);
}

void KOView::setCornerRadius(QWidget* view, double radius, double borderWidth, const QColor& borderColor) {
    if (auto* box = qobject_cast<KOBoxView*>(view))
        box->setBorder(borderWidth, borderColor);
    setCornerRadius(view, radius);
}

double KOView::cornerRadius(const QWidget* view) {
    return view->property(kRadiusProperty).toDouble();
}

void KOView::addTapGestureAction(QWidget* view, std::function<void()> action) {
    view->installEventFilter(new KOTapFilter(view, std::move(action)));
}

double KOView::alpha(const QWidget* view) {
    if (auto* e = qobject_cast<KOTransformEffect*>(view->graphicsEffect()))
        return e->opacity();
    return 1.0;
}

double KOView::scale(const QWidget* view) {
    if (auto* e = qobject_cast<KOTransformEffect*>(view->graphicsEffect()))
        return e->scale();
    return 1.0;
}

namespace {

KOTransformEffect* transformEffect(QWidget* view) {
    auto* e = qobject_cast<KOTransformEffect*>(view->graphicsEffect());
    if (!e) {
        e = new KOTransformEffect(view);
        view->setGraphicsEffect(e);
    }
    return e;
}

void dropIdentityEffect(QWidget* view) {
    // Plain views draw directly: an effect costs an offscreen pass per frame.
    auto* e = qobject_cast<KOTransformEffect*>(view->graphicsEffect());
    if (e && e->isIdentity())
        view->setGraphicsEffect(nullptr);
}

} // namespace

void KOView::setAlpha(QWidget* view, double alpha) {
    alpha = qBound(0.0, alpha, 1.0);
    if (alpha >= 1.0 && !qobject_cast<KOTransformEffect*>(view->graphicsEffect()))
        return;
    transformEffect(view)->setOpacity(alpha);
    dropIdentityEffect(view);
}

void KOView::setScale(QWidget* view, double scale) {
    if (scale == 1.0 && !qobject_cast<KOTransformEffect*>(view->graphicsEffect()))
        return;
    transformEffect(view)->setScale(scale);
    dropIdentityEffect(view);
}

QTransform KOView::transform(const QWidget* view) {
    if (auto* e = qobject_cast<KOTransformEffect*>(view->graphicsEffect()))
        return e->transform();
    return {};
}

void KOView::setTransform(QWidget* view, const QTransform& transform) {
    if (transform.isIdentity() && !qobject_cast<KOTransformEffect*>(view->graphicsEffect()))
        return;
    transformEffect(view)->setTransform(transform);
    dropIdentityEffect(view);
}

void KOView::setClip(QWidget* view, const QRectF& rect, double radius) {
    if (rect.isEmpty() && !qobject_cast<KOTransformEffect*>(view->graphicsEffect()))
        return;
    transformEffect(view)->setClip(rect, radius);
    dropIdentityEffect(view);
}

void KOView::resetDrawing(QWidget* view) {
    if (qobject_cast<KOTransformEffect*>(view->graphicsEffect()))
        view->setGraphicsEffect(nullptr);
}

void KOView::ex_prepareToShow(QWidget* view) {
    setAlpha(view, 0);
}

void KOView::ex_makeViewVisible(QWidget* view) {
    const double from = alpha(view);
    if (from == 1.0)
        return;
    QPointer<QWidget> guard(view);
    KOAnimation::animate(view, 350, [guard, from](double t) {
        if (guard)
            setAlpha(guard, from + (1.0 - from) * t);
    });
}

QImage KOView::convertViewToImage(QWidget* view) {
    const qreal scale =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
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
    return view->property(kTagProperty).toInt();
}

QWidget* KOView::viewWithTag(QWidget* view, int tag) {
    if (!view)
        return nullptr;
    if (KOView::tag(view) == tag)
        return view;
    const auto children = view->findChildren<QWidget*>();
    for (QWidget* c : children)
        if (KOView::tag(c) == tag)
            return c;
    return nullptr;
}

void KOView::showBlankWithMessage(QWidget* view, const QString& message) {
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
        auto* follow = new Follow(blank);
        follow->blank = blank;
        view->installEventFilter(follow);
    }
    blank->titleLabel()->setText(message);
    blank->raise();
    blank->show();
}

void KOView::hideBlank(QWidget* view) {
    if (QWidget* blank = viewWithTag(view, kBlankViewTag))
        blank->hide();
}

void KOView::setaBlankBgColor(QWidget* view, const QColor& color) {
    if (auto* blank = qobject_cast<KOBoxView*>(viewWithTag(view, kBlankViewTag)))
        blank->setBackgroundColor(color);
}

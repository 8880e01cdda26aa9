#include "KOSnapshotScale.h"

#include <QPixmap>
#include <QPointer>

#include "KTAnimator.h"
#include "KTSnapshotView.h"
#include "KTView.h"

namespace {
constexpr char kKOSnapshotScaleKey[] = "ko.snapshot.scale";
// Each picture names the widget it stands in for.
constexpr char kKOSnapshotScaleTarget[] = "ko.snapshot.scale.target";
} // namespace

void KOSnapshotScale::run(QWidget* target, double fromScale, double toScale, double fromAlpha, double toAlpha,
                          qint64 durationMs, std::function<void()> completion, bool hideWhenDone) {
    if (!target || !target->parentWidget()) {
        if (completion)
            completion();
        return;
    }
    // A run cut short by a new one ends first, so that it cannot show the widget again behind
    // the new picture when its own time is up; the new one starts where the earlier picture
    // stood, as a layer animation picks up from what is on screen.
    const auto siblings = target->parentWidget()->findChildren<KTSnapshotView*>(Qt::FindDirectChildrenOnly);
    for (KTSnapshotView* earlier : siblings) {
        if (earlier->property(kKOSnapshotScaleTarget).value<QObject*>() != target ||
            !KTAnimator::isAnimating(earlier, kKOSnapshotScaleKey))
            continue;
        fromScale = KTView::transform(earlier).m11();
        fromAlpha = KTView::alpha(earlier);
        KTAnimator::stopAll(earlier, kKOSnapshotScaleKey);
    }
    target->setVisible(true);
    // Rendered without the window background, so rounded cards keep their transparent corners.
    const qreal dpr = target->devicePixelRatioF();
    QPixmap picture(target->size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    target->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    auto* snapshot = new KTSnapshotView(picture, target->parentWidget());
    snapshot->setGeometry(target->geometry());
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    target->setVisible(false);
    // The first frame comes a tick later: until then the picture stands as the run starts.
    KTView::setTransform(snapshot, QTransform::fromScale(fromScale, fromScale));
    KTView::setAlpha(snapshot, fromAlpha);
    snapshot->show();
    snapshot->raise();
    snapshot->setProperty(kKOSnapshotScaleTarget, QVariant::fromValue<QObject*>(target));
    QPointer<QWidget> guard(target);
    QPointer<KTSnapshotView> shot(snapshot);
    KTAnimator::value(
        snapshot, kKOSnapshotScaleKey, 0, 1, durationMs, KTTiming::easeInOut(),
        [shot, fromScale, toScale, fromAlpha, toAlpha](double t) {
            if (!shot)
                return;
            const double s = fromScale + (toScale - fromScale) * t;
            KTView::setTransform(shot, QTransform::fromScale(s, s));
            KTView::setAlpha(shot, fromAlpha + (toAlpha - fromAlpha) * t);
        },
        [shot, guard, completion, hideWhenDone](bool) {
            if (shot) {
                // Gone from the screen at once, not only when the event loop gets to the delete.
                shot->hide();
                shot->deleteLater();
            }
            if (guard)
                guard->setVisible(!hideWhenDone);
            if (completion)
                completion();
        });
}

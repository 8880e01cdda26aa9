#include "KOSnapshotScale.h"

#include <QPixmap>
#include <QPointer>

#include "KTAnimator.h"
#include "KTSnapshotView.h"
#include "KTView.h"

void KOSnapshotScale::run(QWidget* target, double fromScale, double toScale, double fromAlpha, double toAlpha,
                          qint64 durationMs, std::function<void()> completion, bool hideWhenDone) {
    if (!target || !target->parentWidget()) {
        if (completion)
            completion();
        return;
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
    snapshot->show();
    snapshot->raise();
    QPointer<QWidget> guard(target);
    QPointer<KTSnapshotView> shot(snapshot);
    KTAnimator::value(
        snapshot, "ko.snapshot.scale", 0, 1, durationMs, KTTiming::easeInOut(),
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

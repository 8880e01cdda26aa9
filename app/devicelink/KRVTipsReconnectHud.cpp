/*
 * Shows and hides the reconnect card through the shared tips helper, which is given configure as
 * the callback that styles the HUD. Showing and hiding both look up the host view anew.
 */
#include "devicelink/KRVTipsReconnectHud.h"

#include "widgets/KOProgressHUD.h"
#include "widgets/KOView.h"
#include "widgets/KOWindowCate.h"
#include "widgets/KPTipsUtil.h"
#include "widgets/KRVHubCustomView.h"

QWidget* KRVTipsReconnectHud::host() const {
    QWidget* view = hostView ? hostView() : nullptr;
    return view ? view : KOWindowCate::mainWindow();
}

void KRVTipsReconnectHud::configure(KOProgressHUD* hud) {
    // The HUD takes the touches itself while it is up.
    hud->setUserInteractionEnabled(true);
    hud->setMode(KOProgressHUD::ModeCustomView);
    hud->setMinSize(QSizeF(100, 100));
    hud->setMargin(10);
    // An alpha of 204 out of 255 makes the black 80 percent opaque.
    hud->setBezelColor(QColor(0, 0, 0, 204));
    auto* card = new KRVHubCustomView;
    card->setGeometry(0, 0, 78, 78);
    card->setFixedSize(78, 78);
    // Rounded like the card around it; the animation is cut at the curved corners.
    KOView::setCornerRadius(card, 12);
    card->playLoopingAnimation(QStringLiteral("iot_load"));
    hud->setCustomView(card);
}

void KRVTipsReconnectHud::showReconnectHud() {
    // With no shouldShow set, the card is shown.
    if (shouldShow && !shouldShow())
        return;
    QWidget* view = host();
    if (!view)
        return;
    KPTipsUtil::showTips(QString(), view, kSeconds, 0, &KRVTipsReconnectHud::configure);
}

// shouldShow is not asked here, so the card can be taken down after the user has changed tabs.
void KRVTipsReconnectHud::hideHud() {
    if (QWidget* view = host())
        KPTipsUtil::hideHUDWithView(view);
}

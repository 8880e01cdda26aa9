/*
 * Puts short-lived panels over a view or the main window and takes them down again. A show call
 * first hides what is already up, then builds a panel through buildHUD(), sets its mode and, for a
 * timed one, starts the delayed hide. A panel without a delay stays until a hide call or a later
 * show call that clears it. The state shared between calls is the KHUDHelp list of named views,
 * which hideHUD() walks and empties. Toasts that must avoid a part of the page are shown centred
 * first and then moved, because their size is known only once they hold their text.
 */
#include "widgets/KPTipsUtil.h"

#include <QLabel>
#include <QPointer>

#include "KTFont.h"
#include "KTNavigationController.h"
#include "KTTabBarController.h"
#include "KTViewController.h"
#include "KTWindow.h"
#include "widgets/KHUDHelp.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KOWindowCate.h"
#include <KTBoxView.h>
#include <KTImage.h>

KOProgressHUD* KPTipsUtil::buildHUD(const QString& message, QWidget* view, const QString& iconName,
                                    double yOffset) {
    // A null view falls back to the main window and is not listed, since hideHUD() handles that
    // window by itself. A named view has to be listed here, or hideHUD() would not find its panel.
    QWidget* host = view;
    if (!host)
        host = KOWindowCate::mainWindow();
    else
        KHUDHelp::share()->append(view);
    KOProgressHUD* hud = KOProgressHUD::showHUDAddedTo(host, true);
    if (!hud)
        return nullptr;
    hud->label()->setText(message);
    hud->label()->setFont(KTFont::regular(14));
    hud->label()->setWordWrap(true);
    hud->setContentColor(Qt::white);
    // Alpha 204 of 255 is 0.8 opacity.
    hud->setBezelColor(QColor(0, 0, 0, 204));
    hud->setRemoveFromSuperViewOnHide(true);
    if (!iconName.isEmpty()) {
        auto* icon = new QLabel;
        icon->setPixmap(KTImage::named(iconName));
        icon->setFixedSize(KTImage::naturalSize(iconName));
        hud->setCustomView(icon);
    }
    // Zero and negative offsets are ignored, so callers that need to move a panel upwards go
    // through placeInBand() instead.
    if (yOffset > 0)
        hud->setOffset(QPointF(0, yOffset));
    return hud;
}

// A delay of zero or less sets no timer, which is how loading panels stay up until something hides
// them.
void KPTipsUtil::hideLater(KOProgressHUD* hud, QWidget* view, double delay) {
    if (!hud || delay <= 0)
        return;
    // Held weakly because the view may be destroyed before the delay has run out; the block then
    // does nothing.
    QPointer<QWidget> listed(view);
    if (view) {
        // The view leaves the list only when nothing else is up on it: a spinner shown there
        // after this toast must still go with the next hideHUD().
        hud->completionBlock = [listed] {
            if (listed && !KOProgressHUD::HUDForView(listed))
                KHUDHelp::share()->removeAll(listed);
        };
    }
    hud->hideAnimated(true, delay);
}

void KPTipsUtil::showTips(const QString& text) {
    showTips(text, nullptr, kToastSeconds, 0);
}
void KPTipsUtil::showTips(const QString& text, QWidget* view) {
    showTips(text, view, kToastSeconds, 0);
}
void KPTipsUtil::showTips(const QString& text, QWidget* view, double delay) {
    showTips(text, view, delay, 0);
}

void KPTipsUtil::showTips(const QString& text, QWidget* view, double delay, double yOffset) {
    showTextTip(text, view, delay, yOffset);
}

// Hides the panels on all listed views, not just on this one, before building. Returns the panel
// so that callers can still move it, or null if none could be built.
KOProgressHUD* KPTipsUtil::showTextTip(const QString& text, QWidget* view, double delay, double yOffset) {
    hideHUD();
    KOProgressHUD* hud = buildHUD(text, view, QString(), yOffset);
    if (!hud)
        return nullptr;
    hud->setMode(KOProgressHUD::ModeText);
    hud->setUserInteractionEnabled(false);
    hideLater(hud, view, delay);
    return hud;
}

void KPTipsUtil::showTipsAbove(const QString& text, QWidget* sheet) {
    KOProgressHUD* hud = showTextTip(text, nullptr, kToastSeconds, 0);
    // A sheet in another window shares no coordinates with the toast, so the toast then stays
    // centred.
    if (!hud || !sheet || sheet->window() != hud->window())
        return;
    const int sheetTop = sheet->mapTo(sheet->window(), QPoint(0, 0)).y();
    if (sheetTop > 0)
        placeInBand(hud, 0, sheetTop);
}

// With top 0, bottom 400 and a panel 60 high, y is (400 - 60) / 2 = 170; if the panel rests at 370
// without an offset, the offset becomes -200. The offset must be cleared before measuring, or the
// earlier shift would be counted into the new one.
void KPTipsUtil::placeInBand(KOProgressHUD* hud, int top, int bottom) {
    if (!hud || bottom <= top)
        return;
    // The toast covers its whole host and centres its panel there, moved by its offset.
    hud->setOffset(QPointF());
    const int panel = hud->bezelFrame().height();
    const int y = qMax(top, top + (bottom - top - panel) / 2);
    hud->setOffset(QPointF(0, y - hud->bezelFrame().y()));
}

void KPTipsUtil::showTipsClearOf(const QString& text, QWidget* view, const QWidget* reading) {
    showTipsClearOf(text, view, QList<const QWidget*>{reading});
}

void KPTipsUtil::showTipsClearOf(const QString& text, QWidget* view, const QList<const QWidget*>& reading) {
    KOProgressHUD* hud = showTextTip(text, view, kToastSeconds, 0);
    if (!hud)
        return;
    QRect kept;
    // Each rectangle goes through window coordinates into the panel's own, and the union is kept.
    // Null, hidden or other-window widgets are skipped; if none remains, the toast stays centred.
    for (const QWidget* w : reading)
        if (w && w->isVisible() && w->window() == hud->window())
            kept |= QRect(hud->mapFrom(hud->window(), w->mapTo(w->window(), QPoint(0, 0))), w->size());
    if (kept.isEmpty())
        return;
    // Laid out with its text first: the bezel's height decides where it goes.
    hud->setOffset(QPointF());
    const QRect bezel = hud->bezelFrame();
    const int gap = 16;
    // The gap counts above and below only, so a panel ending 10 above the text is moved as well.
    if (!bezel.intersects(kept.adjusted(0, -gap, 0, gap)))
        return;
    // QRect::bottom() is the last row inside, hence the + 1. For text from 300 to 399, below is
    // 416; a panel 60 high ends at 476 and fits a host 800 high, whose limit is 784. For text from
    // 650 to 749 it would end at 826, so it goes above, from 574 to 634.
    const int below = kept.bottom() + 1 + gap;
    if (below + bezel.height() <= hud->height() - gap)
        placeInBand(hud, below, below + bezel.height());
    else
        placeInBand(hud, kept.top() - gap - bezel.height(), kept.top() - gap);
}

void KPTipsUtil::showTips(const QString& text, QWidget* view, double delay, double yOffset,
                          const ConfigBlock& configBlock) {
    // A null view clears nothing here, unlike the overloads without a block, which go through
    // hideHUD().
    hideHUDWithView(view);
    KOProgressHUD* hud = buildHUD(text, view, QString(), yOffset);
    if (!hud)
        return;
    hud->setMode(KOProgressHUD::ModeText);
    // A toast only tells: the back arrow, Escape and every press beneath go where they would
    // without it, rather than closing it early.
    hud->setUserInteractionEnabled(false);
    // Runs after the defaults, so the block can override them, and before the delayed hide starts.
    if (configBlock)
        configBlock(hud);
    hideLater(hud, view, delay);
}

void KPTipsUtil::showLargeTips(const QString& text, QWidget* view, double delay) {
    showTips(text, view, delay, 0, [](KOProgressHUD* hud) {
        if (!hud)
            return;
        hud->setBezelColor(QColor(0, 0, 0, 204));
        hud->label()->setFont(KTFont::regular(17));
        hud->bezelView()->setCornerRadius(8);
        hud->setMinSize(QSizeF(150, 60));
    });
}

void KPTipsUtil::showHUD() {
    showHUDWithMessage(QString(), nullptr, 0);
}
void KPTipsUtil::showHUDWithMessage(const QString& message) {
    showHUDWithMessage(message, nullptr, 0);
}
void KPTipsUtil::showHUDWithMessage(const QString& message, QWidget* view) {
    showHUDWithMessage(message, view, 0);
}

void KPTipsUtil::showHUDWithMessage(const QString& message, QWidget* view, double delay) {
    hideHUD();
    KOProgressHUD* hud = buildHUD(message, view, QString(), 0);
    if (!hud)
        return;
    hud->setMode(KOProgressHUD::ModeIndeterminate);
    hideLater(hud, view, delay);
}

// Sets no timer, and the white background hides the page beneath until a hide call comes.
void KPTipsUtil::showMaskHUDWithMessage(const QString& message, QWidget* view) {
    hideHUD();
    KOProgressHUD* hud = buildHUD(message, view, QString(), 0);
    if (!hud)
        return;
    hud->setMode(KOProgressHUD::ModeIndeterminate);
    hud->setHUDBackgroundColor(Qt::white);
}

void KPTipsUtil::showSuccessWithTips(const QString& text) {
    showSuccessWithTips(text, 0);
}

void KPTipsUtil::showSuccessWithTips(const QString& text, double delay) {
    hideHUD();
    KOProgressHUD* hud = buildHUD(text, nullptr, QStringLiteral("success"), 0);
    if (!hud)
        return;
    hud->setMode(KOProgressHUD::ModeCustomView);
    hud->setUserInteractionEnabled(false);
    // No view was listed for this panel, so it needs no clean-up through hideLater(). A delay of
    // zero or less becomes kToastSeconds.
    hud->hideAnimated(true, delay > 0 ? delay : kToastSeconds);
}

void KPTipsUtil::showErrorWithTips(const QString& text) {
    showErrorWithTips(text, 0);
}

void KPTipsUtil::showErrorWithTips(const QString& text, double delay) {
    hideHUD();
    KOProgressHUD* hud = buildHUD(text, nullptr, QString(), 0);
    if (!hud)
        return;
    hud->setMode(KOProgressHUD::ModeCustomView);
    hud->setUserInteractionEnabled(false);
    hud->hideAnimated(true, delay > 0 ? delay : kToastSeconds);
}

void KPTipsUtil::hideHUD() {
    KOProgressHUD::hideHUDForView(KOWindowCate::mainWindow(), true);
    for (QWidget* view : KHUDHelp::share()->hudViews())
        KOProgressHUD::hideHUDForView(view, true);
    KHUDHelp::share()->clear();
}

void KPTipsUtil::hideHUDWithView(QWidget* view) {
    if (!view)
        return;
    KOProgressHUD::hideHUDForView(view, true);
    // An entry for the main window may stay in the list, as hideHUD() hides that window's panel in
    // either case.
    if (view != KOWindowCate::mainWindow())
        KHUDHelp::share()->removeAll(view);
}

QString KPTipsUtil::messageWithType(int type) {
    switch (type) {
    case TipMessageTypeLoading:
        return QStringLiteral("正在加载");
    case TipMessageTypeSending:
        return QStringLiteral("正在发送");
    case TipMessageTypeConnecting:
        return QStringLiteral("正在连接");
    case TipMessageTypeLoggingIn:
        return QStringLiteral("正在登录");
    case TipMessageTypeConnectTimeout:
        return QStringLiteral("连接超时");
    case TipMessageTypeNetworkError:
        return QStringLiteral("网络异常");
    case TipMessageTypeRequestFailed:
        return QStringLiteral("请求失败");
    case TipMessageTypeSuccess:
        return QStringLiteral("操作成功");
    case TipMessageTypeDownloadFailed:
        return QStringLiteral("下载失败");
    default:
        return {};
    }
}

// Codes below 100 name work in progress and get a loading panel that stays until hidden; the
// others name outcomes and get a timed toast. So 3 stays up, while 101 goes after 1.5 seconds.
void KPTipsUtil::showNormalTips(int type) {
    if (type < 100)
        showHUDWithMessage(messageWithType(type));
    else
        showTips(messageWithType(type));
}

KTViewController* KPTipsUtil::getCurrentWindowVC() {
    // The cast gives null both without a key window and for one that is not a KTWindow.
    auto* window = qobject_cast<KTWindow*>(KOWindowCate::KO_KeyWindow());
    if (!window)
        return nullptr;
    // The window's root page stands in front of it; presented pages lie above it.
    return window->rootViewController();
}

// Unwraps at most one tab bar and then one navigation stack. Null passes through the casts, so
// callers must expect a null result.
KTViewController* KPTipsUtil::getCurrentUIVC() {
    KTViewController* vc = getCurrentWindowVC();
    if (auto* tabs = qobject_cast<KTTabBarController*>(vc)) {
        KTViewController* selected = tabs->selectedViewController();
        if (auto* nav = qobject_cast<KTNavigationController*>(selected))
            return nav->topViewController();
        return selected;
    }
    if (auto* nav = qobject_cast<KTNavigationController*>(vc))
        return nav->topViewController();
    return vc;
}

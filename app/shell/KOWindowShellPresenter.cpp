#include "shell/KOWindowShellPresenter.h"

#include "shell/LaunchHelper.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"
#include "widgets/KrvOptionAlert.h"

#include <KTLog.h>

void KOWindowShellPresenter::showTips(const QString& text) {
    KPTipsUtil::showTips(text);
}

void KOWindowShellPresenter::dismissAlerts() {
    KPAlertView::dissmiss();
}

void KOWindowShellPresenter::showSmartOvenAlert(const QString& title, bool isIOT, const QString& message,
                                                const QString& cancelTitle, Action cancelAction,
                                                const QString& destructiveTitle, Action destructiveAction) {
    KPAlertView::showSmartOvenAlertWithTitle(title, isIOT, message, cancelTitle, std::move(cancelAction),
                                             destructiveTitle, std::move(destructiveAction));
}

void KOWindowShellPresenter::showStatusAlert(const QString& imageName, const QString& title,
                                             const QString& message, const QString& okTitle,
                                             Action completion) {
    KOStatusAlert::showWithImageName(imageName, title, message, okTitle, std::move(completion));
}

void KOWindowShellPresenter::showOptionAlert(const QString& title, const QString& content,
                                             const QList<KOPromptButton>& buttons,
                                             std::function<void(int index)> click) {
    QList<KrvAlertButton> options;
    for (const KOPromptButton& b : buttons)
        options.append(KrvAlertButton{b.title, b.color, b.font});
    KrvOptionAlert::showAlertTitle(title, content, options, std::move(click));
}

void KOWindowShellPresenter::updateRootViewController() {
    LaunchHelper::share()->updateRootViewController();
}

void KOWindowShellPresenter::updateAPPLanguage() {
    LaunchHelper::share()->updateAPPLanguage();
}

void KOWindowShellPresenter::openSystemSettings() {
    // The desktop has no per-app settings page to open.
    KTLog::info(QStringLiteral("shell"), QStringLiteral("system settings requested"));
}

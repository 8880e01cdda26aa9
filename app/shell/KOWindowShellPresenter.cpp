/*
 * Passes the session layer's requests for tips, dialogs and root screen changes straight on to the
 * widgets' static functions and the shared LaunchHelper, keeping no state in between. Settings
 * take another path: the query and the opening both search for a program through
 * settingsProgram(), so they follow one list and one order.
 */
#include "shell/KOWindowShellPresenter.h"

#include "shell/LaunchHelper.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"
#include "widgets/KrvOptionAlert.h"

#include <KTLog.h>

#include <QProcess>
#include <QStandardPaths>

namespace {

// The settings programs of the common desktops; the first one present is opened.
QString settingsProgram() {
    // The list order decides, not the desktop that is running: with both systemsettings and
    // lxqt-config installed, systemsettings is returned.
    for (const char* name : {"gnome-control-center", "systemsettings", "xfce4-settings-manager",
                             "cinnamon-settings", "mate-control-center", "lxqt-config"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    // Empty means that none was found; both callers test for it.
    return QString();
}

} // namespace

void KOWindowShellPresenter::showTips(const QString& text) {
    KPTipsUtil::showTips(text);
}

void KOWindowShellPresenter::dismissAlerts() {
    KPAlertView::dissmiss();
}

void KOWindowShellPresenter::showSmartOvenAlert(const QString& title, bool isIOT, const QString& message,
                                                const QString& cancelTitle, Action cancelAction,
                                                const QString& destructiveTitle, Action destructiveAction) {
    // The actions arrive by value and are moved on, so this class keeps no copy of them or of what
    // they capture.
    KPAlertView::showSmartOvenAlertWithTitle(title, isIOT, message, cancelTitle, std::move(cancelAction),
                                             destructiveTitle, std::move(destructiveAction));
}

void KOWindowShellPresenter::showDestroyingAlert(const QString& title, bool isIOT, const QString& message,
                                                 const QString& cancelTitle, Action cancelAction,
                                                 const QString& destructiveTitle, Action destructiveAction) {
    KPAlertView::showDestroyingAlertWithTitle(title, isIOT, message, cancelTitle, std::move(cancelAction),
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
    // Each button is copied field by field into the widget's own type, in the caller's order; an
    // empty list gives an empty one.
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
    const QString program = settingsProgram();
    // An empty path is caught before a start is tried, and a failed start ends in the same log
    // line. The program is started detached, so it keeps running after the app exits.
    if (program.isEmpty() || !QProcess::startDetached(program, {}))
        KTLog::warning(QStringLiteral("shell"), QStringLiteral("no system settings program to open"));
}

bool KOWindowShellPresenter::canOpenSystemSettings() const {
    // Searched anew at each call, so nothing goes stale when programs come or go. True means only
    // that a program was found; starting it can still fail.
    return !settingsProgram().isEmpty();
}

#pragma once

#include "session/KOShellPresenter.h"

// The session and account services' view of the screen, on the app's window: the shared
// widgets' tips and dialogs, and the root rebuild through LaunchHelper.
class KOWindowShellPresenter : public KOShellPresenter {
public:
    void showTips(const QString& text) override;
    void dismissAlerts() override;
    void showSmartOvenAlert(const QString& title, bool isIOT, const QString& message,
                            const QString& cancelTitle, Action cancelAction, const QString& destructiveTitle,
                            Action destructiveAction) override;
    void showDestroyingAlert(const QString& title, bool isIOT, const QString& message,
                             const QString& cancelTitle, Action cancelAction, const QString& destructiveTitle,
                             Action destructiveAction) override;
    void showStatusAlert(const QString& imageName, const QString& title, const QString& message,
                         const QString& okTitle, Action completion) override;
    void showOptionAlert(const QString& title, const QString& content, const QList<KOPromptButton>& buttons,
                         std::function<void(int index)> click) override;
    void updateRootViewController() override;
    void updateAPPLanguage() override;
    // The desktop's own settings program, found on the PATH: the nearest thing this platform has
    // to a phone's settings page.
    void openSystemSettings() override;
    bool canOpenSystemSettings() const override;
};

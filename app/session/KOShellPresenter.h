#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

// One button of an option dialog.
struct KOPromptButton {
    QString title;
    QColor color;
    QFont font;
};

// What the session and account services need from the screen: tips, the app's alert dialogs,
// rebuilding the root screen and the system settings page. The window layer installs the real
// one; until then (and in tests of the services) a quiet one that only logs stands in.
class KOShellPresenter {
public:
    using Action = std::function<void()>;

    virtual ~KOShellPresenter() = default;

    static KOShellPresenter& shared();
    // nullptr restores the quiet one.
    static void install(std::shared_ptr<KOShellPresenter> presenter);

    // A short text toast on the app window (hides other tips first).
    virtual void showTips(const QString& text) = 0;
    // Closes every alert card on the key window without running its actions.
    virtual void dismissAlerts() = 0;
    // The standard confirm dialog; a button without an action only closes it.
    virtual void showSmartOvenAlert(const QString& title, bool isIOT, const QString& message,
                                    const QString& cancelTitle, Action cancelAction,
                                    const QString& destructiveTitle, Action destructiveAction) = 0;
    // The confirm dialog of a question whose confirm destroys something (an unbinding, a
    // deletion): as above, but the keyboard starts on the cancel button. Where a screen makes no
    // difference, it is the standard one.
    virtual void showDestroyingAlert(const QString& title, bool isIOT, const QString& message,
                                     const QString& cancelTitle, Action cancelAction,
                                     const QString& destructiveTitle, Action destructiveAction) {
        showSmartOvenAlert(title, isIOT, message, cancelTitle, std::move(cancelAction), destructiveTitle,
                           std::move(destructiveAction));
    }
    // The full-screen status dialog: its one button closes it, then runs completion.
    virtual void showStatusAlert(const QString& imageName, const QString& title, const QString& message,
                                 const QString& okTitle, Action completion) = 0;
    // The option dialog: a button runs click(index) and then closes it; a tap outside closes it
    // without running anything.
    virtual void showOptionAlert(const QString& title, const QString& content,
                                 const QList<KOPromptButton>& buttons,
                                 std::function<void(int index)> click) = 0;
    // Rebuilds the window's root screen from the session (login page, binding start or tabs).
    virtual void updateRootViewController() = 0;
    // Rebuilds the screens in the language just chosen, back on the language page.
    virtual void updateAPPLanguage() {}
    // Opens this app's page of the system settings where there is one.
    virtual void openSystemSettings() = 0;
    // Whether openSystemSettings() opens anything on this system.
    virtual bool canOpenSystemSettings() const { return false; }

    // The confirm dialog that sends the user to the system settings: "取消" and settingsTitle,
    // which opens them. Where nothing opens them, "知道了" alone: a button that does nothing
    // would only mislead.
    void showSettingsAlert(const QString& title, const QString& message, const QString& settingsTitle);
};

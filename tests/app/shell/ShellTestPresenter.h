/*
 * Stands in for the real screen with lists and counters, so a test can check tips, dialogs and
 * rebuilds without a window. After install(), the three dialog calls append a Dialog entry to one
 * shared list, in the order they came. press() takes an entry out and runs the callback that came
 * with it, which is how a test answers a dialog.
 */
#pragma once

#include "session/KOShellPresenter.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

// Records what the services asked of the screen, and lets a test press the dialogs' buttons.
class ShellTestPresenter : public KOShellPresenter {
public:
    struct Dialog {
        QString kind; // "alert", "status", "option"
        QString title;
        QString message;
        QStringList buttons;
        // Runs parallel to buttons: the action at an index belongs to the title at that index.
        QList<Action> actions;          // per button, for "alert" and "status"
        std::function<void(int)> click; // for "option"
        QList<KOPromptButton> optionButtons;
    };

    QStringList tips;
    QList<Dialog> dialogs;
    int dismissCount = 0;
    int rootRebuilds = 0;
    int settingsOpened = 0;
    // Whether the system has settings to open (a phone has).
    bool canOpenSettings = true;

    // Hands back the same object it installs, so the test reads what the services write.
    static std::shared_ptr<ShellTestPresenter> install() {
        auto presenter = std::make_shared<ShellTestPresenter>();
        KOShellPresenter::install(presenter);
        return presenter;
    }

    void showTips(const QString& text) override { tips.append(text); }
    // Drops the open dialogs without running their actions; the count rises even when none is
    // open.
    void dismissAlerts() override {
        ++dismissCount;
        dialogs.clear();
    }
    void showSmartOvenAlert(const QString& title, bool, const QString& message, const QString& cancelTitle,
                            Action cancelAction, const QString& destructiveTitle,
                            Action destructiveAction) override {
        Dialog d{QStringLiteral("alert"), title, message, {}, {}, {}, {}};
        // An empty title adds no button, so indexes shift: with only a destructive title, press(i,
        // 0) runs the destructive action.
        if (!cancelTitle.isEmpty()) {
            d.buttons.append(cancelTitle);
            d.actions.append(cancelAction);
        }
        if (!destructiveTitle.isEmpty()) {
            d.buttons.append(destructiveTitle);
            d.actions.append(destructiveAction);
        }
        dialogs.append(d);
    }
    void showStatusAlert(const QString&, const QString& title, const QString& message, const QString& okTitle,
                         Action completion) override {
        dialogs.append(Dialog{QStringLiteral("status"), title, message, {okTitle}, {completion}, {}, {}});
    }
    void showOptionAlert(const QString& title, const QString& content, const QList<KOPromptButton>& buttons,
                         std::function<void(int)> click) override {
        Dialog d{QStringLiteral("option"), title, content, {}, {}, click, buttons};
        for (const KOPromptButton& b : buttons)
            d.buttons.append(b.title);
        dialogs.append(d);
    }
    void updateRootViewController() override { ++rootRebuilds; }
    void openSystemSettings() override { ++settingsOpened; }
    bool canOpenSystemSettings() const override { return canOpenSettings; }

    // Presses a button of the dialog at index: it closes, then its action runs.
    void press(int dialogIndex, int button) {
        // Taken out before its action runs, so an action may open or dismiss dialogs freely. Later
        // dialogs move down by one.
        Dialog d = dialogs.takeAt(dialogIndex);
        if (d.kind == QLatin1String("option")) {
            if (d.click)
                d.click(button);
            return;
        }
        // A button without an action just closes the dialog.
        if (button < d.actions.size() && d.actions.at(button))
            d.actions.at(button)();
    }
};

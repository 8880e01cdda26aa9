#pragma once

#include "session/LaunchCommand.h"

#include <QFont>
#include <QString>

// What the text fields' keyboard helper shows: the placeholder font and the text of the Done
// button above the keyboard.
class KOKeyboardManager {
public:
    static KOKeyboardManager& sharedManager();
    QFont placeholderFont() const { return m_placeholderFont; }
    void setPlaceholderFont(const QFont& font) { m_placeholderFont = font; }
    QString toolbarDoneBarButtonItemText() const { return m_doneText; }
    void setToolbarDoneBarButtonItemText(const QString& text) { m_doneText = text; }

private:
    QFont m_placeholderFont;
    QString m_doneText;
};

// The fifth start-up command: configures the keyboard helper.
class KeyboardLaunch : public LaunchCommand {
public:
    static KeyboardLaunch* shareLaunch();
    void executeCommand() override;
};

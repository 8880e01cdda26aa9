/*
 * Gives the shared keyboard manager its font and Done text at start-up.
 */
#include "shell/KeyboardLaunch.h"

#include <KTFont.h>
#include <KTLocalization.h>

KOKeyboardManager& KOKeyboardManager::sharedManager() {
    static KOKeyboardManager manager;
    return manager;
}

KeyboardLaunch* KeyboardLaunch::shareLaunch() {
    static KeyboardLaunch* launch = new KeyboardLaunch;
    return launch;
}

void KeyboardLaunch::executeCommand() {
    KOKeyboardManager& manager = KOKeyboardManager::sharedManager();
    manager.setPlaceholderFont(KTFont::regular(14));
    // Looked up once; after a language change, LaunchHelper::updateAPPLanguage must set it again.
    manager.setToolbarDoneBarButtonItemText(KOLocalized(QStringLiteral("完成")));
}

#pragma once

#include "widgets/KOProgressHUD.h"

#include <QApplication>
#include <QLabel>
#include <QStringList>

// The texts of the tips and spinners on screen, in any window.
inline QStringList shownTips() {
    QStringList texts;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (KOProgressHUD* hud : top->findChildren<KOProgressHUD*>())
            if (hud->isVisible())
                texts.append(hud->label()->text());
    return texts;
}

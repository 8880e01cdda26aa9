#pragma once

#include "session/KOTabIndex.h"

#include <KTTabBarController.h>
#include <KTViewController.h>
#include <KTWindow.h>

#include <QObject>

// Makes a window's root a four-tab bar as the shell's and counts how often something chose its
// oven tab: what a page that "moves the app to the oven tab" does, seen from outside.
class TestOvenTabs {
public:
    explicit TestOvenTabs(KTWindow& window) : m_tabs(new KTTabBarController) {
        m_tabs->setViewControllers(
            {new KTViewController, new KTViewController, new KTViewController, new KTViewController});
        window.setRootViewController(m_tabs);
        QObject::connect(m_tabs, &KTTabBarController::selectedIndexChanged, m_tabs, [this](int index) {
            if (index == TabIndexOven)
                ++m_ovenSwitches;
        });
    }
    int ovenSwitches() const { return m_ovenSwitches; }

private:
    KTTabBarController* m_tabs;
    int m_ovenSwitches = 0;
};

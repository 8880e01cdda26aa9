#pragma once

#include <QWidget>

// Where modal widgets go. The key window takes the alert and status cards; the main window
// (the one the app shell creates at start-up) takes toasts and HUDs whose caller names no view.
// In this app they are normally the same window.
class KOWindowCate {
public:
    // The app's one way to the key window (the kit's accessor is for kit/ alone): the kit's key
    // window, else the active window, else the first visible top-level window.
    static QWidget* KO_KeyWindow();
    // The app's main window as set by the shell, else the key window.
    static QWidget* mainWindow();
    static void setMainWindow(QWidget* window);

    // Puts an overlay over the whole window, above everything shown there, and keeps it the
    // window's size.
    static void addOverlay(QWidget* window, QWidget* overlay);
    // Takes an overlay off its window at once and deletes it later.
    static void removeOverlay(QWidget* overlay);
};

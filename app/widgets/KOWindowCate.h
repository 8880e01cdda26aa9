#pragma once

#include <QWidget>

// Where modal widgets go. The key window takes the alert and status cards; the main window
// (the one the app shell creates at start-up) takes toasts and HUDs whose caller names no view.
// In this app they are normally the same window.
class KOWindowCate {
public:
    // The app's one way to the key window: the kit's key window, else the app's window when
    // none is key (nothing only when the app has no window). A page hosted in a plain top-level
    // widget of its own gets that widget. The few sweeps that must find only what sits on the
    // kit's key window ask the kit (KTWindow::keyWindow()).
    static QWidget* KO_KeyWindow();
    // The app's main window as set by the shell, else the key window.
    static QWidget* mainWindow();
    static void setMainWindow(QWidget* window);

    // Puts an overlay over the whole window, above everything shown there, and keeps it the
    // window's size.
    static void addOverlay(QWidget* window, QWidget* overlay);
    // Whether a widget is an overlay added on a view (a sheet with its backdrop): what a page puts
    // on the view later goes under it.
    static bool isOverlay(const QWidget* widget);
    // Takes an overlay off its window at once and deletes it later.
    static void removeOverlay(QWidget* overlay);
};

#pragma once

#include <QWidget>

#include "QWExport.h"

class QPlainTextEdit;
class QTabWidget;

// The debug page the dot opens when the app gives it nothing else: the recent console lines,
// the user defaults (secret-looking values masked) and the environment the app runs in.
class QWFLEXDOTVIEW_EXPORT QWDebugExplorerPage : public QWidget {
    Q_OBJECT
public:
    explicit QWDebugExplorerPage(QWidget* parent = nullptr);

    // Opens the page over window, filling it; an open page is brought to the front and refreshed.
    static QWDebugExplorerPage* showOver(QWidget* window);

    void reload();
    QString logText() const;
    QString settingsText() const;
    QString environmentText() const;

private:
    QTabWidget* m_tabs = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QPlainTextEdit* m_settings = nullptr;
    QPlainTextEdit* m_environment = nullptr;
};

#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// Images of the shell by name: "common_tab_oven_s" is :/images/shell/common_tab_oven_s.svg,
// falling back to the shared widgets' images. Drawn sharp at the screen's scale; a name that
// names no image gives a null pixmap.
class KOShellImages {
public:
    static QPixmap pixmapNamed(const QString& name, const QSize& size = QSize());
    static bool exists(const QString& name);
};

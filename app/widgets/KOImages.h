#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// Images of the shared widgets by name, found by the kit's image finder ("menu_icon_search" is
// :/images/widgets/menu_icon_search.svg), drawn at the screen's scale. A name that names no
// image gives a null image.
class KOImages {
public:
    static QPixmap pixmapNamed(const QString& name, const QSize& size = QSize());
    static QImage imageNamed(const QString& name, const QSize& size = QSize());
    // The size the image is drawn at by default, in points.
    static QSize naturalSize(const QString& name);
};

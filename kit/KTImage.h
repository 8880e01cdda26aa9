#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// Images by name from the app's resources (":/images/<area>/<name>.svg" or ".png", with "@2x"
// and "@3x" PNG variants), as the app names them: a name is the file name without folder,
// extension and scale suffix. SVG is preferred and drawn at the size asked for.
class KTImage {
public:
    static bool exists(const QString& name);
    // The resource file behind a name, or an empty string.
    static QString pathFor(const QString& name);
    // The image at size (logical points; an invalid size takes the image's own size) for the
    // screen's pixel ratio (or dpr when given). A null pixmap when there is no such image.
    static QPixmap named(const QString& name, const QSize& size = QSize(), qreal dpr = 0);
    // The image's own size in points.
    static QSize naturalSize(const QString& name);

    // The language variant of a name: "<base>_<language>" (the current language unless given),
    // else "<base>_en_US", else base itself.
    static QString languageVariant(const QString& base, const QString& language = QString());
    // The theme variant: "<base><suffix>" when such an image exists, else base.
    static QString themeVariant(const QString& base, const QString& suffix);

    // Where names are looked up (":/images" by default). Tests point it at their own folders.
    static void setSearchRoots(const QStringList& roots);
    static void reloadIndex();
};

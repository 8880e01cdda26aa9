#include "widgets/KOShellImages.h"

#include <KTImage.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace {
QString shellPath(const QString& name) {
    const QString path = QStringLiteral(":/images/shell/%1.svg").arg(name);
    return QFile::exists(path) ? path : QString();
}
} // namespace

bool KOShellImages::exists(const QString& name) {
    return !shellPath(name).isEmpty() || !KTImage::naturalSize(name).isEmpty();
}

QPixmap KOShellImages::pixmapNamed(const QString& name, const QSize& requested) {
    if (shellPath(name).isEmpty())
        return KTImage::named(name, requested);
    // The shell's own pictures are drawn at twice the scale at least; the kit's image cache keeps
    // each, so the tab bar's asking again on every change of its colours draws nothing anew.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return KTImage::named(name, requested, screen ? qMax<qreal>(2.0, screen->devicePixelRatio()) : 2.0);
}

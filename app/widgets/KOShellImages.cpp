#include "widgets/KOShellImages.h"

#include <KTImage.h>

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QSvgRenderer>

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
    const QString path = shellPath(name);
    if (path.isEmpty())
        return KTImage::named(name, requested);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpr = screen ? qMax<qreal>(2.0, screen->devicePixelRatio()) : 2.0;
    // The tab bar asks for each of its pictures again on every change of its colours: each is
    // drawn once.
    const QString key = QStringLiteral("ko_shell:%1:%2x%3@%4")
                            .arg(name)
                            .arg(requested.width())
                            .arg(requested.height())
                            .arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QSvgRenderer renderer(path);
    const QSize size = requested.isValid() ? requested : renderer.defaultSize();
    pixmap = QPixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

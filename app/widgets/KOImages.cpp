#include "widgets/KOImages.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

namespace {

QString pathFor(const QString& name) {
    for (const QString& dir : {QStringLiteral(":/images/widgets/"), QStringLiteral(":/images/")}) {
        for (const QString& ext : {QStringLiteral(".svg"), QStringLiteral(".png")}) {
            const QString p = dir + name + ext;
            if (QFile::exists(p))
                return p;
        }
    }
    return {};
}

qreal screenScale() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? qMax<qreal>(2.0, s->devicePixelRatio()) : 2.0;
}

} // namespace

QSize KOImages::naturalSize(const QString& name) {
    const QString path = pathFor(name);
    if (path.isEmpty())
        return {};
    if (path.endsWith(QLatin1String(".svg")))
        return QSvgRenderer(path).defaultSize();
    return QImage(path).size();
}

QPixmap KOImages::pixmapNamed(const QString& name, const QSize& requested) {
    const QString path = pathFor(name);
    if (path.isEmpty())
        return {};
    const QSize size = requested.isValid() ? requested : naturalSize(name);
    const qreal scale = screenScale();
    QPixmap pm(size * scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (path.endsWith(QLatin1String(".svg")))
        QSvgRenderer(path).render(&p, QRectF(QPointF(0, 0), QSizeF(pm.size())));
    else
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(pm.size())), QImage(path));
    p.end();
    pm.setDevicePixelRatio(scale);
    return pm;
}

QImage KOImages::imageNamed(const QString& name, const QSize& size) {
    return pixmapNamed(name, size).toImage();
}

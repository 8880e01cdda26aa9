#include "KTImage.h"

#include "KTLocalization.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QSemaphore>
#include <QSvgRenderer>
#include <QThreadPool>
#include <optional>

namespace {

struct Entry {
    QString path;
    int scale = 1; // 1, 2 or 3 for PNGs; 0 for SVG
    // The size in points, read from the file on first use: an image view asks for it on every
    // paint, and reading it parses the whole SVG.
    mutable std::optional<QSize> natural;
};

struct Index {
    QStringList roots{QStringLiteral(":/images")};
    QHash<QString, Entry> byName;
    bool built = false;

    void add(const QString& path, const QString& file) {
        const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0)
            return;
        const QStringView suffix = QStringView(file).mid(dot + 1);
        int scale = 1;
        if (suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
            scale = 0;
        else if (suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) != 0 &&
                 suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) != 0)
            return;
        QString name = file.left(dot);
        if (scale && (name.endsWith(QLatin1String("@2x")) || name.endsWith(QLatin1String("@3x")))) {
            scale = name.at(name.size() - 2).digitValue();
            name.chop(3);
        }
        auto existing = byName.constFind(name);
        // SVG wins; among bitmaps the sharpest.
        if (existing == byName.constEnd() ||
            (existing->scale != 0 && (scale == 0 || scale > existing->scale)))
            byName.insert(name, Entry{path, scale, std::nullopt});
    }
    void build() {
        byName.clear();
        // Suffixes are compared here rather than through name filters, which match every file
        // against a regular expression: the index is built before the first screen is painted.
        for (const QString& root : std::as_const(roots))
            for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
                const QString path = it.next();
                add(path, it.fileName());
            }
        built = true;
    }
    const Entry* find(const QString& name) {
        if (!built)
            build();
        auto it = byName.constFind(name);
        return it == byName.constEnd() ? nullptr : &*it;
    }
};

Index& index() {
    static Index i;
    return i;
}

qreal screenRatio() {
    if (auto* s = QGuiApplication::primaryScreen())
        return s->devicePixelRatio();
    return 1.0;
}

// An SVG picture drawn at px pixels. Qt's raster engine hands every large fill (about 100 spans,
// some 30 rows of a shape and more) to the global thread pool and waits for it, shape after
// shape, unless it already runs on one of the pool's threads: a tall picture is drawn on one of
// them, so it costs one hand-off instead of one per shape (each a wait for threads to be
// scheduled on a busy machine). Small pictures, and any when the pool has no thread free, are
// drawn here.
QImage drawnSvg(const QString& path, const QSize& px) {
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const auto draw = [&img, &path] {
        QSvgRenderer svg(path);
        QPainter p(&img);
        svg.render(&p);
    };
    QSemaphore drawn;
    if (px.height() >= 48 && QThreadPool::globalInstance()->tryStart([&draw, &drawn] {
            draw();
            drawn.release();
        }))
        drawn.acquire();
    else
        draw();
    return img;
}

} // namespace

void KTImage::setSearchRoots(const QStringList& roots) {
    index().roots = roots;
    index().built = false;
    QPixmapCache::clear();
}

void KTImage::reloadIndex() {
    index().built = false;
    QPixmapCache::clear();
}

bool KTImage::exists(const QString& name) {
    return !name.isEmpty() && index().find(name);
}

QString KTImage::pathFor(const QString& name) {
    const Entry* e = index().find(name);
    return e ? e->path : QString();
}

QSize KTImage::naturalSize(const QString& name) {
    const Entry* e = index().find(name);
    if (!e)
        return {};
    if (!e->natural)
        e->natural =
            e->scale == 0 ? QSvgRenderer(e->path).defaultSize() : QImageReader(e->path).size() / e->scale;
    return *e->natural;
}

QPixmap KTImage::named(const QString& name, const QSize& requested, qreal dpr) {
    const Entry* e = index().find(name);
    if (!e)
        return {};
    if (dpr <= 0)
        dpr = screenRatio();
    const QSize size = requested.isValid() && !requested.isEmpty() ? requested : naturalSize(name);
    const QString key =
        QStringLiteral("kt_img:%1:%2x%3@%4").arg(name).arg(size.width()).arg(size.height()).arg(dpr);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    const QSize px = (QSizeF(size) * dpr).toSize();
    if (e->scale == 0) {
        pm = QPixmap::fromImage(drawnSvg(e->path, px));
    } else {
        QImage img(e->path);
        if (img.size() != px && !px.isEmpty())
            img = img.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pm = QPixmap::fromImage(img);
    }
    pm.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pm);
    return pm;
}

QString KTImage::languageVariant(const QString& base, const QString& language) {
    const QString lang = language.isEmpty() ? KTLocalization::currentLanguage() : language;
    const QString localised = base + QLatin1Char('_') + lang;
    if (exists(localised))
        return localised;
    const QString english = base + QStringLiteral("_en_US");
    if (exists(english))
        return english;
    return base;
}

QString KTImage::themeVariant(const QString& base, const QString& suffix) {
    const QString themed = base + suffix;
    return exists(themed) ? themed : base;
}

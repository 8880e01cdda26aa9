#include "widgets/KOImages.h"

#include "KTImage.h"

// The widgets name their images the way the kit's image finder does; these forward to it.
QSize KOImages::naturalSize(const QString& name) {
    return KTImage::naturalSize(name);
}

QPixmap KOImages::pixmapNamed(const QString& name, const QSize& size) {
    return KTImage::named(name, size);
}

QImage KOImages::imageNamed(const QString& name, const QSize& size) {
    return pixmapNamed(name, size).toImage();
}

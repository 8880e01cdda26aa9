#include "binding/KOQrDecoder.h"

#include <zbar.h>

KOQrDecoder::KOQrDecoder() : m_scanner(zbar::zbar_image_scanner_create()) {
    zbar::zbar_image_scanner_set_config(m_scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(m_scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
}

KOQrDecoder::~KOQrDecoder() {
    zbar::zbar_image_scanner_destroy(m_scanner);
}

QStringList KOQrDecoder::scan(const QImage& image) {
    QStringList texts;
    if (image.isNull())
        return texts;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = gray.width();
    const int height = gray.height();
    // zbar wants tightly packed rows; QImage pads them to 32 bits.
    QByteArray packed(qsizetype(width) * height, Qt::Uninitialized);
    for (int y = 0; y < height; ++y)
        memcpy(packed.data() + qsizetype(y) * width, gray.constScanLine(y), size_t(width));

    zbar::zbar_image_t* zimage = zbar::zbar_image_create();
    zbar::zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(zimage, unsigned(width), unsigned(height));
    zbar::zbar_image_set_data(zimage, packed.constData(), size_t(packed.size()), nullptr);
    if (zbar::zbar_scan_image(m_scanner, zimage) > 0) {
        for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(zimage); symbol;
             symbol = zbar::zbar_symbol_next(symbol)) {
            if (zbar::zbar_symbol_get_type(symbol) != zbar::ZBAR_QRCODE)
                continue;
            const char* data = zbar::zbar_symbol_get_data(symbol);
            const unsigned length = zbar::zbar_symbol_get_data_length(symbol);
            texts.append(QString::fromUtf8(data, qsizetype(length)));
        }
    }
    zbar::zbar_image_destroy(zimage);
    return texts;
}

QStringList KOQrDecoder::decode(const QImage& image) {
    KOQrDecoder decoder;
    return decoder.scan(image);
}

/*
 * Reads the QR codes in one picture through ZBar's C functions, called by way of a table of
 * pointers that is filled once. The constructor makes a scanner limited to QR codes; each scan
 * turns the picture into packed 8-bit gray, wraps it in a ZBar image, collects the texts and
 * destroys that image again. The scanner stays for the next picture, while the static decode()
 * makes and drops one per call.
 */
#include "binding/KOQrDecoder.h"

#include <zbar.h>

#include <KTSystemLibrary.h>

namespace {

// ZBar's functions, looked up when the first decoder is made: only the scan page reads codes, and
// the library (with the video and image libraries it brings) need not load with every start.
struct ZbarLibrary {
    // Each pointer takes its type from the header's declaration, so the compiler checks a call
    // through it like a direct one. A function added here also needs its resolve line below.
    decltype(&zbar::zbar_image_scanner_create) zbar_image_scanner_create = nullptr;
    decltype(&zbar::zbar_image_scanner_set_config) zbar_image_scanner_set_config = nullptr;
    decltype(&zbar::zbar_image_scanner_destroy) zbar_image_scanner_destroy = nullptr;
    decltype(&zbar::zbar_image_create) zbar_image_create = nullptr;
    decltype(&zbar::zbar_image_set_format) zbar_image_set_format = nullptr;
    decltype(&zbar::zbar_image_set_size) zbar_image_set_size = nullptr;
    decltype(&zbar::zbar_image_set_data) zbar_image_set_data = nullptr;
    decltype(&zbar::zbar_scan_image) zbar_scan_image = nullptr;
    decltype(&zbar::zbar_image_first_symbol) zbar_image_first_symbol = nullptr;
    decltype(&zbar::zbar_symbol_next) zbar_symbol_next = nullptr;
    decltype(&zbar::zbar_symbol_get_type) zbar_symbol_get_type = nullptr;
    decltype(&zbar::zbar_symbol_get_data) zbar_symbol_get_data = nullptr;
    decltype(&zbar::zbar_symbol_get_data_length) zbar_symbol_get_data_length = nullptr;
    decltype(&zbar::zbar_image_destroy) zbar_image_destroy = nullptr;
};

const ZbarLibrary& zbarLibrary() {
    // A function-local static is initialised once even when several threads arrive together, so
    // decoders on different threads can share the table.
    static const ZbarLibrary functions = [] {
        KTSystemLibrary library(QStringLiteral("zbar"), 0);
        ZbarLibrary f;
        library.resolve(f.zbar_image_scanner_create, "zbar_image_scanner_create");
        library.resolve(f.zbar_image_scanner_set_config, "zbar_image_scanner_set_config");
        library.resolve(f.zbar_image_scanner_destroy, "zbar_image_scanner_destroy");
        library.resolve(f.zbar_image_create, "zbar_image_create");
        library.resolve(f.zbar_image_set_format, "zbar_image_set_format");
        library.resolve(f.zbar_image_set_size, "zbar_image_set_size");
        library.resolve(f.zbar_image_set_data, "zbar_image_set_data");
        library.resolve(f.zbar_scan_image, "zbar_scan_image");
        library.resolve(f.zbar_image_first_symbol, "zbar_image_first_symbol");
        library.resolve(f.zbar_symbol_next, "zbar_symbol_next");
        library.resolve(f.zbar_symbol_get_type, "zbar_symbol_get_type");
        library.resolve(f.zbar_symbol_get_data, "zbar_symbol_get_data");
        library.resolve(f.zbar_symbol_get_data_length, "zbar_symbol_get_data_length");
        library.resolve(f.zbar_image_destroy, "zbar_image_destroy");
        return f;
    }();
    return functions;
}

} // namespace

KOQrDecoder::KOQrDecoder() : m_scanner(zbarLibrary().zbar_image_scanner_create()) {
    // ZBAR_NONE addresses every symbology: all are switched off first, then QR alone on. In the
    // other order this call would switch QR off too.
    zbarLibrary().zbar_image_scanner_set_config(m_scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbarLibrary().zbar_image_scanner_set_config(m_scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
}

KOQrDecoder::~KOQrDecoder() {
    zbarLibrary().zbar_image_scanner_destroy(m_scanner);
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
    // For a width of 5, the rows of gray start 8 bytes apart but those of packed only 5, so each
    // is copied by itself: row 2 goes to offset 10.
    for (int y = 0; y < height; ++y)
        memcpy(packed.data() + qsizetype(y) * width, gray.constScanLine(y), size_t(width));

    zbar::zbar_image_t* zimage = zbarLibrary().zbar_image_create();
    zbarLibrary().zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbarLibrary().zbar_image_set_size(zimage, unsigned(width), unsigned(height));
    // No cleanup handler is given, so ZBar does not free the bytes: packed keeps owning them and
    // must live until zimage is destroyed.
    zbarLibrary().zbar_image_set_data(zimage, packed.constData(), size_t(packed.size()), nullptr);
    // Zero means nothing was found and a negative result is an error; both leave the list empty,
    // as a null picture does.
    if (zbarLibrary().zbar_scan_image(m_scanner, zimage) > 0) {
        for (const zbar::zbar_symbol_t* symbol = zbarLibrary().zbar_image_first_symbol(zimage); symbol;
             symbol = zbarLibrary().zbar_symbol_next(symbol)) {
            if (zbarLibrary().zbar_symbol_get_type(symbol) != zbar::ZBAR_QRCODE)
                continue;
            const char* data = zbarLibrary().zbar_symbol_get_data(symbol);
            const unsigned length = zbarLibrary().zbar_symbol_get_data_length(symbol);
            // The explicit length keeps zero bytes inside a text. The string is a copy, needed
            // because the symbol's data goes with zimage below.
            texts.append(QString::fromUtf8(data, qsizetype(length)));
        }
    }
    zbarLibrary().zbar_image_destroy(zimage);
    return texts;
}

QStringList KOQrDecoder::decode(const QImage& image) {
    KOQrDecoder decoder;
    return decoder.scan(image);
}

#pragma once

#include <QImage>
#include <QStringList>

namespace zbar {
struct zbar_image_scanner_s;
}

// Finds QR codes in a picture (a camera frame) and returns their
// texts, in the order the decoder met them. Texts are read as UTF-8. An instance keeps one
// scanner for many pictures (a camera page decodes frame after frame); an instance is used by
// one thread at a time.
class KOQrDecoder {
public:
    KOQrDecoder();
    ~KOQrDecoder();
    KOQrDecoder(const KOQrDecoder&) = delete;
    KOQrDecoder& operator=(const KOQrDecoder&) = delete;

    QStringList scan(const QImage& image);

    // One picture with a scanner of its own.
    static QStringList decode(const QImage& image);

private:
    zbar::zbar_image_scanner_s* m_scanner = nullptr;
};

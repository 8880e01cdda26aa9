#pragma once

#include <QImage>
#include <QStringList>

// Finds QR codes in a picture (a camera frame or a file the user picked) and returns their
// texts, in the order the decoder met them. Texts are read as UTF-8.
class KOQrDecoder {
public:
    static QStringList decode(const QImage& image);
};

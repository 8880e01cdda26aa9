// Feeds arbitrary files to the notification pictures' check and rewrite, the app's own readers of
// PNG chunks, GIF blocks and LZW codes and its driver of libjpeg, and checks what the service
// relies on: nothing read past what the file holds, a picture kept is PNG or GIF within the
// limits, and what is kept is itself a whole picture by the same rules, kept again as the same
// picture (so the writer writes only what the reader takes).
#include "shell/NotificationPicture.h"

#include <KTFreedMemory.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>
#include <zlib.h>

// Giving freed memory back walks the whole heap: at every input it would leave no time to fuzz.
void KTFreedMemory::giveBack() {}

namespace {

constexpr qint64 kFuzzedDecodedBytes = 4 * 1024 * 1024;

void check(bool condition) {
    if (!condition)
        std::abort();
}

quint32 bigEndian32(const char* p) {
    const auto* u = reinterpret_cast<const uchar*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// Writes a sound checksum into every PNG chunk that lies whole inside the file: a mutation of a
// chunk's body then reaches the code after the checksum's check instead of stopping there.
void repairPngChecksums(QByteArray& file) {
    if (!file.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return;
    for (qsizetype at = 8; file.size() - at >= 12;) {
        const quint32 length = bigEndian32(file.constData() + at);
        if (length > quint32(file.size() - at - 12))
            return;
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(file.constData() + at + 4), uInt(4 + length)));
        for (int i = 0; i < 4; ++i)
            file[at + 8 + qsizetype(length) + i] = char((crc >> (24 - 8 * i)) & 0xFF);
        at += 12 + qsizetype(length);
    }
}

// What the rewrite keeps of file: its format and its bytes, or nothing.
QByteArray keptFrom(const QByteArray& file, QByteArray* kept) {
    QByteArray input = file;
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    kept->clear();
    QBuffer out(kept);
    out.open(QIODevice::WriteOnly);
    return NotificationPicture::writeAnew(&in, &out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte: whether a PNG's checksums are repaired first. The rest is the file.
    QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1)
        repairPngChecksums(file);

    const qint64 decoded = NotificationPicture::decodedBytes(file);
    check(decoded >= -1);
    QByteArray input = file;
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    const qint64 held = NotificationPicture::heldBytes(&in);
    check(held == (decoded < 0 || decoded > NotificationPicture::MaxDecodedBytes
                       ? -1
                       : file.size() + decoded + NotificationPicture::WorkBytes));
    // The readers are what is fuzzed here: a picture of many megapixels would spend a second of
    // the run in Qt's and zlib's work for each input, and reaches only the header's reading.
    if (decoded > kFuzzedDecodedBytes)
        return 0;
    QByteArray kept;
    const QByteArray format = keptFrom(file, &kept);
    if (format.isEmpty())
        return 0;
    check(format == "png" || format == "gif");
    check(decoded >= 0 && decoded <= NotificationPicture::MaxDecodedBytes);
    check(!kept.isEmpty());

    // What is kept reads as what it is named, and the rewrite takes it whole and keeps it as it is.
    QBuffer keptBuffer(&kept);
    keptBuffer.open(QIODevice::ReadOnly);
    QImageReader reader(&keptBuffer, format);
    reader.setDecideFormatFromContent(false);
    QImage first;
    check(reader.read(&first));
    check(first.width() <= NotificationPicture::MaxSide && first.height() <= NotificationPicture::MaxSide);
    QByteArray again;
    check(keptFrom(kept, &again) == format);
    check(again == kept);
    return 0;
}

#include "shell/NotificationPicture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <zlib.h>

namespace {

quint32 bigEndian32(const uchar* p) {
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint32 littleEndian16(const uchar* p) {
    return quint32(p[0]) | (quint32(p[1]) << 8);
}

bool withinLimits(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= NotificationPicture::MaxSide &&
           height <= NotificationPicture::MaxSide;
}

// Every frame decoded by Qt, as the notification will show it.
bool qtDecodesEveryFrame(const QByteArray& data, const char* format, int frames) {
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    for (int i = 0; i < frames; ++i) {
        QImage frame;
        if (!reader.read(&frame) || frame.isNull())
            return false;
    }
    return true;
}

// --- PNG: chunks with sound checksums from the header to IEND at the file's last byte, and image
// data that inflates to exactly the rows the header announces.

// The bytes of filtered rows a PNG of this header holds, or -1 for a header no decoder takes.
qint64 pngRawSize(quint32 width, quint32 height, int depth, int colourType, int interlace) {
    int channels = 0;
    switch (colourType) {
    case 0:
        channels = 1;
        break;
    case 2:
        channels = 3;
        break;
    case 3:
        channels = 1;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        return -1;
    }
    const bool depthFits =
        (depth == 8 || depth == 16 ||
         (depth < 8 && (colourType == 0 || colourType == 3) && (depth == 1 || depth == 2 || depth == 4))) &&
        !(colourType == 3 && depth == 16);
    if (!depthFits || interlace > 1)
        return -1;
    const qint64 bitsPerPixel = qint64(channels) * depth;
    auto rows = [&](qint64 w, qint64 h) { return w > 0 && h > 0 ? h * (1 + (w * bitsPerPixel + 7) / 8) : 0; };
    if (interlace == 0)
        return rows(width, height);
    // The seven passes of an interlaced picture, each its own set of rows.
    static const int startX[] = {0, 4, 0, 2, 0, 1, 0}, startY[] = {0, 0, 4, 0, 2, 0, 1};
    static const int stepX[] = {8, 8, 4, 4, 2, 2, 1}, stepY[] = {8, 8, 8, 4, 4, 2, 2};
    qint64 total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        const qint64 w =
            width > quint32(startX[pass]) ? (width - startX[pass] + stepX[pass] - 1) / stepX[pass] : 0;
        const qint64 h =
            height > quint32(startY[pass]) ? (height - startY[pass] + stepY[pass] - 1) / stepY[pass] : 0;
        total += rows(w, h);
    }
    return total;
}

class Inflater {
public:
    explicit Inflater(qint64 expected) : m_expected(expected) { m_ok = inflateInit(&m_stream) == Z_OK; }
    ~Inflater() { inflateEnd(&m_stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Feeds one IDAT chunk; false once the stream is broken, ended before its data did, or gives
    // more than the header announces.
    bool feed(const uchar* data, quint32 size) {
        if (!m_ok || (m_ended && size > 0))
            return m_ok = false;
        m_stream.next_in = const_cast<Bytef*>(data);
        m_stream.avail_in = size;
        while (m_ok && m_stream.avail_in > 0 && !m_ended) {
            m_stream.next_out = m_scratch.data();
            m_stream.avail_out = uInt(m_scratch.size());
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            m_produced += qint64(m_scratch.size() - m_stream.avail_out);
            if (status == Z_STREAM_END)
                m_ended = true;
            else if (status != Z_OK && status != Z_BUF_ERROR)
                m_ok = false;
            if (m_produced > m_expected)
                m_ok = false;
        }
        // Data after the end of the stream inside the picture's own chunks.
        if (m_ended && m_stream.avail_in > 0)
            m_ok = false;
        return m_ok;
    }
    bool whole() const { return m_ok && m_ended && m_produced == m_expected; }

private:
    z_stream m_stream{};
    std::array<Bytef, 64 * 1024> m_scratch{};
    qint64 m_expected;
    qint64 m_produced = 0;
    bool m_ok = false;
    bool m_ended = false;
};

bool isWholePng(const QByteArray& data) {
    const auto* d = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    std::unique_ptr<Inflater> image;
    bool dataSeen = false, dataEnded = false;
    for (qsizetype at = 8;;) {
        if (size - at < 12)
            return false;
        const quint32 length = bigEndian32(d + at);
        if (length > 0x7fffffffU || size - at - 12 < qsizetype(length))
            return false;
        const uchar* type = d + at + 4;
        const uchar* body = type + 4;
        if (crc32(crc32(0, nullptr, 0), type, 4 + length) != bigEndian32(body + length))
            return false;
        const QByteArray name(reinterpret_cast<const char*>(type), 4);
        if (!image) {
            // The header comes first.
            if (name != "IHDR" || length != 13)
                return false;
            const quint32 width = bigEndian32(body), height = bigEndian32(body + 4);
            if (!withinLimits(width, height) || body[10] != 0 || body[11] != 0)
                return false;
            const qint64 raw = pngRawSize(width, height, body[8], body[9], body[12]);
            if (raw <= 0)
                return false;
            image = std::make_unique<Inflater>(raw);
        } else if (name == "IDAT") {
            // The image data is one run of chunks.
            if (dataEnded || !image->feed(body, length))
                return false;
            dataSeen = true;
        } else {
            dataEnded = dataSeen;
            if (name == "IEND")
                return length == 0 && at + 12 == size && image->whole();
        }
        at += 12 + qsizetype(length);
    }
}

// --- GIF: blocks from the screen descriptor to the trailer at the file's last byte, every frame's
// compressed data giving exactly its pixels.

// True when the LZW stream of a frame gives exactly `pixels` pixels and ends with the stream's
// end code in its last byte, or with that byte.
bool lzwGivesExactly(const QByteArray& stream, int minimumCodeSize, qint64 pixels) {
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    std::array<quint16, 4096> length{}; // how many pixels each code stands for
    for (int i = 0; i < clear; ++i)
        length[i] = 1;
    int codeSize = minimumCodeSize + 1;
    int next = end + 1;
    int previous = -1;
    qint64 produced = 0;
    quint32 bits = 0;
    int bitCount = 0;
    qsizetype at = 0;
    for (;;) {
        while (bitCount < codeSize) {
            if (at >= stream.size())
                return produced == pixels;
            bits |= quint32(uchar(stream[at++])) << bitCount;
            bitCount += 8;
        }
        const int code = int(bits & ((1U << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;
        if (code == clear) {
            codeSize = minimumCodeSize + 1;
            next = end + 1;
            previous = -1;
            continue;
        }
        if (code == end)
            return produced == pixels && at == stream.size();
        if (previous < 0) {
            if (code >= clear)
                return false;
            produced += 1;
        } else if (code < next) {
            produced += length[code];
            if (next < 4096)
                length[next++] = quint16(length[previous] + 1);
        } else if (code == next && next < 4096) {
            length[next] = quint16(length[previous] + 1);
            produced += length[next++];
        } else {
            return false;
        }
        if (produced > pixels)
            return false;
        if (next == (1 << codeSize) && codeSize < 12)
            ++codeSize;
        previous = code;
    }
}

// The data of the sub-blocks starting at `at`, which is left after their terminator; false when
// they run past the file.
bool readSubBlocks(const QByteArray& data, qsizetype& at, QByteArray* collected) {
    for (;;) {
        if (at >= data.size())
            return false;
        const int length = uchar(data[at++]);
        if (length == 0)
            return true;
        if (data.size() - at < length)
            return false;
        if (collected)
            collected->append(data.constData() + at, length);
        at += length;
    }
}

bool isWholeGif(const QByteArray& data, int* frames) {
    const auto* d = reinterpret_cast<const uchar*>(data.constData());
    if (data.size() < 13)
        return false;
    const quint32 width = littleEndian16(d + 6), height = littleEndian16(d + 8);
    if (!withinLimits(width, height))
        return false;
    qsizetype at = 13;
    if (d[10] & 0x80)
        at += qsizetype(3) << ((d[10] & 7) + 1);
    qint64 pixels = 0;
    *frames = 0;
    while (at < data.size()) {
        const uchar block = d[at++];
        if (block == 0x3B)
            return at == data.size() && *frames > 0;
        if (block == 0x21) {
            if (at >= data.size())
                return false;
            ++at; // the extension's label
            if (!readSubBlocks(data, at, nullptr))
                return false;
        } else if (block == 0x2C) {
            if (data.size() - at < 10)
                return false;
            const quint32 left = littleEndian16(d + at), top = littleEndian16(d + at + 2);
            const quint32 w = littleEndian16(d + at + 4), h = littleEndian16(d + at + 6);
            const uchar flags = d[at + 8];
            at += 9;
            if (w == 0 || h == 0 || left + w > width || top + h > height)
                return false;
            if (flags & 0x80)
                at += qsizetype(3) << ((flags & 7) + 1);
            if (at >= data.size())
                return false;
            const int minimumCodeSize = d[at++];
            if (minimumCodeSize < 2 || minimumCodeSize > 8)
                return false;
            // Each frame is drawn on the whole screen.
            pixels += qint64(width) * height;
            if (++*frames > NotificationPicture::MaxFrames || pixels > NotificationPicture::MaxPixels)
                return false;
            QByteArray stream;
            if (!readSubBlocks(data, at, &stream) || !lzwGivesExactly(stream, minimumCodeSize, qint64(w) * h))
                return false;
        } else {
            return false;
        }
    }
    return false;
}

// --- JPEG: libjpeg itself, told to count its warnings as failures. Qt's reader takes a scan cut
// short ("premature end of data segment") or bytes between segments as a warning and shows a
// picture filled with grey, and it never says where it stopped reading; the library's own error
// manager tells both.

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf exit;
    bool warned;
};

[[noreturn]] void jpegFailed(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->exit, 1);
}

void jpegMessage(j_common_ptr info, int level) {
    if (level < 0)
        reinterpret_cast<JpegErrors*>(info->err)->warned = true;
}

void jpegQuiet(j_common_ptr) {}

// Only plain C objects live here: a failure leaves through longjmp.
bool isWholeJpeg(const uchar* data, unsigned long size) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegMessage;
    errors.manager.output_message = jpegQuiet;
    errors.warned = false;
    if (setjmp(errors.exit)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    bool whole = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK &&
                 withinLimits(info.image_width, info.image_height) && !errors.warned;
    if (whole) {
        // A progressive picture keeps all its coefficients; more than this is no notification's.
        info.mem->max_memory_to_use = 160L * 1024 * 1024;
        jpeg_start_decompress(&info);
        JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                   info.output_width * JDIMENSION(info.output_components), 1);
        while (!errors.warned && info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, row, 1);
        if (!errors.warned)
            jpeg_finish_decompress(&info);
        // Read to its end marker, which is the file's last byte.
        whole = !errors.warned && info.src->bytes_in_buffer == 0;
    }
    jpeg_destroy_decompress(&info);
    return whole;
}

} // namespace

bool NotificationPicture::isWhole(const QByteArray& data) {
    if (data.size() > MaxBytes)
        return false;
    if (data.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return isWholePng(data) && qtDecodesEveryFrame(data, "png", 1);
    if (data.startsWith(QByteArray("\xff\xd8\xff", 3)))
        return isWholeJpeg(reinterpret_cast<const uchar*>(data.constData()),
                           static_cast<unsigned long>(data.size()));
    int frames = 0;
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return isWholeGif(data, &frames) && qtDecodesEveryFrame(data, "gif", frames);
    return false;
}

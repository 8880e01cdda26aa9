#include "shell/NotificationPicture.h"

#include <KTFreedMemory.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSemaphore>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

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

// True when data is a whole PNG; its pixels alone, the chunks the decoder draws them from, go into
// pixels. Text, colour profiles and chunks of anyone's own never reach the decoder, nor the
// picture written anew.
bool isWholePng(const QByteArray& data, QByteArray* pixels) {
    static const QByteArrayList drawnFrom = {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"};
    const auto* d = reinterpret_cast<const uchar*>(data.constData());
    *pixels = data.left(8);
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
        if (drawnFrom.contains(name))
            pixels->append(reinterpret_cast<const char*>(d + at), 12 + qsizetype(length));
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

// Decodes the LZW stream of a frame into its colour indices (into indices, when given). True when
// it gives exactly `pixels` of them and ends with the stream's end code in its last byte, or one
// byte before it: some encoders write a bit more after the end code, which a whole byte takes when
// the code ended on a byte's edge. Without an end code the stream ends with its last byte.
bool lzwDecode(const QByteArray& stream, int minimumCodeSize, qint64 pixels, QByteArray* indices) {
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    // Each code stands for its prefix's string and one index more.
    std::array<quint16, 4096> length{}, prefix{};
    std::array<uchar, 4096> last{}, first{};
    for (int i = 0; i < clear; ++i) {
        length[i] = 1;
        last[i] = first[i] = uchar(i);
    }
    if (indices)
        indices->resize(pixels);
    int codeSize = minimumCodeSize + 1;
    int next = end + 1;
    int previous = -1;
    qint64 produced = 0;
    quint32 bits = 0;
    int bitCount = 0;
    qsizetype at = 0;
    auto put = [&](int code) {
        if (produced + length[code] > pixels)
            return false;
        if (indices) {
            uchar* out = reinterpret_cast<uchar*>(indices->data()) + produced;
            for (int k = length[code] - 1, c = code; k >= 0; --k, c = prefix[c])
                out[k] = last[c];
        }
        produced += length[code];
        return true;
    };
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
            return produced == pixels && stream.size() - at <= 1;
        if (previous < 0) {
            if (code >= clear)
                return false;
        } else if (code < next || (code == next && next < 4096)) {
            if (next < 4096) {
                prefix[next] = quint16(previous);
                first[next] = first[previous];
                last[next] = first[code == next ? previous : code];
                length[next] = quint16(length[previous] + 1);
                ++next;
            }
        } else {
            return false;
        }
        if (!put(code))
            return false;
        if (next == (1 << codeSize) && codeSize < 12)
            ++codeSize;
        previous = code;
    }
}

// Compresses a frame's colour indices as a GIF's LZW stream, in sub-blocks ended by an empty one.
QByteArray lzwEncode(const QByteArray& indices, int minimumCodeSize) {
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    // The strings met so far: (code of the string, index that follows) -> code, in open addressing.
    constexpr int kSlots = 8192;
    std::vector<qint32> keys(kSlots, -1);
    std::vector<quint16> codes(kSlots);
    QByteArray out;
    quint32 bits = 0;
    int bitCount = 0;
    // The reader's code width, followed code by code as the reader will (it adds each string one
    // code later than this side does).
    int codeSize = minimumCodeSize + 1;
    int readerNext = end + 1;
    bool firstAfterClear = true;
    auto emitCode = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += codeSize;
        while (bitCount >= 8) {
            out += char(bits & 0xFF);
            bits >>= 8;
            bitCount -= 8;
        }
        if (code == clear) {
            codeSize = minimumCodeSize + 1;
            readerNext = end + 1;
            firstAfterClear = true;
            return;
        }
        if (!firstAfterClear && readerNext < 4096)
            ++readerNext;
        firstAfterClear = false;
        if (readerNext == (1 << codeSize) && codeSize < 12)
            ++codeSize;
    };
    int next = end + 1;
    emitCode(clear);
    if (!indices.isEmpty()) {
        int string = uchar(indices[0]);
        for (qsizetype i = 1; i < indices.size(); ++i) {
            const int index = uchar(indices[i]);
            const qint32 key = (string << 8) | index;
            int slot = int((quint32(key) * 2654435761U) >> 19) & (kSlots - 1);
            while (keys[slot] != -1 && keys[slot] != key)
                slot = (slot + 1) & (kSlots - 1);
            if (keys[slot] == key) {
                string = codes[slot];
                continue;
            }
            emitCode(string);
            if (next < 4096) {
                keys[slot] = key;
                codes[slot] = quint16(next++);
            } else {
                emitCode(clear);
                std::fill(keys.begin(), keys.end(), -1);
                next = end + 1;
            }
            string = index;
        }
        emitCode(string);
    }
    emitCode(end);
    if (bitCount > 0)
        out += char(bits & 0xFF);
    QByteArray blocks;
    blocks.reserve(out.size() + out.size() / 255 + 2);
    for (qsizetype at = 0; at < out.size(); at += 255) {
        const qsizetype size = qMin<qsizetype>(255, out.size() - at);
        blocks += char(size);
        blocks.append(out.constData() + at, size);
    }
    blocks += '\0';
    return blocks;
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

// A frame as the walk meets it, with what the control blocks before it set: a reader keeps the
// transparent index and the delay from one frame to the next until another control block says
// otherwise, and forgets the disposal once it has done it.
struct GifFrame {
    int number = 0;
    quint32 left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    // Where the frame's own colour table starts, and its colours; none when it draws from the
    // global one.
    qsizetype table = 0;
    int colours = 0;
    int minimumCodeSize = 0;
    QByteArray stream; // the compressed indices
    int transparent = -1;
    int disposal = 0; // 0 to 3; a reader takes any other as 0
    int delay = 10;   // in hundredths of a second; a reader takes 0 and 1 as 10
};

// The screen: its size, its global colour table (where it starts and its colours, none when colours
// is 0) and its background index.
struct GifScreen {
    quint32 width = 0, height = 0;
    qsizetype table = 13;
    int colours = 0;
    int background = 0;
};

int gifColours(uchar flags) {
    return (flags & 0x80) ? 2 << (flags & 7) : 0;
}

// Walks a GIF's blocks from the screen descriptor to the trailer at the file's last byte, handing
// each frame to onFrame (which may stop the walk), and the animation's loop block, the last of
// them, to loop. Comments, text and other applications' blocks are passed over.
template <class OnFrame>
bool walkGif(const QByteArray& data, GifScreen* screen, QByteArray* loop, int* frames, OnFrame onFrame) {
    const auto* d = reinterpret_cast<const uchar*>(data.constData());
    if (data.size() < 13)
        return false;
    screen->width = littleEndian16(d + 6);
    screen->height = littleEndian16(d + 8);
    screen->colours = gifColours(d[10]);
    screen->background = d[11];
    if (!withinLimits(screen->width, screen->height))
        return false;
    qsizetype at = 13 + 3 * qsizetype(screen->colours);
    if (at > data.size())
        return false;
    GifFrame frame;
    qint64 pixels = 0;
    *frames = 0;
    while (at < data.size()) {
        const uchar block = d[at++];
        if (block == 0x3B)
            return at == data.size() && *frames > 0;
        if (block == 0x21) {
            if (at >= data.size())
                return false;
            const uchar label = d[at++];
            const qsizetype start = at;
            if (!readSubBlocks(data, at, nullptr))
                return false;
            const QByteArray blocks = data.mid(start, at - start);
            if (label == 0xF9 && blocks.size() == 6 && blocks[0] == 4) {
                const uchar flags = uchar(blocks[1]);
                frame.disposal = ((flags >> 2) & 7) <= 3 ? (flags >> 2) & 7 : 0;
                frame.delay = int(littleEndian16(reinterpret_cast<const uchar*>(blocks.constData()) + 2));
                frame.transparent = (flags & 1) ? uchar(blocks[4]) : -1;
            } else if (label == 0xFF && blocks.size() == 17 && blocks[0] == 11 &&
                       blocks.mid(1, 11) == "NETSCAPE2.0" && blocks[12] == 3 && blocks[13] == 1) {
                *loop = char(0x21) + QByteArray(1, char(label)) + blocks;
            }
        } else if (block == 0x2C) {
            if (data.size() - at < 10)
                return false;
            frame.left = littleEndian16(d + at);
            frame.top = littleEndian16(d + at + 2);
            frame.width = littleEndian16(d + at + 4);
            frame.height = littleEndian16(d + at + 6);
            const uchar flags = d[at + 8];
            frame.interlaced = flags & 0x40;
            frame.colours = gifColours(flags);
            frame.table = at + 9;
            at += 9 + 3 * qsizetype(frame.colours);
            if (frame.width == 0 || frame.height == 0 || frame.left + frame.width > screen->width ||
                frame.top + frame.height > screen->height || at >= data.size())
                return false;
            frame.minimumCodeSize = d[at++];
            if (frame.minimumCodeSize < 2 || frame.minimumCodeSize > 8)
                return false;
            // Each frame is drawn on the whole screen.
            pixels += qint64(screen->width) * screen->height;
            if (++*frames > NotificationPicture::MaxFrames || pixels > NotificationPicture::MaxPixels)
                return false;
            frame.stream.clear();
            if (!readSubBlocks(data, at, &frame.stream))
                return false;
            frame.number = *frames - 1;
            if (!onFrame(frame))
                return false;
            frame.disposal = 0;
        } else {
            return false;
        }
    }
    return false;
}

// A colour table as it is written anew, and what each index of the table it replaces (and the
// transparent index of each frame drawing from it) becomes.
struct GifPalette {
    std::vector<QRgb> colours;
    std::array<uchar, 256> renumbered{};
    int transparent = -1;

    int sizeBits() const {
        int bits = 1;
        while ((size_t(1) << bits) < colours.size())
            ++bits;
        return bits;
    }
};

// What a frame shows of its colour table, from the walk's first pass.
struct GifFrameColours {
    std::bitset<256> drawn;
    int table = -1; // the frame whose own table it draws from, or -1 for the global one
    int transparent = -1;
    // A reader fills with the background colour around a first frame smaller than the screen, and a
    // frame's place before the next frame when the frame says so, unless the frame has a
    // transparent index (without a global table there is no background colour to take).
    bool smallerFirst = false;
    bool restoresBackground = false;
};

// Builds a colour table anew from the colours the frames drawing from it show, in the order of
// their values, so that no run of bytes the sender wrote into the table is written again unless it
// is those colours in that order. A reader fills with the background colour (an index into the
// table of the frame at hand) where a frame without transparency says so: that colour comes first,
// under the one background index 0 of every table. The transparent frames' index comes last; its
// colour is drawn (at no opacity) only on the first frame. False when a frame draws a colour its
// table does not have, or needs a background colour its table does not have.
bool rebuildGifPalette(const uchar* table, int colours, int background,
                       const std::vector<GifFrameColours>& frames, int tableOf, GifPalette* palette) {
    auto colourAt = [&](int index) {
        return qRgb(table[3 * index], table[3 * index + 1], table[3 * index + 2]);
    };
    std::bitset<256> shown;
    bool needsBackground = false, transparent = false;
    QRgb transparentColour = qRgb(0, 0, 0);
    for (const GifFrameColours& frame : frames) {
        if (frame.table != tableOf)
            continue;
        const bool last = &frame == &frames.back();
        std::bitset<256> drawn = frame.drawn;
        if (frame.transparent >= 0) {
            drawn.reset(size_t(frame.transparent));
            transparent = true;
        }
        if (&frame == &frames.front() && frame.transparent >= 0)
            transparentColour =
                frame.transparent < colours ? colourAt(frame.transparent) : qRgb(255, 255, 255);
        for (int index = colours; index < 256; ++index)
            if (drawn.test(size_t(index)))
                return false;
        shown |= drawn;
        needsBackground = needsBackground || frame.smallerFirst || (frame.restoresBackground && !last);
    }
    if (needsBackground && background >= colours)
        return false;
    std::vector<QRgb> sorted;
    for (int index = 0; index < colours; ++index)
        if (shown.test(size_t(index)))
            sorted.push_back(colourAt(index));
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    palette->colours.clear();
    if (needsBackground)
        palette->colours.push_back(colourAt(background));
    for (const QRgb colour : sorted)
        if (!needsBackground || colour != palette->colours.front())
            palette->colours.push_back(colour);
    for (int index = 0; index < colours; ++index)
        if (shown.test(size_t(index)))
            palette->renumbered[size_t(index)] =
                uchar(std::find(palette->colours.begin(), palette->colours.end(), colourAt(index)) -
                      palette->colours.begin());
    palette->transparent = -1;
    if (transparent) {
        palette->transparent = int(palette->colours.size());
        palette->colours.push_back(transparentColour);
    }
    if (palette->colours.size() > 256)
        return false;
    palette->colours.resize(size_t(1) << palette->sizeBits(), qRgb(0, 0, 0));
    return true;
}

bool writeGifPalette(const GifPalette& palette, QIODevice* out) {
    QByteArray bytes;
    bytes.reserve(qsizetype(3 * palette.colours.size()));
    for (const QRgb colour : palette.colours) {
        bytes += char(qRed(colour));
        bytes += char(qGreen(colour));
        bytes += char(qBlue(colour));
    }
    return out->write(bytes) == bytes.size();
}

// Whether data is a whole GIF, and how many frames it has.
bool isWholeGif(const QByteArray& data, int* frames) {
    GifScreen screen;
    QByteArray loop;
    return walkGif(data, &screen, &loop, frames, [](const GifFrame& frame) {
        return lzwDecode(frame.stream, frame.minimumCodeSize, qint64(frame.width) * frame.height, nullptr);
    });
}

// Writes an animation anew into out from what a reader takes of it: the screen, each frame's
// timing, disposal and transparency, the loop count, and each frame's indices compressed again,
// with colour tables made of the colours the frames show (rebuildGifPalette). Comments, text and
// other applications' blocks stay behind. Two walks: the tables come before the frames in the file,
// and are known only once every frame has been decoded.
bool writeGifAnew(const QByteArray& data, QIODevice* out) {
    const auto* d = reinterpret_cast<const uchar*>(data.constData());
    GifScreen screen;
    QByteArray loop;
    int frames = 0;
    std::vector<GifFrameColours> shown;
    QByteArray indices;
    const bool whole = walkGif(data, &screen, &loop, &frames, [&](const GifFrame& frame) {
        if (!lzwDecode(frame.stream, frame.minimumCodeSize, qint64(frame.width) * frame.height, &indices))
            return false;
        GifFrameColours colours;
        for (const char index : std::as_const(indices))
            colours.drawn.set(uchar(index));
        colours.table = frame.colours ? frame.number : -1;
        colours.transparent = frame.transparent;
        const bool background = screen.colours > 0 && frame.transparent < 0;
        colours.smallerFirst =
            background && frame.number == 0 && (frame.width < screen.width || frame.height < screen.height);
        colours.restoresBackground = background && frame.disposal == 2;
        shown.push_back(colours);
        // A frame with no colour table to draw from shows what a reader happens to make of it.
        return frame.colours > 0 || screen.colours > 0;
    });
    indices = QByteArray();
    if (!whole || !out)
        return false;
    GifPalette global;
    if (screen.colours > 0 &&
        !rebuildGifPalette(d + screen.table, screen.colours, screen.background, shown, -1, &global))
        return false;
    auto write = [out](const QByteArray& bytes) { return out->write(bytes) == bytes.size(); };
    auto le16 = [](quint32 value) { return QByteArray(1, char(value & 0xFF)) + char((value >> 8) & 0xFF); };
    // Eight bits a colour, the background at index 0, no aspect ratio.
    const char screenFlags = screen.colours ? char(0xF0 | (global.sizeBits() - 1)) : '\0';
    if (!write("GIF89a" + le16(screen.width) + le16(screen.height) + screenFlags + '\0' + '\0') ||
        (screen.colours && !writeGifPalette(global, out)) || !write(loop))
        return false;
    GifPalette local;
    const auto writeFrame = [&](const GifFrame& frame) {
        if (frame.colours && !rebuildGifPalette(d + frame.table, frame.colours, screen.background, shown,
                                                frame.number, &local))
            return false;
        const GifPalette& palette = frame.colours ? local : global;
        QByteArray indices;
        if (!lzwDecode(frame.stream, frame.minimumCodeSize, qint64(frame.width) * frame.height, &indices))
            return false;
        const bool transparent = frame.transparent >= 0;
        for (char& index : indices)
            index = char(transparent && uchar(index) == frame.transparent ? palette.transparent
                                                                          : palette.renumbered[uchar(index)]);
        // Every frame carries its control block: the transparent index, kept from frame to frame by
        // a reader, is a number in the table of the frame at hand.
        const char control = char((frame.disposal << 2) | (transparent ? 1 : 0));
        const int minimumCodeSize = qMax(2, palette.sizeBits());
        const char descriptorFlags =
            char((frame.colours ? 0x80 | (palette.sizeBits() - 1) : 0) | (frame.interlaced ? 0x40 : 0));
        return write(QByteArray("\x21\xF9\x04", 3) + control + le16(quint32(frame.delay)) +
                     char(transparent ? palette.transparent : 0) + '\0') &&
               write(',' + le16(frame.left) + le16(frame.top) + le16(frame.width) + le16(frame.height) +
                     descriptorFlags) &&
               (!frame.colours || writeGifPalette(palette, out)) &&
               write(QByteArray(1, char(minimumCodeSize))) && write(lzwEncode(indices, minimumCodeSize));
    };
    return walkGif(data, &screen, &loop, &frames, writeFrame) && write(";");
}

// --- JPEG: libjpeg itself, told to count its warnings as failures. Qt's reader takes a scan cut
// short ("premature end of data segment") or bytes between segments as a warning and shows a
// picture filled with grey, and it never says where it stopped reading; the library's own error
// manager tells both. The rows it gives make the picture kept.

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

// The picture's rows as they are kept: 3 bytes a pixel, 1 for a grey picture.
int jpegPixelBytes(const jpeg_decompress_struct& info) {
    return info.jpeg_color_space == JCS_GRAYSCALE ? 1 : 3;
}

// What decoding asks for once the header is read: the picture itself and, when its scans each
// carry a part of every block (a progressive picture, or components in scans of their own), all
// its coefficients until the last scan is in.
qint64 jpegDecodedBytes(const jpeg_decompress_struct& info) {
    const qint64 rowBytes = (qint64(info.image_width) * jpegPixelBytes(info) + 3) / 4 * 4;
    qint64 bytes = rowBytes * info.image_height;
    if (info.progressive_mode || info.comps_in_scan < info.num_components) {
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& component = info.comp_info[c];
            const qint64 across = (qint64(component.width_in_blocks) + component.h_samp_factor - 1) /
                                  component.h_samp_factor * component.h_samp_factor;
            const qint64 down = (qint64(component.height_in_blocks) + component.v_samp_factor - 1) /
                                component.v_samp_factor * component.v_samp_factor;
            bytes += across * down * qint64(sizeof(JBLOCK));
        }
    }
    return bytes;
}

// Reads the header, and with image decodes the whole picture into it. Only plain C objects live
// here: a failure leaves through longjmp. Returns what decoding asks for, or -1 when the picture
// is not whole (or not within the limits).
qint64 decodeJpeg(const uchar* data, unsigned long size, QImage* image) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegMessage;
    errors.manager.output_message = jpegQuiet;
    errors.warned = false;
    if (setjmp(errors.exit)) {
        jpeg_destroy_decompress(&info);
        return -1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    qint64 bytes = -1;
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK &&
        withinLimits(info.image_width, info.image_height) && !errors.warned)
        bytes = jpegDecodedBytes(info);
    if (bytes >= 0 && image) {
        const int pixelBytes = jpegPixelBytes(info);
        const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = pixelBytes == 1 ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
        // The coefficients get what is left of the budget; beyond it the library stops instead
        // of asking for more.
        info.mem->max_memory_to_use =
            long(NotificationPicture::MaxDecodedBytes -
                 (qint64(info.image_width) * pixelBytes + 3) / 4 * 4 * qint64(info.image_height));
        jpeg_start_decompress(&info);
        *image = QImage(int(info.output_width), int(info.output_height),
                        pixelBytes == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        if (image->isNull())
            errors.warned = true;
        JSAMPARRAY row = cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                          info.output_width * 4, 1)
                              : nullptr;
        while (!errors.warned && info.output_scanline < info.output_height) {
            uchar* line = image->scanLine(int(info.output_scanline));
            JSAMPROW target = line;
            jpeg_read_scanlines(&info, cmyk ? row : &target, 1);
            if (cmyk) {
                // Stored inverted, as every program writing CMYK JPEGs does.
                for (JDIMENSION x = 0; x < info.output_width; ++x) {
                    const uchar* in = row[0] + 4 * x;
                    line[3 * x] = uchar(in[3] * in[0] / 255);
                    line[3 * x + 1] = uchar(in[3] * in[1] / 255);
                    line[3 * x + 2] = uchar(in[3] * in[2] / 255);
                }
            }
        }
        if (!errors.warned)
            jpeg_finish_decompress(&info);
        // Read to its end marker, which is the file's last byte.
        if (errors.warned || info.src->bytes_in_buffer != 0)
            bytes = -1;
    }
    jpeg_destroy_decompress(&info);
    return bytes;
}

// --- What the pictures being decoded at once hold: each takes its share before it decodes, and
// waits while the rest is taken.

std::atomic<qint64> s_poolInUse{0};
std::atomic<qint64> s_poolPeak{0};

QSemaphore& poolBudget() {
    static QSemaphore budget(int(NotificationPicture::PoolDecodedBytes / 1024));
    return budget;
}

class PoolShare {
public:
    explicit PoolShare(qint64 bytes) : m_bytes(bytes), m_units(int((bytes + 1023) / 1024)) {
        poolBudget().acquire(m_units);
        const qint64 now = s_poolInUse += m_bytes;
        qint64 peak = s_poolPeak;
        while (now > peak && !s_poolPeak.compare_exchange_weak(peak, now)) {
        }
    }
    ~PoolShare() {
        // What this picture's decoding freed may still be held by the allocator, in the heap of
        // the pool thread that ran it, where the next picture (on another thread) would not use
        // it. It goes back to the system before the next picture takes this share: the pool's
        // budget then holds for what the process takes, and nothing of a burst stays once it is
        // over.
        KTFreedMemory::giveBack();
        s_poolInUse -= m_bytes;
        poolBudget().release(m_units);
    }
    PoolShare(const PoolShare&) = delete;
    PoolShare& operator=(const PoolShare&) = delete;

private:
    qint64 m_bytes;
    int m_units;
};

bool isPng(const QByteArray& data) {
    return data.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8));
}
bool isJpeg(const QByteArray& data) {
    return data.startsWith(QByteArray("\xff\xd8\xff", 3));
}
bool isGif(const QByteArray& data) {
    return data.startsWith("GIF87a") || data.startsWith("GIF89a");
}

// Runs use on Qt's reader of data as format: the format the bytes were checked to be, never one
// the reader would guess from them.
template <class Use> auto withQtReader(const QByteArray& data, const char* format, Use use) {
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    return use(reader);
}

// What Qt's reader asks for to hold the picture it reads from data, as it tells before reading.
qint64 qtDecodedBytes(const QByteArray& data, const char* format) {
    return withQtReader(data, format, [](QImageReader& reader) -> qint64 {
        const QSize size = reader.size();
        const QImage::Format pixels = reader.imageFormat();
        if (!withinLimits(size.width(), size.height()) || pixels == QImage::Format_Invalid)
            return -1;
        const qint64 rowBytes =
            (qint64(size.width()) * QImage::toPixelFormat(pixels).bitsPerPixel() + 31) / 32 * 4;
        return rowBytes * size.height();
    });
}

// The picture Qt reads from data, asking for no more than one picture may.
QImage qtDecoded(const QByteArray& data, const char* format) {
    return withQtReader(data, format, [](QImageReader& reader) {
        reader.setAllocationLimit(int(NotificationPicture::MaxDecodedBytes / (1024 * 1024)));
        QImage image;
        if (!reader.read(&image))
            return QImage();
        return image;
    });
}

// Makes a picture's colour table anew from the colours its pixels show, in the order of their
// values, and numbers the pixels after it, in place: a run of bytes the sender wrote into the table
// (a file passed off as colours) is not written again unless it is those colours in that order.
// False when a pixel names a colour the table does not have.
bool keepShownColours(QImage& image) {
    const QList<QRgb> table = image.colorTable();
    if (table.isEmpty())
        return true;
    const bool oneBit = image.depth() == 1;
    const bool leastFirst = image.format() == QImage::Format_MonoLSB;
    auto bitAt = [leastFirst](const uchar* line, int x) {
        return leastFirst ? (line[x >> 3] >> (x & 7)) & 1 : (line[x >> 3] >> (7 - (x & 7))) & 1;
    };
    std::bitset<256> shown;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            shown.set(oneBit ? bitAt(line, x) : line[x]);
    }
    std::vector<QRgb> colours;
    for (int index = 0; index < 256; ++index) {
        if (!shown.test(size_t(index)))
            continue;
        if (index >= table.size())
            return false;
        colours.push_back(table[index]);
    }
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    std::array<uchar, 256> renumbered{};
    for (int index = 0; index < table.size() && index < 256; ++index)
        renumbered[size_t(index)] =
            uchar(std::lower_bound(colours.begin(), colours.end(), table[index]) - colours.begin());
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (!oneBit) {
                line[x] = renumbered[line[x]];
                continue;
            }
            const int bit = leastFirst ? x & 7 : 7 - (x & 7);
            line[x >> 3] = uchar((line[x >> 3] & ~(1 << bit)) | (renumbered[bitAt(line, x)] << bit));
        }
    }
    image.setColorTable(QList<QRgb>(colours.begin(), colours.end()));
    return true;
}

QByteArray writtenAsPng(const QImage& image, QIODevice* out) {
    if (image.isNull())
        return {};
    QImageWriter writer(out, "png");
    return writer.write(image) ? QByteArray("png") : QByteArray();
}

} // namespace

qint64 NotificationPicture::decodedBytes(const QByteArray& data) {
    if (isPng(data)) {
        // Read from the chunks the pixels are drawn from, as the decoder will read them.
        QByteArray pixels;
        return isWholePng(data, &pixels) ? qtDecodedBytes(pixels, "png") : -1;
    }
    if (isJpeg(data))
        return decodeJpeg(reinterpret_cast<const uchar*>(data.constData()),
                          static_cast<unsigned long>(data.size()), nullptr);
    if (isGif(data) && data.size() >= 10) {
        const auto* d = reinterpret_cast<const uchar*>(data.constData());
        const qint64 width = littleEndian16(d + 6), height = littleEndian16(d + 8);
        if (!withinLimits(width, height))
            return -1;
        // A still is drawn on the screen and kept beside the frame Qt hands out; an animation's
        // frame is decoded into its indices, one byte a pixel, and compressed again beside them.
        return 2 * 4 * width * height;
    }
    return -1;
}

QByteArray NotificationPicture::writeAnew(const QByteArray& data, QIODevice* out) {
    if (data.size() > MaxBytes)
        return {};
    const qint64 bytes = decodedBytes(data);
    if (bytes < 0 || bytes > MaxDecodedBytes)
        return {};
    const PoolShare share(bytes);
    if (isPng(data)) {
        QByteArray pixels;
        if (!isWholePng(data, &pixels))
            return {};
        QImage image = qtDecoded(pixels, "png");
        pixels.clear();
        return keepShownColours(image) ? writtenAsPng(image, out) : QByteArray();
    }
    if (isJpeg(data)) {
        QImage image;
        const qint64 decoded = decodeJpeg(reinterpret_cast<const uchar*>(data.constData()),
                                          static_cast<unsigned long>(data.size()), &image);
        return decoded >= 0 ? writtenAsPng(image, out) : QByteArray();
    }
    int frames = 0;
    if (!isWholeGif(data, &frames))
        return {};
    if (frames == 1)
        return writtenAsPng(qtDecoded(data, "gif"), out);
    return writeGifAnew(data, out) ? QByteArray("gif") : QByteArray();
}

qint64 NotificationPicture::peakPoolBytes() {
    return s_poolPeak;
}

void NotificationPicture::resetPeakPoolBytes() {
    s_poolPeak = qint64(s_poolInUse);
}

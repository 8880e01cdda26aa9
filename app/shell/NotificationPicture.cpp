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
// After jpeglib.h, which it needs.
#include <jerror.h>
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

// A run of a file's bytes: where it starts and how long it is.
struct FilePart {
    qsizetype at = 0;
    qsizetype size = 0;
};

// True when data is a whole PNG; the parts of it that the decoder draws the pixels from go into
// drawn, each run of chunks next to each other as one part. Text, colour profiles and chunks of
// anyone's own never reach the decoder, nor the picture written anew. A second palette or
// transparency is refused, as a decoder refuses a second palette: the parts stay few.
bool isWholePng(const QByteArray& data, std::vector<FilePart>* drawn) {
    static const QByteArrayList drawnFrom = {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"};
    const auto* d = reinterpret_cast<const uchar*>(data.constData());
    drawn->assign(1, FilePart{0, 8});
    const qsizetype size = data.size();
    std::unique_ptr<Inflater> image;
    bool dataSeen = false, dataEnded = false, paletteSeen = false, transparencySeen = false;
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
        if (drawnFrom.contains(name)) {
            FilePart& last = drawn->back();
            if (last.at + last.size == at)
                last.size += 12 + qsizetype(length);
            else
                drawn->push_back({at, 12 + qsizetype(length)});
        }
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
            if ((name == "PLTE" && std::exchange(paletteSeen, true)) ||
                (name == "tRNS" && std::exchange(transparencySeen, true)))
                return false;
            if (name == "IEND")
                return length == 0 && at + 12 == size && image->whole();
        }
        at += 12 + qsizetype(length);
    }
}

// The parts of a file one after another, as one device a reader reads: nothing of the file is
// copied for it.
class FilePartsDevice : public QIODevice {
public:
    FilePartsDevice(const QByteArray& data, std::vector<FilePart> parts)
        : m_data(data), m_parts(std::move(parts)) {
        for (const FilePart& part : m_parts)
            m_size += part.size;
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char* to, qint64 most) override {
        qint64 done = 0;
        qint64 start = 0; // where the part at hand starts on the device
        for (const FilePart& part : m_parts) {
            const qint64 at = pos() + done;
            if (done < most && at >= start && at < start + part.size) {
                const qint64 now = qMin<qint64>(start + part.size - at, most - done);
                memcpy(to + done, m_data.constData() + part.at + (at - start), size_t(now));
                done += now;
            }
            start += part.size;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& m_data;
    std::vector<FilePart> m_parts;
    qint64 m_size = 0;
};

// The chunks a PNG's decoder reads before the image data (the header, the palette, the
// transparency) read from file without the rest, followed by the start of an image data chunk:
// what a reader needs to tell the picture's size and pixel format. Empty when file does not start
// as a PNG's chunks do.
QByteArray pngHeaderChunks(QIODevice* file) {
    static const QByteArrayList drawnFirst = {"IHDR", "PLTE", "tRNS"};
    QByteArray header = file->read(8);
    if (header != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return {};
    QByteArrayList read;
    for (int chunk = 0;; ++chunk) {
        const QByteArray head = file->read(8);
        if (head.size() != 8)
            return {};
        const quint32 length = bigEndian32(reinterpret_cast<const uchar*>(head.constData()));
        const QByteArray name = head.mid(4);
        if ((chunk == 0) != (name == "IHDR") || length > 0x7fffffffU)
            return {};
        if (name == "IDAT")
            return header + head + QByteArray(4, '\0');
        if (name == "IEND")
            return {};
        if (!drawnFirst.contains(name)) {
            if (file->skip(qint64(length) + 4) != qint64(length) + 4)
                return {};
            continue;
        }
        // Each of them once, and no longer than 256 colours of three bytes.
        if (length > 3 * 256 || read.contains(name))
            return {};
        read << name;
        const QByteArray body = file->read(qint64(length) + 4);
        if (body.size() != qsizetype(length) + 4)
            return {};
        header += head + body;
    }
}

// --- GIF: blocks from the screen descriptor to the trailer at the file's last byte, every frame's
// compressed data giving exactly its pixels.

// The bytes of a run of sub-blocks in the file, one by one, read where they lie; -1 from their
// terminator (or the file's end) on.
class SubBlockBytes {
public:
    SubBlockBytes(const QByteArray& data, qsizetype at) : m_data(data), m_at(at) {}
    int next() {
        while (m_left == 0) {
            if (m_at >= m_data.size() || m_data[m_at] == '\0')
                return -1;
            m_left = uchar(m_data[m_at++]);
        }
        if (m_at >= m_data.size())
            return -1;
        --m_left;
        return uchar(m_data[m_at++]);
    }

private:
    const QByteArray& m_data;
    qsizetype m_at;
    int m_left = 0;
};

// Decodes the LZW stream of a frame (the sub-blocks starting at `at` in data) into its colour
// indices (into indices, when given). True when it gives exactly `pixels` of them and ends with
// the stream's end code in its last byte, or one byte before it: some encoders write a bit more
// after the end code, which a whole byte takes when the code ended on a byte's edge. Without an
// end code the stream ends with its last byte.
bool lzwDecode(const QByteArray& data, qsizetype at, int minimumCodeSize, qint64 pixels,
               QByteArray* indices) {
    SubBlockBytes stream(data, at);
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
            const int byte = stream.next();
            if (byte < 0)
                return produced == pixels;
            bits |= quint32(byte) << bitCount;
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
            return produced == pixels && (stream.next() < 0 || stream.next() < 0);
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
    // The sub-blocks, each started with its length once it is known.
    QByteArray blocks;
    qsizetype block = -1;
    auto putByte = [&](char byte) {
        if (block < 0 || blocks.size() - block > 255) {
            block = blocks.size();
            blocks += '\0';
        }
        blocks += byte;
        blocks[block] = char(blocks.size() - block - 1);
    };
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
            putByte(char(bits & 0xFF));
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
        putByte(char(bits & 0xFF));
    blocks += '\0';
    return blocks;
}

// Passes over the sub-blocks starting at `at`, which is left after their terminator; false when
// they run past the file.
bool readSubBlocks(const QByteArray& data, qsizetype& at) {
    for (;;) {
        if (at >= data.size())
            return false;
        const int length = uchar(data[at++]);
        if (length == 0)
            return true;
        if (data.size() - at < length)
            return false;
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
    qsizetype stream = 0; // where the sub-blocks of the compressed indices start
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
            if (!readSubBlocks(data, at))
                return false;
            // Only a control block or a loop block is read further, a few bytes each: a comment as
            // long as the file is not copied.
            const QByteArray blocks = at - start <= 17 ? data.mid(start, at - start) : QByteArray();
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
            frame.stream = at;
            if (!readSubBlocks(data, at))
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
    return walkGif(data, &screen, &loop, frames, [&data](const GifFrame& frame) {
        return lzwDecode(data, frame.stream, frame.minimumCodeSize, qint64(frame.width) * frame.height,
                         nullptr);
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
        if (!lzwDecode(data, frame.stream, frame.minimumCodeSize, qint64(frame.width) * frame.height,
                       &indices))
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
        if (!lzwDecode(data, frame.stream, frame.minimumCodeSize, qint64(frame.width) * frame.height,
                       &indices))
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

// A source that reads the file as libjpeg asks for it, a little at a time: its header is read
// without the rest of the file. Plain C, as everything a failure leaves through longjmp.
struct JpegFileSource {
    jpeg_source_mgr manager;
    QIODevice* file;
    JOCTET buffer[4096];
};

void jpegSourceStart(j_decompress_ptr) {}

boolean jpegSourceFill(j_decompress_ptr info) {
    auto* source = reinterpret_cast<JpegFileSource*>(info->src);
    qint64 read = source->file->read(reinterpret_cast<char*>(source->buffer), sizeof(source->buffer));
    if (read <= 0) {
        // The file ends early: a warning (a failure here) and an end marker, as libjpeg's own
        // sources do.
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        read = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = size_t(read);
    return TRUE;
}

void jpegSourceSkip(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<JpegFileSource*>(info->src);
    if (count <= 0)
        return;
    if (size_t(count) <= source->manager.bytes_in_buffer) {
        source->manager.next_input_byte += count;
        source->manager.bytes_in_buffer -= size_t(count);
        return;
    }
    // A skip past the file's end leaves nothing to read: the next fill warns.
    source->file->skip(count - long(source->manager.bytes_in_buffer));
    source->manager.bytes_in_buffer = 0;
}

void jpegSourceTerm(j_decompress_ptr) {}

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

// Reads the header from data (or, without data, from file), and with image decodes the whole
// picture into it. Only plain C objects live here: a failure leaves through longjmp. Returns what
// decoding asks for, or -1 when the picture is not whole (or not within the limits).
qint64 decodeJpeg(const uchar* data, unsigned long size, QIODevice* file, QImage* image) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    JpegFileSource source;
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
    if (data) {
        jpeg_mem_src(&info, data, size);
    } else {
        source.manager.init_source = jpegSourceStart;
        source.manager.fill_input_buffer = jpegSourceFill;
        source.manager.skip_input_data = jpegSourceSkip;
        source.manager.resync_to_restart = jpeg_resync_to_restart;
        source.manager.term_source = jpegSourceTerm;
        source.manager.next_input_byte = nullptr;
        source.manager.bytes_in_buffer = 0;
        source.file = file;
        info.src = &source.manager;
    }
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

// --- What the pictures being handled at once hold: each takes its share before it reads its file
// beyond the header, and waits while the rest is taken.

std::atomic<qint64> s_poolInUse{0};
std::atomic<qint64> s_poolPeak{0};

QSemaphore& poolBudget() {
    static QSemaphore budget(int(NotificationPicture::PoolBytes / 1024));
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

// Runs use on Qt's reader of the picture on device as format: the format the bytes were checked to
// be, never one the reader would guess from them.
template <class Use> auto withQtReader(QIODevice* device, const char* format, Use use) {
    QImageReader reader(device, format);
    reader.setDecideFormatFromContent(false);
    return use(reader);
}

// What Qt's reader asks for to hold the picture it reads from device, as it tells before reading.
qint64 qtDecodedBytes(QIODevice* device, const char* format) {
    return withQtReader(device, format, [](QImageReader& reader) -> qint64 {
        const QSize size = reader.size();
        const QImage::Format pixels = reader.imageFormat();
        if (!withinLimits(size.width(), size.height()) || pixels == QImage::Format_Invalid)
            return -1;
        const qint64 rowBytes =
            (qint64(size.width()) * QImage::toPixelFormat(pixels).bitsPerPixel() + 31) / 32 * 4;
        return rowBytes * size.height();
    });
}

// The picture Qt reads from device, asking for no more than one picture may.
QImage qtDecoded(QIODevice* device, const char* format) {
    return withQtReader(device, format, [](QImageReader& reader) {
        reader.setAllocationLimit(int(NotificationPicture::MaxDecodedBytes / (1024 * 1024)));
        QImage image;
        if (!reader.read(&image))
            return QImage();
        return image;
    });
}

// What decoding the picture in file asks for, read from its header alone (a PNG's chunks before
// its image data, a JPEG's segments before its first scan, a GIF's screen), as its decoder will
// read it; -1 when file does not start as a PNG, JPEG or GIF with a sound header.
qint64 headerDecodedBytes(QIODevice* file) {
    if (!file->seek(0))
        return -1;
    const QByteArray start = file->peek(10);
    qint64 bytes = -1;
    if (isPng(start)) {
        QByteArray header = pngHeaderChunks(file);
        QBuffer headerFile(&header);
        headerFile.open(QIODevice::ReadOnly);
        bytes = header.isEmpty() ? -1 : qtDecodedBytes(&headerFile, "png");
    } else if (isJpeg(start)) {
        bytes = decodeJpeg(nullptr, 0, file, nullptr);
    } else if (isGif(start) && start.size() >= 10) {
        const auto* d = reinterpret_cast<const uchar*>(start.constData());
        const qint64 width = littleEndian16(d + 6), height = littleEndian16(d + 8);
        // A still is drawn on the screen and kept beside the frame Qt hands out; an animation's
        // frame is decoded into its indices, one byte a pixel, and compressed again beside them.
        if (withinLimits(width, height))
            bytes = 2 * 4 * width * height;
    }
    file->seek(0);
    return bytes;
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
    QByteArray bytes = data;
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    return headerDecodedBytes(&file);
}

qint64 NotificationPicture::heldBytes(QIODevice* file) {
    const qint64 size = file->size();
    if (size <= 0 || size > MaxBytes)
        return -1;
    const qint64 decoded = headerDecodedBytes(file);
    if (decoded < 0 || decoded > MaxDecodedBytes)
        return -1;
    return size + decoded + WorkBytes;
}

QByteArray NotificationPicture::writeAnew(QIODevice* file, QIODevice* out) {
    const qint64 held = heldBytes(file);
    if (held < 0)
        return {};
    const PoolShare share(held);
    // The file as a whole, read once into the bytes its share counts.
    const qint64 size = file->size();
    QByteArray data(size, Qt::Uninitialized);
    if (!file->seek(0) || file->read(data.data(), size) != size || !file->atEnd())
        return {};
    // What was read is what the share was taken for.
    const qint64 decoded = decodedBytes(data);
    if (decoded < 0 || size + decoded + WorkBytes != held)
        return {};
    if (isPng(data)) {
        std::vector<FilePart> drawn;
        if (!isWholePng(data, &drawn))
            return {};
        FilePartsDevice pixels(data, std::move(drawn));
        QImage image = qtDecoded(&pixels, "png");
        return keepShownColours(image) ? writtenAsPng(image, out) : QByteArray();
    }
    if (isJpeg(data)) {
        QImage image;
        const qint64 jpeg = decodeJpeg(reinterpret_cast<const uchar*>(data.constData()),
                                       static_cast<unsigned long>(data.size()), nullptr, &image);
        return jpeg >= 0 ? writtenAsPng(image, out) : QByteArray();
    }
    int frames = 0;
    if (!isWholeGif(data, &frames))
        return {};
    if (frames == 1) {
        QBuffer still(&data);
        still.open(QIODevice::ReadOnly);
        return writtenAsPng(qtDecoded(&still, "gif"), out);
    }
    return writeGifAnew(data, out) ? QByteArray("gif") : QByteArray();
}

qint64 NotificationPicture::peakPoolBytes() {
    return s_poolPeak;
}

void NotificationPicture::resetPeakPoolBytes() {
    s_poolPeak = qint64(s_poolInUse);
}

// Push set-up, the alias per member and environment, showing notifications in front, and the
// notification service's payload handling with a real local HTTP server for the image.
#include "ShellUiFixture.h"

#include "session/KOServerEnvironment.h"
#include "session/KOServiceKeys.h"
#include "shell/NotificationPicture.h"
#include "shell/NotificationService.h"

#include <KTFreedMemory.h>
#include <KTPaths.h>
#include <TestSupport.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <zlib.h>

namespace {

// Answers every GET with one fixed picture (404 for paths under /missing, a text that is no
// picture for paths under /text, and what serve() was given for paths under /served/NAME). A body
// goes out a piece at a time as the connection takes it, as a server sends a file: ten megabytes
// sent to sixteen clients at once are not sixteen copies in this process.
class ImageServer : public QTcpServer {
public:
    ImageServer() {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(QColor(0xFF, 0x7A, 0x2F));
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        connect(this, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
                    const QByteArray request = socket->readAll();
                    const bool missing = request.contains("GET /missing");
                    const bool text = request.contains("GET /text");
                    QByteArray body = missing ? QByteArray("no") : text ? QByteArray("no picture here") : png;
                    for (auto it = served.constBegin(); it != served.constEnd(); ++it)
                        if (request.contains("GET /served/" + it.key() + " "))
                            body = it.value();
                    socket->write(
                        (missing ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n") +
                        QByteArray("Content-Type: image/png\r\nConnection: close\r\nContent-Length: ") +
                        QByteArray::number(body.size()) + "\r\n\r\n");
                    auto sent = std::make_shared<qsizetype>(0);
                    auto sendMore = [socket, body, sent]() {
                        constexpr qsizetype kPiece = 64 * 1024;
                        if (*sent < 0)
                            return; // all of it went out
                        while (*sent < body.size() && socket->bytesToWrite() < kPiece) {
                            const qsizetype piece = qMin(kPiece, body.size() - *sent);
                            socket->write(body.constData() + *sent, piece);
                            *sent += piece;
                        }
                        if (*sent == body.size()) {
                            *sent = -1;
                            socket->disconnectFromHost();
                        }
                    };
                    connect(socket, &QTcpSocket::bytesWritten, socket, sendMore);
                    sendMore();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    // The address under which body is answered.
    QString serve(const QByteArray& name, const QByteArray& body) {
        served.insert(name, body);
        return url(QStringLiteral("/served/") + QString::fromLatin1(name));
    }
    QByteArray png;
    QMap<QByteArray, QByteArray> served;
};

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A whole GIF of one pixel, written out by hand (Qt writes none).
const QByteArray kOnePixelGif =
    QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000"
                        "010001000002024401003b");

// A frame's LZW codes as a GIF holds them: packed from the least significant bit on, in
// sub-blocks of at most 255 bytes, ended by an empty one.
class GifCodes {
public:
    void put(int code, int size) {
        m_bits |= quint32(code) << m_count;
        m_count += size;
        while (m_count >= 8) {
            m_bytes += char(m_bits & 0xFF);
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    QByteArray blocks() const {
        const QByteArray bytes = m_count > 0 ? m_bytes + char(m_bits & 0xFF) : m_bytes;
        QByteArray out;
        for (qsizetype at = 0; at < bytes.size(); at += 255) {
            const QByteArray block = bytes.mid(at, 255);
            out += char(block.size());
            out += block;
        }
        return out + '\0';
    }

private:
    QByteArray m_bytes;
    quint32 m_bits = 0;
    int m_count = 0;
};

// What a GIF written by encodedGif holds besides its frames.
struct GifOptions {
    // Each frame with a colour table of its own instead of the screen's.
    bool localTables = false;
    // Written over the start of every colour table.
    QByteArray carried;
    // Each frame's transparent index (none when negative), what becomes of it before the next
    // frame, and how far inside the screen it is drawn on every side; the screen's background.
    int transparent = -1;
    int disposal = 0;
    int inset = 0;
    int background = 0;
};

// Colour tables starting with carried, the screen's or each frame's own.
GifOptions carrying(const QByteArray& carried, bool localTables) {
    GifOptions options;
    options.carried = carried;
    options.localTables = localTables;
    return options;
}

// A GIF written out by a plain encoder: each frame's codes as they come, a clear code before the
// code table would need a wider code. Frames of width x height (less the inset on every side) on a
// palette of 2^paletteBits colours.
QByteArray encodedGif(int width, int height, int frames, int paletteBits, const GifOptions& gif = {}) {
    QByteArray out("GIF89a");
    auto le16 = [&out](int v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };

    const int colours = 1 << paletteBits;
    QByteArray palette;
    for (int i = 0; i < colours; ++i) {
        palette += char(i * 37);
        palette += char(i * 91);
        palette += char(i * 53);
    }
    palette.replace(0, gif.carried.size(), gif.carried);
    le16(width);
    le16(height);
    out += char(gif.localTables ? 0 : 0x80 | ((paletteBits - 1) << 4) | (paletteBits - 1));
    out += char(gif.background);
    out += '\0';
    if (!gif.localTables)
        out += palette;
    const int w = width - 2 * gif.inset, h = height - 2 * gif.inset;
    const int minimumCodeSize = qMax(2, paletteBits);
    const int clear = 1 << minimumCodeSize;
    const int codeSize = minimumCodeSize + 1;
    const int literalsPerRun = clear - 2;
    for (int f = 0; f < frames; ++f) {
        // The next frame after 0.1 s.
        out += QByteArray::fromHex("21f904");
        out += char((gif.disposal << 2) | (gif.transparent >= 0 ? 1 : 0));
        out += QByteArray::fromHex("0a00");
        out += char(qMax(0, gif.transparent));
        out += '\0';
        out += char(0x2C);
        le16(gif.inset);
        le16(gif.inset);
        le16(w);
        le16(h);
        out += char(gif.localTables ? 0x80 | (paletteBits - 1) : 0);
        if (gif.localTables)
            out += palette;
        out += char(minimumCodeSize);
        GifCodes codes;
        auto put = [&](int code) { codes.put(code, codeSize); };
        int run = literalsPerRun;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (run == literalsPerRun) {
                    put(clear);
                    run = 0;
                }
                put((x * 7 + y * 3 + f) % colours);
                ++run;
            }
        put(clear + 1);
        out += codes.blocks();
    }
    out += ';';
    return out;
}

// A PNG whose palette of 2^bits colours starts with carried, each colour shown by its pixels.
QByteArray palettePng(int w, int h, int bits, const QByteArray& carried) {
    QByteArray bytes(3 << bits, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 41 + 7);
    bytes.replace(0, carried.size(), carried);
    QList<QRgb> table;
    for (qsizetype i = 0; i < bytes.size(); i += 3)
        table << qRgb(uchar(bytes[i]), uchar(bytes[i + 1]), uchar(bytes[i + 2]));
    QImage image(w, h, QImage::Format_Indexed8);
    image.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.scanLine(y)[x] = uchar((x * 7 + y * 3) % table.size());
    return encoded(image, "PNG");
}

// A GIF of one frame filling a square screen of side pixels, in horizontal bands of its
// palette's colours. Each band is one run of a colour, compressed as LZW compresses a run: every
// code one pixel longer than the one before, so millions of pixels take kilobytes.
QByteArray bandedGif(int side, int bands) {
    QByteArray out("GIF89a");
    auto le16 = [&out](int v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    le16(side);
    le16(side);
    out += char(0xF7); // a global table of 256 colours
    out += '\0';
    out += '\0';
    for (int i = 0; i < 256; ++i) {
        out += char(i);
        out += char(255 - i);
        out += char(i * 7);
    }
    out += char(0x2C);
    le16(0);
    le16(0);
    le16(side);
    le16(side);
    out += '\0';
    constexpr int kMinimumCodeSize = 8, kClear = 1 << kMinimumCodeSize, kEnd = kClear + 1;
    out += char(kMinimumCodeSize);
    GifCodes codes;
    int codeSize = kMinimumCodeSize + 1;
    int next = kEnd + 1; // the entry the reader adds with the next code
    bool afterClear = true;
    auto put = [&](int code) {
        codes.put(code, codeSize);
        if (code == kClear) {
            codeSize = kMinimumCodeSize + 1;
            next = kEnd + 1;
            afterClear = true;
            return;
        }
        if (!afterClear && next < 4096)
            ++next;
        afterClear = false;
        if (next == (1 << codeSize) && codeSize < 12)
            ++codeSize;
    };
    const qint64 pixels = qint64(side) * side;
    for (int band = 0; band < bands; ++band) {
        const int colour = band * 255 / qMax(1, bands - 1);
        qint64 left = pixels * (band + 1) / bands - pixels * band / bands;
        for (qint64 length = 0; left > 0;) {
            if (length == 0 || next == 4096) {
                // A run starts (again) with its colour itself, and each code after it is the
                // entry the reader is about to add: the run so far and one pixel more.
                put(kClear);
                put(colour);
                left -= 1;
                length = 2;
            } else if (left >= length) {
                put(next);
                left -= length++;
            } else {
                put(left == 1 ? colour : kEnd + int(left) - 1);
                left = 0;
            }
        }
    }
    put(kEnd);
    out += codes.blocks();
    out += ';';
    return out;
}

// A picture full of detail, so that most of a JPEG of it is the compressed scan.
QImage detailedImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            state = state * 1664525U + 1013904223U;
            image.setPixel(x, y, state >> 8);
        }
    return image;
}

QByteArray progressiveJpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

QByteArray bigEndian32(quint32 v) {
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (24 - 8 * i)) & 0xFF);
    return out;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& body) {
    const QByteArray typed = type + body;
    return bigEndian32(quint32(body.size())) + typed +
           bigEndian32(
               quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

// size bytes of fill, deflated as they are made (never all held at once).
QByteArray deflatedRun(qint64 size, char fill) {
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    const QByteArray part(1 << 20, fill);
    QByteArray out;
    std::array<Bytef, 1 << 16> scratch{};
    for (qint64 left = size;;) {
        const qint64 now = qMin<qint64>(left, part.size());
        left -= now;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.constData()));
        stream.avail_in = uInt(now);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            stream.next_out = scratch.data();
            stream.avail_out = uInt(scratch.size());
            status = deflate(&stream, flush);
            out.append(reinterpret_cast<const char*>(scratch.data()),
                       qsizetype(scratch.size() - stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH && status == Z_STREAM_END)
            break;
    }
    deflateEnd(&stream);
    return out;
}

// A picture of w x h pixels that are all zero, in the given bits per channel and PNG colour type,
// written out by hand: its rows are deflated as they are made, so a picture of hundreds of
// megabytes is a file of a hundred kilobytes.
QByteArray blankPng(int w, int h, int depth, int colourType) {
    const int channels = colourType == 6 ? 4 : colourType == 2 ? 3 : colourType == 4 ? 2 : 1;
    const qint64 rowBytes = 1 + (qint64(w) * channels * depth + 7) / 8;
    const QByteArray header = bigEndian32(quint32(w)) + bigEndian32(quint32(h)) + char(depth) +
                              char(colourType) + QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", deflatedRun(rowBytes * h, '\0')) + pngChunk("IEND", {});
}

constexpr qint64 kMiB = 1024 * 1024;

// Rows of rowBytes bytes, each made by row(y, bytes) with its filter byte first, deflated as they
// are made (never all held at once).
QByteArray deflatedRows(int rows, qsizetype rowBytes, const std::function<void(int, char*)>& row) {
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, Z_DEFAULT_COMPRESSION), Z_OK);
    QByteArray line(rowBytes, '\0');
    QByteArray out;
    std::array<Bytef, 1 << 16> scratch{};
    for (int y = 0; y < rows; ++y) {
        row(y, line.data());
        stream.next_in = reinterpret_cast<Bytef*>(line.data());
        stream.avail_in = uInt(line.size());
        const int flush = y + 1 == rows ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = scratch.data();
            stream.avail_out = uInt(scratch.size());
            deflate(&stream, flush);
            out.append(reinterpret_cast<const char*>(scratch.data()),
                       qsizetype(scratch.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// A picture as large as the limits let one be, a side of the largest, whose file is nearly as
// large as a picture's may be: its first rows are noise (the rest is blank), an RGB picture's
// bytes or a palette picture's indices into 256 colours.
QByteArray noisyPng(int side, int colourType) {
    const int channels = colourType == 2 ? 3 : 1;
    const qsizetype rowBytes = 1 + qsizetype(side) * channels;
    const qint64 noisyRows = 9 * kMiB / rowBytes;
    quint32 state = 2463534242U;
    auto random = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    QByteArray palette;
    for (int i = 0; i < 256; ++i)
        palette += QByteArray(1, char(i)) + char(255 - i) + char(i * 7);
    const QByteArray header = bigEndian32(quint32(side)) + bigEndian32(quint32(side)) + char(8) +
                              char(colourType) + QByteArray(3, '\0');
    const QByteArray rows = deflatedRows(side, rowBytes, [&](int y, char* row) {
        row[0] = '\0';
        for (qsizetype i = 1; i < rowBytes; ++i)
            row[i] = y < noisyRows ? char(random() >> 24) : '\0';
    });
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           (colourType == 3 ? pngChunk("PLTE", palette) : QByteArray()) + pngChunk("IDAT", rows) +
           pngChunk("IEND", {});
}

// png with chunk put in right after its header.
QByteArray withChunk(const QByteArray& png, const QByteArray& chunk) {
    return png.left(33) + chunk + png.mid(33);
}

// A file put inside a picture: a ZIP holding a script.
const QByteArray kZip = QByteArray::fromHex("504b0304140000000000") + QByteArray(20, '\0') + "shell.php" +
                        "<?php system($_GET['c']); ?>" + QByteArray::fromHex("504b0506") +
                        QByteArray(18, '\0');

// A figure of the process's own, in kilobytes ("VmRSS:", what it holds in memory now).
qint64 statusKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The most heap the process held above where it stood when the measure began, over all its
// threads. Under the address sanitizer, every allocation and release is counted as it happens
// (the sanitizer keeps released memory mapped for a while, so the process's size would count it
// again); elsewhere the process's peak resident size, which only undercounts.
#if defined(__SANITIZE_ADDRESS__)
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                              void (*)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void*);
}
std::atomic<qint64> g_heapLive{0};
std::atomic<qint64> g_heapPeak{0};
void heapAllocated(const volatile void*, size_t size) {
    const qint64 now = g_heapLive += qint64(size);
    qint64 peak = g_heapPeak;
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
}
void heapReleased(const volatile void* pointer) {
    g_heapLive -= qint64(__sanitizer_get_allocated_size(pointer));
}
class HeapPeak {
public:
    HeapPeak() {
        static const bool installed =
            __sanitizer_install_malloc_and_free_hooks(heapAllocated, heapReleased) != 0;
        EXPECT_TRUE(installed);
        m_start = g_heapLive;
        g_heapPeak = m_start;
    }
    qint64 bytes() const { return g_heapPeak - m_start; }

private:
    qint64 m_start = 0;
};
#else
class HeapPeak {
public:
    HeapPeak() {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        m_start = statusKilobytes("VmRSS:") * 1024;
    }
    qint64 bytes() const { return statusKilobytes("VmHWM:") * 1024 - m_start; }

private:
    qint64 m_start = 0;
};
#endif

// The picture kept for a notification, and its file's format as its content tells.
QByteArray keptFormat(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.format();
}

// Every frame of a picture, with its delay, as a reader shows them.
QList<QPair<QImage, int>> framesOf(QIODevice* device) {
    QImageReader reader(device);
    QList<QPair<QImage, int>> frames;
    QImage frame;
    while (reader.read(&frame)) {
        frames.append({frame.convertToFormat(QImage::Format_ARGB32), reader.nextImageDelay()});
        if (!reader.jumpToNextImage() && reader.imageCount() <= frames.size())
            break;
    }
    return frames;
}

QList<QPair<QImage, int>> framesOf(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return framesOf(&buffer);
}

QList<QPair<QImage, int>> framesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return framesOf(&file);
}

// The kept picture shows what the file that came shows: every frame, and an animation's delays.
void expectSamePictures(const QString& kept, const QByteArray& came) {
    const auto keptFrames = framesOf(kept);
    const auto cameFrames = framesOf(came);
    ASSERT_EQ(keptFrames.size(), cameFrames.size());
    ASSERT_FALSE(keptFrames.isEmpty());
    for (qsizetype i = 0; i < keptFrames.size(); ++i) {
        EXPECT_EQ(keptFrames[i].first, cameFrames[i].first) << "frame " << i;
        if (keptFrames.size() > 1) {
            EXPECT_EQ(keptFrames[i].second, cameFrames[i].second) << "frame " << i;
        }
    }
}

// The files in the folder the notifications' pictures are kept in.
QStringList keptFiles() {
    return QDir(NotificationService::attachmentsFolder())
        .entryList(QDir::Files | QDir::System | QDir::Hidden);
}

std::optional<KONotificationContent> prepare(const QVariantMap& userInfo) {
    NotificationService service;
    std::optional<KONotificationContent> delivered;
    int deliveries = 0;
    service.didReceiveNotificationRequest({QStringLiteral("t"), QStringLiteral("b"), {}, userInfo, {}},
                                          [&](const KONotificationContent& c) {
                                              delivered = c;
                                              ++deliveries;
                                          });
    KTTestSupport::waitUntil([&] { return delivered.has_value(); });
    service.serviceExtensionTimeWillExpire(); // never a second delivery
    EXPECT_EQ(deliveries, 1);
    return delivered;
}

} // namespace

using ShellPush = ShellUiTest;

TEST_F(ShellPush, AliasIsTheMemberAndTheTypeOfTheEnvironmentInUse) {
    const QVariantList list = KOServerEnvironment::environments();
    ASSERT_GE(list.size(), 3);
    struct Case {
        QString server;
        QString type;
    };
    const Case cases[] = {
        {QString(), list.last().toMap().value("type").toString()}, // nothing stored: the deployment's
        {list[2].toMap().value("value").toString(), list[2].toMap().value("type").toString()},
        {QStringLiteral("https://nowhere.example/app"), list[1].toMap().value("type").toString()},
    };
    for (const Case& c : cases) {
        if (c.server.isNull())
            KTUserDefaults::standard().removeObject(KOServerEnvironment::CurrentEnvKey);
        else
            KTUserDefaults::standard().setObject(KOServerEnvironment::CurrentEnvKey, c.server);
        EXPECT_EQ(PushLaunch::pushAlias(QStringLiteral("42")), QStringLiteral("42_") + c.type)
            << c.server.toStdString();
    }
}

TEST_F(ShellPush, StoredSessionIsBoundOnceTwoSecondsAfterLaunch) {
    signIn();
    launch({{"remote", true}});
    KOPushClient& client = KOPushClient::shared();
    clock->advance(1999);
    EXPECT_FALSE(client.isSetUp());
    EXPECT_TRUE(client.aliasCalls().isEmpty());
    clock->advance(1);
    clock->advance(0);
    EXPECT_TRUE(client.isSetUp());
    EXPECT_EQ(client.registeredTypes(), 39);
    EXPECT_EQ(client.delegate(), PushLaunch::shareLaunch());
    EXPECT_EQ(client.appKey(), QStringLiteral("5e8a0c3f71b9246d0a8e3c71"));
    EXPECT_EQ(client.channel(), QStringLiteral("App Store"));
    EXPECT_FALSE(client.isProduction());
    EXPECT_FALSE(client.isLogOn());
    EXPECT_EQ(client.launchOptions().value("remote"), QVariant(true));
    EXPECT_FALSE(PushLaunch::shareLaunch()->registrationID().isEmpty());
    using Call = QPair<int, QString>;
    EXPECT_EQ(client.aliasCalls(), QList<Call>({{100, PushLaunch::pushAlias("42")}}));

    // Logout deletes the alias; the next login binds it again.
    KOUserInfo::userInfo()->clearInfoCompletion();
    EXPECT_EQ(client.aliasCalls().last(), Call(101, QString()));
    KOUserInfo::userInfo()->setMember_id(QStringLiteral("77"));
    EXPECT_EQ(client.aliasCalls().last(), Call(100, PushLaunch::pushAlias("77")));
    EXPECT_EQ(client.aliasCalls().size(), 3);
}

TEST_F(ShellPush, LoginBeforeTheRegistrationIdWaitsForIt) {
    launch();
    KOUserInfo::userInfo()->setToken(QStringLiteral("t"));
    KOUserInfo::userInfo()->setMember_id(QStringLiteral("5"));
    EXPECT_TRUE(KOPushClient::shared().aliasCalls().isEmpty());
    clock->advance(2000);
    clock->advance(0);
    // The set-up binds the signed-in user, and the registration id completes the pair once more.
    ASSERT_FALSE(KOPushClient::shared().aliasCalls().isEmpty());
    EXPECT_EQ(KOPushClient::shared().aliasCalls().last(), qMakePair(100, PushLaunch::pushAlias("5")));
}

TEST_F(ShellPush, PushAppKeyIsASetting) {
    KTUserDefaults::standard().setObject(KOServiceKeys::PushAppKeyKey,
                                         QStringLiteral("0123456789abcdef01234567"));
    launch();
    clock->advance(2000);
    EXPECT_EQ(KOPushClient::shared().appKey(), QStringLiteral("0123456789abcdef01234567"));
}

TEST_F(ShellPush, NotificationsInFrontAreShownOnlyToASignedInUserAndTheBadgeIsCleared) {
    PushLaunch* push = PushLaunch::shareLaunch();
    struct Case {
        bool signedIn;
        bool remote;
        int options;
    };
    const Case cases[] = {{false, true, 0}, {true, true, 7}, {true, false, 0}};
    for (const Case& c : cases) {
        KOUserInfo::userInfo()->setToken(c.signedIn ? QStringLiteral("t") : QString());
        KOApplication::sharedApplication().setApplicationIconBadgeNumber(3);
        KOPushClient::shared().setBadge(3);
        int options = -1;
        push->willPresentNotification({QString(), QString(), {}, c.remote}, [&](int o) { options = o; });
        EXPECT_EQ(options, c.options);
        EXPECT_EQ(KOApplication::sharedApplication().applicationIconBadgeNumber(), 0);
        EXPECT_EQ(KOPushClient::shared().badge(), 0);
    }
    // A tap hands the payload to the client only for a signed-in user.
    KOUserInfo::userInfo()->setToken(QString());
    bool done = false;
    push->didReceiveNotificationResponse({QString(), QString(), {{"k", 1}}, true}, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(KOPushClient::shared().handledPayloads().isEmpty());
    KOUserInfo::userInfo()->setToken(QStringLiteral("t"));
    push->didReceiveNotificationResponse({QString(), QString(), {{"k", 1}}, true}, {});
    EXPECT_EQ(KOPushClient::shared().handledPayloads().size(), 1);
}

TEST_F(ShellPush, RemoteNotificationCallbackCompletesWithNewData) {
    int result = -1;
    AppDelegate::shared()->didReceiveRemoteNotification({{"a", 1}}, [&](int r) { result = r; });
    EXPECT_EQ(result, AppDelegate::BackgroundFetchResultNewData);
    EXPECT_EQ(KOPushClient::shared().handledPayloads().size(), 1);
}

TEST(ShellNotificationService, ValueLookupSearchesNestedDictionaries) {
    const QVariantMap nested{
        {"a", QVariantMap{{"x", 1}}}, {"b", QVariantMap{{"imagePath", "deep"}}}, {"c", QVariantMap{}}};
    const QVariantMap top{{"imagePath", "top"}, {"z", QVariantMap{{"imagePath", "nested"}}}};
    EXPECT_EQ(NotificationService::getValueForKey("imagePath", nested).toString(), QStringLiteral("deep"));
    EXPECT_EQ(NotificationService::getValueForKey("imagePath", top).toString(), QStringLiteral("top"));
    EXPECT_FALSE(NotificationService::getValueForKey("imagePath", {{"a", 1}}).isValid());
}

// A picture is kept under a name of the app's own making, in the app's own folder, whatever the
// address calls it; nothing is written under the address's name anywhere.
TEST(ShellNotificationService, KeptPicturesAreNamedByTheAppNeverByTheAddress) {
    ImageServer server;
    ASSERT_TRUE(server.isListening());
    const QRegularExpression ownName(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.png$"));
    QStringList kept;
    for (const QString& path : {QStringLiteral("/img/a.png"), QStringLiteral("/img/..%2F..%2Fevil"),
                                QStringLiteral("/"), QStringLiteral("/img/photo.php")}) {
        SCOPED_TRACE(path.toStdString());
        const auto content = prepare({{"imagePath", server.url(path)}});
        ASSERT_TRUE(content);
        ASSERT_EQ(content->attachments.size(), 1);
        const QFileInfo file(content->attachments[0].fileURL.toLocalFile());
        EXPECT_EQ(file.absolutePath(),
                  QFileInfo(NotificationService::attachmentsFolder()).absoluteFilePath());
        EXPECT_TRUE(ownName.match(file.fileName()).hasMatch()) << file.fileName().toStdString();
        EXPECT_FALSE(kept.contains(file.fileName()));
        kept << file.fileName();
        EXPECT_EQ(QFileInfo(file.absoluteFilePath()).permissions() & 0x0077, 0);
    }
    for (const QString& name :
         {QStringLiteral("a.png"), QStringLiteral("evil"), QStringLiteral("photo.php")}) {
        EXPECT_FALSE(QFileInfo::exists(KTPaths::temporary() + QLatin1Char('/') + name)) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(NotificationService::attachmentsFolder() + QLatin1Char('/') + name));
    }
    EXPECT_EQ(keptFiles().size(), kept.size());
    for (const QString& name : kept)
        NotificationService::removeAttachment(NotificationService::attachmentsFolder() + QLatin1Char('/') +
                                              name);
    EXPECT_TRUE(keptFiles().isEmpty());
}

TEST(ShellNotificationService, PayloadWithoutImageIsDeliveredAtOnceWithSoundAndMark) {
    const auto content = prepare({{"msg", "hello"}});
    ASSERT_TRUE(content);
    EXPECT_EQ(content->sound, KONotificationContent::DefaultSound);
    EXPECT_EQ(content->userInfo.value("hasHandled"), QVariant(true));
    EXPECT_EQ(content->userInfo.value("msg"), QVariant("hello"));
    EXPECT_TRUE(content->attachments.isEmpty());
}

TEST(ShellNotificationService, NestedImageAddressBecomesTheOneAttachment) {
    ImageServer server;
    ASSERT_TRUE(server.isListening());
    const auto content = prepare({{"aps", QVariantMap{{"alert", "x"}}},
                                  {"data", QVariantMap{{"imagePath", server.url("/pics/roast.png")}}}});
    ASSERT_TRUE(content);
    ASSERT_EQ(content->attachments.size(), 1);
    EXPECT_EQ(content->attachments[0].identifier, QStringLiteral("attachment"));
    const QString path = content->attachments[0].fileURL.toLocalFile();
    EXPECT_EQ(QFileInfo(path).absolutePath(),
              QFileInfo(NotificationService::attachmentsFolder()).absoluteFilePath());
    EXPECT_EQ(keptFormat(path), QByteArray("png"));
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_ARGB32),
              QImage::fromData(server.png).convertToFormat(QImage::Format_ARGB32));
    NotificationService::removeAttachment(path);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(ShellNotificationService, UnreachableOrRefusedImagesStillDeliverWithoutAttachment) {
    ImageServer server;
    const QString refused = QStringLiteral("http://127.0.0.1:1/x.png");
    for (const QString& address :
         {refused, server.url("/missing/x.png"), QStringLiteral("file:///etc/hostname")}) {
        const auto content = prepare({{"imagePath", address}});
        ASSERT_TRUE(content) << address.toStdString();
        EXPECT_TRUE(content->attachments.isEmpty()) << address.toStdString();
        EXPECT_EQ(content->userInfo.value("hasHandled"), QVariant(true));
    }
}

// What the address gave that is no picture is not shown, and does not stay in the temporary
// folder either.
TEST(ShellNotificationService, ADownloadThatIsNoPictureLeavesNothingBehind) {
    ImageServer server;
    ASSERT_TRUE(server.isListening());
    const QString saved = KTPaths::temporary() + QStringLiteral("/notes.png");
    QFile::remove(saved);
    const auto content = prepare({{"imagePath", server.url("/text/notes.png")}});
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->attachments.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(saved));
    EXPECT_TRUE(keptFiles().isEmpty());
}

// Only a whole PNG, JPEG or GIF becomes the attachment. A download that merely starts like a
// picture, a picture with something after it, or a picture of another kind is not shown and does
// not stay in the temporary folder, whatever its name says.
TEST(ShellNotificationService, OnlyAWholePngJpegOrGifIsAttached) {
    ImageServer server;
    ASSERT_TRUE(server.isListening());
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x80, 0xC0));
    const QByteArray png = encoded(image, "PNG");
    const QByteArray jpeg = encoded(image, "JPEG");
    const QByteArray bmp = encoded(image, "BMP");
    ASSERT_FALSE(png.isEmpty());
    ASSERT_FALSE(jpeg.isEmpty());
    ASSERT_FALSE(bmp.isEmpty());
    const QByteArray text = "<html><body><script>fetch('/steal')</script></body></html>\n";
    // A targa's header: no colour map, true colour, 16 x 12 at 24 bits.
    const QByteArray tgaHeader = QByteArray::fromHex("000002"
                                                     "0000000000"
                                                     "00000000"
                                                     "1000"
                                                     "0c00"
                                                     "1800");
    struct Case {
        const char* name;
        QByteArray body;
        bool attached;
    };
    // Files put together the way an upload check is fooled: a picture, something else, and the
    // format's own end marker at the end; a picture cut short and given one.
    const QByteArray pngEnd = png.right(12); // the IEND chunk
    const QByteArray zip = QByteArray::fromHex("504b0304140000000000") + QByteArray(20, '\0') + "shell.php" +
                           "<?php system($_GET['c']); ?>" + QByteArray::fromHex("504b0506") +
                           QByteArray(18, '\0');
    const QByteArray php = "<?php system($_GET['c']); ?>";
    const QByteArray bigJpeg = encoded(detailedImage(160, 120), "JPEG");
    const QByteArray progressive = progressiveJpeg(detailedImage(64, 48));
    const QByteArray gif = encodedGif(32, 24, 3, 2);
    const QByteArray wideGif = encodedGif(300, 2, 1, 1)
                                   .replace(6, 4,
                                            QByteArray::fromHex("8813"
                                                                "8813"));
    ASSERT_GT(bigJpeg.size(), 10000);
    ASSERT_NE(progressive.size(), 0);
    const Case cases[] = {
        {"whole.png", png, true},
        {"whole-animation.gif", gif, true},
        {"progressive.jpg", progressive, true},
        {"png-zip-iend.png", png + zip + pngEnd, false},
        {"png-php-iend.png", png + php + pngEnd, false},
        {"jpeg-zip-ffd9.jpg", jpeg + zip + "\xff\xd9", false},
        {"jpeg-html-ffd9.jpg", jpeg + text + "\xff\xd9", false},
        {"gif-junk.gif", gif + "JUNK;", false},
        {"gif-script.gif", gif + "\nfetch('/steal?c=' + document.cookie);", false},
        {"half-a-jpeg-ffd9.jpg", bigJpeg.left(bigJpeg.size() / 2) + "\xff\xd9", false},
        {"two-thirds-of-a-gif.gif", gif.left(gif.size() * 2 / 3) + ";", false},
        // Too big to be worth decoding: a screen of 5000 x 5000 (announced by a file of a few
        // hundred bytes), too many frames, too many bytes.
        {"five-thousand-wide.gif", wideGif, false},
        {"many-frames.gif", encodedGif(2, 2, 201, 1), false},
        {"27-megabytes.gif", encodedGif(775, 775, 40, 8), false},
        {"whole.jpg", jpeg, true},
        {"whole.gif", kOnePixelGif, true},
        {"named-as-a-gif.png", kOnePixelGif, true},
        {"png-head.png", png.left(33) + text, false},
        {"gif-head.gif", kOnePixelGif.left(13) + text, false},
        {"bmp-head.bmp", bmp.left(54) + text, false},
        {"jpeg-head.jpg", jpeg.left(20) + text, false},
        {"tga-head.tga", tgaHeader + text, false},
        {"whole.bmp", bmp, false},
        {"png-and-more.png", png + text, false},
        {"cut-short.png", png.left(png.size() - 20) + png.right(12), false},
        {"text.xbm", "#define i_width 8\n#define i_height 2\nstatic char i_bits[] = {\n0x00, 0xff };\n",
         false},
        {"text.pbm", "P1\n4 2\n0 1 0 1\n1 0 1 0\n", false},
        {"script.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><script>alert(1)</script>"
         "<rect width=\"8\" height=\"8\"/></svg>",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString saved = KTPaths::temporary() + QStringLiteral("/") + QString::fromLatin1(c.name);
        QFile::remove(saved);
        const auto content = prepare({{"imagePath", server.serve(c.name, c.body)}});
        ASSERT_TRUE(content);
        EXPECT_EQ(content->userInfo.value("hasHandled"), QVariant(true));
        EXPECT_FALSE(QFileInfo::exists(saved));
        if (c.attached) {
            ASSERT_EQ(content->attachments.size(), 1);
            const QString kept = content->attachments[0].fileURL.toLocalFile();
            expectSamePictures(kept, c.body);
            NotificationService::removeAttachment(kept);
        } else {
            EXPECT_TRUE(content->attachments.isEmpty());
        }
        EXPECT_TRUE(keptFiles().isEmpty());
    }
}

// Files that carry more than a picture, or cost far more to decode than their size tells. What
// each asks of the decoder is read from its header before anything is decoded, and what handling
// it took is measured: a picture beyond one picture's budget is refused before it is decoded; a
// picture kept is only its pixels, written anew, with nothing of what rode inside it.
TEST(ShellNotificationService, PicturesAreKeptAsDecodedWithinTheirMemoryBudget) {
    ImageServer server;
    ASSERT_TRUE(server.isListening());
    const QImage photo = detailedImage(64, 48);
    const QByteArray png = encoded(photo, "PNG");
    const QByteArray jpeg = encoded(photo, "JPEG");
    QImage large(4096, 4096, QImage::Format_RGB32);
    large.fill(QColor(0xC0, 0x60, 0x20));
    const QByteArray largeProgressive = progressiveJpeg(large);
    large = QImage();
    QFile fixture(KTTestSupport::sourceDir() +
                  QStringLiteral("/tests/app/shellui/fixtures/ffmpeg-three-frames.gif"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // An animation as ffmpeg writes it: a frame whose last code ends on a byte's edge is followed
    // by one more byte.
    const QByteArray ffmpegGif = fixture.readAll();
    const QByteArray gif = encodedGif(32, 24, 3, 2);
    const QByteArray comment = QByteArray("\x21\xFE", 2) + char(kZip.size()) + kZip + '\0';
    // The longest a segment may be, filled with copies of the ZIP.
    const QByteArray longJpegComment =
        QByteArray("\xFF\xFE\xFF\xFF", 4) + kZip.repeated(65533 / kZip.size() + 1).left(65533);
    const QByteArray jpegComment =
        QByteArray("\xFF\xFE", 2) + char((kZip.size() + 2) >> 8) + char((kZip.size() + 2) & 0xFF) + kZip;
    const QByteArray hundredMegabyteText = QByteArray("Comment") + '\0' + '\0' + deflatedRun(100 * kMiB, 'A');
    const QByteArray script = "<script>fetch('/steal?c=' + document.cookie)</script>";
    // Frames drawn inside the screen, given back to the background before the next, with or
    // without a transparent colour; the background named by an index of the tables.
    GifOptions restoring;
    restoring.disposal = 2;
    restoring.inset = 3;
    restoring.background = 2;
    GifOptions transparentRestoring = restoring;
    transparentRestoring.transparent = 1;
    struct Case {
        const char* name;
        QByteArray body;
        QByteArray kept; // the format kept, or nothing for a refusal
        qint64 decodedBytes;
    };
    const Case cases[] = {
        // 16 bits a channel: 8 bytes a pixel.
        {"16-bit-4096-square.png", blankPng(4096, 4096, 16, 6), {}, 4096LL * 4096 * 8},
        // 3 bytes a pixel, and every coefficient kept until the last scan: 64 x 64 blocks of 128
        // bytes for the brightness, a quarter of that for each colour.
        {"progressive-4096-square.jpg",
         largeProgressive,
         {},
         4096LL * 4096 * 3 + (512 * 512 + 2 * 256 * 256) * 128LL},
        {"8-bit-2048-square.png", blankPng(2048, 2048, 8, 6), "png", 2048LL * 2048 * 4},
        {"16-bit-1024-square.png", blankPng(1024, 1024, 16, 2), "png", 1024LL * 1024 * 8},
        {"zip-in-a-private-chunk.png", withChunk(png, pngChunk("ziPf", kZip)), "png", 64 * 48 * 4},
        {"zip-in-a-comment.jpg", jpeg.left(2) + jpegComment + jpeg.mid(2), "png", 64 * 48 * 3},
        // The header is read a little at a time, the comments before it passed over.
        {"long-comments.jpg",
         jpeg.left(2) + longJpegComment + longJpegComment + longJpegComment + jpeg.mid(2), "png",
         64 * 48 * 3},
        {"100-megabyte-ztxt.png", withChunk(png, pngChunk("zTXt", hundredMegabyteText)), "png", 64 * 48 * 4},
        {"ffmpeg-animation.gif", ffmpegGif, "gif", 24 * 16 * 4 * 2},
        {"zip-in-a-gif-comment.gif", gif.left(13 + 12) + comment + gif.mid(13 + 12), "gif", 32 * 24 * 4 * 2},
        // Colour tables that are files: every entry is a colour the pixels show, but in the order
        // the sender wrote them they spell a ZIP or a script.
        {"zip-in-a-gif-palette.gif", encodedGif(32, 24, 3, 6, carrying(kZip, false)), "gif", 32 * 24 * 4 * 2},
        {"zip-in-a-gif-frame-palette.gif", encodedGif(32, 24, 3, 6, carrying(kZip, true)), "gif",
         32 * 24 * 4 * 2},
        {"script-in-a-gif-palette.gif", encodedGif(32, 24, 3, 5, carrying(script, false)), "gif",
         32 * 24 * 4 * 2},
        {"script-in-a-gif-frame-palette.gif", encodedGif(32, 24, 3, 5, carrying(script, true)), "gif",
         32 * 24 * 4 * 2},
        {"zip-in-a-png-palette.png", palettePng(32, 24, 6, kZip), "png", 32 * 24},
        {"script-in-a-png-palette.png", palettePng(32, 24, 5, script), "png", 32 * 24},
        {"frames-restoring-the-background.gif", encodedGif(32, 24, 3, 2, restoring), "gif", 32 * 24 * 4 * 2},
        {"transparent-frames-restoring-the-background.gif", encodedGif(32, 24, 3, 2, transparentRestoring),
         "gif", 32 * 24 * 4 * 2},
    };
    ASSERT_LT(cases[0].body.size(), 200 * 1024);
    ASSERT_LT(cases[1].body.size(), 1024 * 1024);
    ASSERT_LT(cases[7].body.size(), 1024 * 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotificationPicture::decodedBytes(c.body), c.decodedBytes);
        const QString address = server.serve(c.name, c.body);
        std::optional<KONotificationContent> content;
        qint64 measured = 0;
        {
            const HeapPeak peak;
            content = prepare({{"imagePath", address}});
            measured = peak.bytes();
        }
        ASSERT_TRUE(content);
        // What the download, its reply and the reading of the file hold besides the decoding.
        const qint64 besides = 4 * c.body.size() + 8 * kMiB;
        printf("[ picture  ] %-28s %-5s asks %7.2f MiB, took %7.2f MiB\n", c.name,
               c.kept.isEmpty() ? "no" : c.kept.constData(), double(c.decodedBytes) / kMiB,
               double(measured) / kMiB);
        if (c.kept.isEmpty()) {
            EXPECT_TRUE(content->attachments.isEmpty());
            EXPECT_LT(measured, besides);
            EXPECT_TRUE(keptFiles().isEmpty());
            continue;
        }
        // What the picture's share of the pool counts (its file, its decoding and its writing)
        // holds for all its handling, the download's pieces and the network's buffers aside.
        QByteArray body = c.body;
        QBuffer device(&body);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        EXPECT_EQ(NotificationPicture::heldBytes(&device),
                  c.body.size() + c.decodedBytes + NotificationPicture::WorkBytes);
        EXPECT_LE(measured, c.body.size() + c.decodedBytes + NotificationPicture::WorkBytes + kMiB);
        ASSERT_EQ(content->attachments.size(), 1);
        const QString kept = content->attachments[0].fileURL.toLocalFile();
        EXPECT_TRUE(kept.endsWith(QLatin1Char('.') + QString::fromLatin1(c.kept)));
        EXPECT_EQ(keptFormat(kept), c.kept);
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        for (const QByteArray& carried :
             {QByteArray("shell.php"), QByteArray("PK\x03\x04", 4), QByteArray("ziPf"), QByteArray("zTXt"),
              QByteArray("AAAA"), QByteArray("<script>"), QByteArray("document.cookie")})
            EXPECT_FALSE(bytes.contains(carried)) << carried.toStdString();
        expectSamePictures(kept, c.body);
        if (c.kept == "gif") {
            EXPECT_GT(framesOf(kept).size(), 1);
        }
        NotificationService::removeAttachment(kept);
        EXPECT_TRUE(keptFiles().isEmpty());
    }
}

// Pictures that notifications arriving at once bring, as many of them as arrive.
struct PicturesAtOnce {
    const char* name;
    QByteArray (*picture)();
    int atOnce;
};

class ShellNotificationPicturePool : public ::testing::TestWithParam<PicturesAtOnce> {};

// Notifications with pictures arrive at once: each picture is kept, and together what handling them
// holds (each file as read, its decoding and its writing, and the downloads besides) stays within
// the pool's budget and a constant for the downloads and the app's own work (unbudgeted, each
// picture's times how many came), and what they took is given back to the system once they are
// written. Pictures that cost far more to decode than their files, and pictures as large as the
// limits let them be whose files are nearly as large as a picture's may be: the files count too.
// Among them still GIFs decoded on a screen just under the largest block an allocator that raises
// its thresholds keeps in a thread's heap once freed: freed on the pool's threads, they stayed
// there.
TEST_P(ShellNotificationPicturePool, NotificationsArrivingTogetherHoldWithinThePoolsBudgetAndGiveItBack) {
    // Pictures still being handled when a case ends early are written and removed before the next
    // case looks at the folder.
    const auto drain = qScopeGuard([] {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    });
    // What the downloads, the network and the app's own work hold beside the pool.
    constexpr qint64 kBesidesThePool = 16 * kMiB;
    ImageServer server;
    ASSERT_TRUE(server.isListening());
    // The network and the pool's first thread, as a run has them once one picture came.
    const auto first = prepare({{"imagePath", server.url("/warm.png")}});
    ASSERT_TRUE(first && first->attachments.size() == 1);
    NotificationService::removeAttachment(first->attachments[0].fileURL.toLocalFile());
    const PicturesAtOnce& c = GetParam();
    const QByteArray picture = c.picture();
    QByteArray file = picture;
    QBuffer device(&file);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const qint64 each = NotificationPicture::heldBytes(&device);
    ASSERT_GE(each, picture.size() + NotificationPicture::decodedBytes(picture));
    ASSERT_GT(NotificationPicture::decodedBytes(picture), 0);
    ASSERT_LE(picture.size(), NotificationPicture::MaxBytes);
    ASSERT_GT(c.atOnce * each, NotificationPicture::PoolBytes + kBesidesThePool);
    // From what the process holds with what it freed before given back.
    KTFreedMemory::giveBack();
    const qint64 residentBefore = statusKilobytes("VmRSS:") * 1024;
    std::vector<std::unique_ptr<NotificationService>> services;
    QList<KONotificationContent> delivered;
    NotificationPicture::resetPeakPoolBytes();
    qint64 measured = 0;
    {
        const HeapPeak peak;
        for (int i = 0; i < c.atOnce; ++i) {
            services.push_back(std::make_unique<NotificationService>());
            const QString address = server.serve(c.name + QByteArray::number(i), picture);
            services.back()->didReceiveNotificationRequest(
                {QStringLiteral("t"), QStringLiteral("b"), {}, {{"imagePath", address}}, {}},
                [&](const KONotificationContent& content) { delivered << content; });
        }
        // Up to sixteen decodings of millions of pixels, one or a few at a time: on a machine
        // running many tests beside other work, minutes (within the case's limit of ten).
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return delivered.size() == c.atOnce; },
                                             8 * KTTestSupport::realPartDeadlineMs));
        measured = peak.bytes();
    }
    QSet<QString> kept;
    for (const KONotificationContent& content : delivered) {
        ASSERT_EQ(content.attachments.size(), 1);
        const QString path = content.attachments[0].fileURL.toLocalFile();
        EXPECT_EQ(keptFormat(path), QByteArray("png"));
        kept << path;
    }
    EXPECT_EQ(kept.size(), c.atOnce);
    services.clear();
    // What the downloads freed on this thread goes back as the program's allocator gives it back
    // by itself (KTFreedMemory); the sanitizer's allocator keeps freed blocks a while longer, to
    // catch late uses. Before the pictures are looked at here, which takes memory of its own.
    KTFreedMemory::giveBack();
    const qint64 residentAfter = statusKilobytes("VmRSS:") * 1024;
    expectSamePictures(*kept.begin(), picture);
    for (const QString& path : kept)
        NotificationService::removeAttachment(path);
    EXPECT_TRUE(keptFiles().isEmpty());
    printf("[ pool     ] %d x %s (%.1f MiB file, %.1f MiB held each): took %.1f MiB, held together at "
           "most %.1f MiB; resident after %+.1f MiB\n",
           c.atOnce, c.name, double(picture.size()) / kMiB, double(each) / kMiB, double(measured) / kMiB,
           double(NotificationPicture::peakPoolBytes()) / kMiB,
           double(residentAfter - residentBefore) / kMiB);
    EXPECT_LE(NotificationPicture::peakPoolBytes(), NotificationPicture::PoolBytes);
    EXPECT_GE(NotificationPicture::peakPoolBytes(), each);
    EXPECT_LE(measured, NotificationPicture::PoolBytes + kBesidesThePool);
    // Everything comes back but what the allocator keeps by itself: under the sanitizer each of
    // the pool's threads keeps a cache of the blocks it freed, a few megabytes each, and how many
    // threads took part depends on the machine's load. A picture kept (its share, or its file's
    // bytes sixteen times over) would stay at least one picture's share.
    EXPECT_LT(residentAfter - residentBefore, each);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShellNotificationPicturePool,
    ::testing::Values(PicturesAtOnce{"16-bit-2048-square.png", [] { return blankPng(2048, 2048, 16, 6); }, 8},
                      PicturesAtOnce{"still-2896-square.gif", [] { return bandedGif(2896, 16); }, 16},
                      PicturesAtOnce{"largest-palette.png", [] { return noisyPng(4096, 3); }, 16},
                      PicturesAtOnce{"largest-rgb.png", [] { return noisyPng(4096, 2); }, 16},
                      // Nine bits a pixel.
                      PicturesAtOnce{"largest-still.gif", [] { return encodedGif(2896, 2896, 1, 8); }, 16},
                      PicturesAtOnce{"largest.jpg",
                                     [] {
                                         QByteArray bytes;
                                         QBuffer buffer(&bytes);
                                         buffer.open(QIODevice::WriteOnly);
                                         QImageWriter writer(&buffer, "JPEG");
                                         writer.setQuality(75);
                                         writer.write(detailedImage(4096, 4096));
                                         return bytes;
                                     },
                                     16}),
    [](const ::testing::TestParamInfo<PicturesAtOnce>& info) {
        return QString::fromLatin1(info.param.name).remove(QRegularExpression("[^A-Za-z0-9]")).toStdString();
    });

// A picture stays only as long as its notification: shown by nothing (as here, with no desktop
// service), it goes at once; what a run left behind goes at the next start.
TEST_F(ShellPush, AKeptPictureGoesWithItsNotificationAndWhatARunLeftAtTheNextStart) {
    ImageServer server;
    ASSERT_TRUE(server.isListening());
    const QString folder = NotificationService::attachmentsFolder();
    for (const QString& name : {QStringLiteral("left-by-a-run.png"), QStringLiteral("cut-short.download")}) {
        QFile left(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("x");
    }
    launch();
    EXPECT_TRUE(keptFiles().isEmpty()) << keptFiles().join(QLatin1Char(' ')).toStdString();
    clock->advance(2000); // the push set-up, with the app as the delegate in front

    KOPushClient& client = KOPushClient::shared();
    for (const bool inFront : {false, true}) {
        SCOPED_TRACE(inFront);
        KOUserInfo::userInfo()->setToken(QStringLiteral("t"));
        const int shown = client.desktopNotificationsShown();
        client.deliverRemoteNotification({QStringLiteral("烤好了"),
                                          QStringLiteral("x"),
                                          {{"imagePath", server.url("/pics/roast.png")}},
                                          true},
                                         inFront);
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return client.desktopNotificationsShown() > shown; }));
        EXPECT_TRUE(keptFiles().isEmpty()) << keptFiles().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(ShellPush, DeliveredNotificationsAreShownInFrontOnlyForASignedInUser) {
    launch();
    clock->advance(2000);
    KOPushClient& client = KOPushClient::shared();
    const KOPushNotification note{QStringLiteral("烤好了"), QStringLiteral("x"), {{"msg", 1}}, true};
    client.deliverRemoteNotification(note, true);
    EXPECT_EQ(client.desktopNotificationsShown(), 0);
    KOUserInfo::userInfo()->setToken(QStringLiteral("t"));
    client.deliverRemoteNotification(note, true);
    EXPECT_EQ(client.desktopNotificationsShown(), 1);
    KOUserInfo::userInfo()->setToken(QString());
    client.deliverRemoteNotification(note, false);
    EXPECT_EQ(client.desktopNotificationsShown(), 2);
}

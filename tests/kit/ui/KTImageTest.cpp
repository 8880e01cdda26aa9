/*
 * Checks picture lookup, drawing, caching and blurring by comparing real results with known sizes,
 * colours and reference drawings made on the spot. The picture tests share a fixture that fills a
 * temporary folder and points the static search roots of KTImage at it, so a test that adds a
 * picture sets the roots again before asking for it. The cache test feeds KTImageCache from a
 * small local server and uses its request count to tell the network from the disk. The drawing and
 * blur tests stand alone and probe single pixels or points near an edge.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTBlurView.h"
#include "KTDrawing.h"
#include "KTImage.h"
#include "KTImageCache.h"
#include "KTImageView.h"
#include "KTLocalization.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QSvgRenderer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "TestSupport.h"

namespace {

// Gives each test a new folder of small pictures. They lie in the subfolder "area" while the root
// is the folder above it, so the bare names used in the tests also prove that lookup goes down
// into subfolders.
class ImageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("area"));
        writeSvg(QStringLiteral("area/oven_icon.svg"), 40, 20);
        writeSvg(QStringLiteral("area/bind_zh_CN.svg"), 10, 10);
        writeSvg(QStringLiteral("area/bind_en_US.svg"), 12, 12);
        writeSvg(QStringLiteral("area/only_en_US.svg"), 8, 8);
        writeSvg(QStringLiteral("area/card_new.svg"), 30, 30);
        writeSvg(QStringLiteral("area/card.svg"), 30, 30);
        // The picture is 60 x 30 pixels and the plain copy 30 x 15, so both files stand for the
        // same 30 x 15 points and differ in sharpness alone.
        QImage png(60, 30, QImage::Format_ARGB32);
        png.fill(Qt::red);
        png.save(dir.filePath(QStringLiteral("area/photo@2x.png")));
        png.scaled(30, 15).save(dir.filePath(QStringLiteral("area/photo.png")));
        // Set last, once the files exist. Tests that write more pictures repeat this call after
        // writing them.
        KTImage::setSearchRoots({dir.path()});
    }
    // The roots are static and outlive the fixture, so they are put back here; otherwise later
    // tests in the same process would search a folder that has been deleted.
    void TearDown() override { KTImage::setSearchRoots({QStringLiteral(":/images")}); }
    // Returns void because ASSERT_TRUE needs that. A failed open ends this helper but not its
    // caller. Each arg() fills both places of its number, and the file is flushed and closed when
    // f goes out of scope.
    void writeSvg(const QString& rel, int w, int h) {
        QFile f(dir.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2'>"
                               "<rect width='%1' height='%2' fill='#FF7A2F'/></svg>")
                    .arg(w)
                    .arg(h)
                    .toUtf8());
    }
    QTemporaryDir dir;
};

TEST_F(ImageFixture, NamesFindSvgAndSharpestPngWithVariants) {
    EXPECT_TRUE(KTImage::exists(QStringLiteral("oven_icon")));
    // A mere beginning of a file's name does not count as a match.
    EXPECT_FALSE(KTImage::exists(QStringLiteral("oven")));
    EXPECT_EQ(KTImage::naturalSize(QStringLiteral("oven_icon")), QSize(40, 20));
    // The size is in points and the last argument is the pixel ratio: 80 x 40 at 2.0 gives 160 x
    // 80 pixels, whose middle, (80, 40), must carry the fill colour.
    const QPixmap pm = KTImage::named(QStringLiteral("oven_icon"), QSize(80, 40), 2.0);
    EXPECT_EQ(pm.size(), QSize(160, 80));
    EXPECT_EQ(pm.toImage().pixelColor(80, 40), QColor(0xFF, 0x7A, 0x2F));
    // The @2x picture stands for a 30 x 15 point image.
    EXPECT_TRUE(KTImage::pathFor(QStringLiteral("photo")).endsWith(QLatin1String("photo@2x.png")));
    EXPECT_EQ(KTImage::naturalSize(QStringLiteral("photo")), QSize(30, 15));

    // The language's own file wins if there is one. With no es_US or zh_TW file the en_US one is
    // taken, and with neither the name comes back unchanged, even though no picture has it.
    EXPECT_EQ(KTImage::languageVariant(QStringLiteral("bind"), QStringLiteral("zh_CN")),
              QStringLiteral("bind_zh_CN"));
    EXPECT_EQ(KTImage::languageVariant(QStringLiteral("bind"), QStringLiteral("es_US")),
              QStringLiteral("bind_en_US"));
    EXPECT_EQ(KTImage::languageVariant(QStringLiteral("only"), QStringLiteral("zh_TW")),
              QStringLiteral("only_en_US"));
    EXPECT_EQ(KTImage::languageVariant(QStringLiteral("none"), QStringLiteral("zh_TW")),
              QStringLiteral("none"));
    // The suffix is added just where such a file exists: card_new does, oven_icon_new does not, so
    // that name stays as it was.
    EXPECT_EQ(KTImage::themeVariant(QStringLiteral("card"), QStringLiteral("_new")),
              QStringLiteral("card_new"));
    EXPECT_EQ(KTImage::themeVariant(QStringLiteral("oven_icon"), QStringLiteral("_new")),
              QStringLiteral("oven_icon"));
    EXPECT_TRUE(KTImage::named(QStringLiteral("missing")).isNull());

    KTImageView view(QStringLiteral("oven_icon"));
    EXPECT_EQ(view.sizeHint(), QSize(40, 20));
}

// A picture with what tells a faithful drawing from a near one: a gradient, soft edges, partly
// transparent shapes.
void writeShadedSvg(const QString& path, int w, int h) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2'>"
                           "<defs><radialGradient id='g' cx='0.4' cy='0.6' r='0.7'>"
                           "<stop offset='0' stop-color='#DADCE2' stop-opacity='0.6'/>"
                           "<stop offset='1' stop-color='#3949AB'/></radialGradient></defs>"
                           "<ellipse cx='50%' cy='90%' rx='45%' ry='6%' fill='#000' fill-opacity='0.1'/>"
                           "<rect x='5%' y='10%' width='90%' height='70%' rx='12' fill='url(#g)'/>"
                           "<circle cx='30%' cy='40%' r='20%' fill='#FF3F00' fill-opacity='0.55'/></svg>")
                .arg(w)
                .arg(h)
                .toUtf8());
}

// The picture as QSvgRenderer draws it here, on this thread.
QImage svgAsDrawnHere(const QString& path, const QSize& px) {
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the picture has see-through parts, so without
    // this the comparison would depend on leftover bytes.
    img.fill(Qt::transparent);
    QSvgRenderer svg(path);
    QPainter p(&img);
    // Without a target rectangle the renderer fills the whole image, so the 300 x 220 picture is
    // stretched to 343 x 250 in the second case.
    svg.render(&p);
    return img;
}

// Tall pictures are drawn on one of Qt's pool threads (so the raster engine fills serially),
// small ones on the caller's thread: both give the same pixels as drawing the picture here.
TEST_F(ImageFixture, SvgPicturesComeOutTheSameWhereverTheyAreDrawn) {
    writeShadedSvg(dir.filePath(QStringLiteral("area/tall.svg")), 300, 220);
    writeShadedSvg(dir.filePath(QStringLiteral("area/small.svg")), 40, 30);
    KTImage::setSearchRoots({dir.path()});
    const struct {
        const char* name;
        QSize size;
    } cases[] = {{"tall", {300, 220}}, {"tall", {343, 250}}, {"small", {40, 30}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        // QImage compares unequal when the formats differ, so the result is brought to the format
        // of the reference first.
        const QImage drawn =
            KTImage::named(name, c.size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(drawn == svgAsDrawnHere(KTImage::pathFor(name), c.size)) << "the pixels differ";
    }
}

// A picture at its own size on whole pixels is copied, not sampled; scaled or off the pixel grid
// it is smoothed. Either way the view shows what a smooth drawing of the picture shows.
TEST_F(ImageFixture, ImageViewDrawsAsASmoothDrawingOfThePicture) {
    writeShadedSvg(dir.filePath(QStringLiteral("area/shaded.svg")), 120, 100);
    KTImage::setSearchRoots({dir.path()});
    const QPixmap picture = KTImage::named(QStringLiteral("shaded"), QSize(120, 100), 1.0);
    const struct {
        const char* what;
        bool byName;
        QSize viewSize;
        KTImageView::ContentMode mode;
        // Where the picture should land in the view. Centred, a 120 wide picture in a 121 wide
        // view starts at (121 - 120) / 2 = 0.5; fitted into 150 x 125 it grows by 1.25 both ways
        // and leaves no margin.
        QRectF target;
    } cases[] = {{"named, own size", true, {120, 100}, KTImageView::Center, {0, 0, 120, 100}},
                 {"own size", false, {120, 100}, KTImageView::Center, {0, 0, 120, 100}},
                 {"own size, half a pixel in", false, {121, 100}, KTImageView::Center, {0.5, 0, 120, 100}},
                 {"scaled", false, {150, 125}, KTImageView::ScaleAspectFit, {0, 0, 150, 125}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KTImageView view;
        if (c.byName)
            view.setImageName(QStringLiteral("shaded"));
        else
            view.setPixmap(picture);
        view.setContentMode(c.mode);
        view.resize(c.viewSize);
        QImage shown(c.viewSize, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::white);
        // DrawChildren alone leaves out the window background, so the white fill stays behind the
        // transparent parts just as in the expected image.
        view.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);

        QImage expected(c.viewSize, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        QPainter p(&expected);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawPixmap(c.target, picture, QRectF(picture.rect()));
        p.end();
        EXPECT_TRUE(shown == expected) << "the view differs from a smooth drawing";
    }
}

// A one-page HTTP server on loopback that counts its requests.
class PictureServer : public QTcpServer {
public:
    // Sent for any path, and read when the request arrives, so a test can change it between two
    // loads.
    QByteArray body;
    int requests = 0;
    PictureServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so all of them are taken.
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // The blank line ends the request's header; nothing is answered or counted
                    // before it is seen.
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // The reply says no-store, yet the test below expects the picture to be kept
                    // on disk: the cache is held to keep it regardless of this header.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: "
                             "no-store\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes after the bytes still waiting have been written, so the body is not
                    // cut short.
                    s->disconnectFromHost();
                });
            }
        });
    }
};

TEST(ImageCache, PicturesComeFromTheNetworkOnceThenFromDisk) {
    PictureServer server;
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(QColor(0x1F, 0x1F, 0x1F));
    // The buffer writes straight into the server's body, which therefore holds the whole PNG
    // before the first request.
    QBuffer buffer(&server.body);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Port 0 lets the system choose a free port, which is why the address is built from
    // serverPort() afterwards.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/p.png").arg(server.serverPort()));

    // Declared outside the block so that the files outlive the first cache and the second one can
    // find them.
    QTemporaryDir folder;
    {
        KTImageCache cache(folder.path());
        QImage got;
        bool called = false;
        cache.load(url, nullptr, [&](const QImage& img) {
            got = img;
            called = true;
        });
        // The callback writes to locals of this block, so the picture must have arrived before the
        // block ends.
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return called; }));
        EXPECT_EQ(got.size(), QSize(20, 10));
        EXPECT_EQ(server.requests, 1);
    }
    // A fresh cache (as after a restart) finds it on disk, at once and without the network.
    KTImageCache cache(folder.path());
    // Checked right after load() with no waiting in between, so it becomes true just when the
    // callback runs inside the call itself.
    bool immediate = false;
    cache.load(url, nullptr, [&](const QImage& img) { immediate = !img.isNull(); });
    EXPECT_TRUE(immediate);
    EXPECT_EQ(server.requests, 1);

    // Something that is not a picture is neither shown nor kept.
    server.body = "<html>nope</html>";
    // A different path, as the picture already stored for the first address would otherwise
    // answer. Failure is reported through the same callback, with a null image.
    const QUrl other(QStringLiteral("http://127.0.0.1:%1/q.png").arg(server.serverPort()));
    bool failed = false;
    cache.load(other, nullptr, [&](const QImage& img) { failed = img.isNull(); });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return failed; }));
    EXPECT_FALSE(QFile::exists(cache.fileFor(other)));
}

TEST(Drawing, ChosenCornersRoundOnlyThose) {
    const QRectF r(0, 0, 100, 60);
    const QPainterPath top = KTDrawing::roundedPath(r, 20, KTDrawing::CornerTop);
    // With radius 20 the corner's circle is centred at (20, 20). The point (1, 1) lies about 26.9
    // from it, so it is cut off; the square corners below keep their points one unit in.
    EXPECT_FALSE(top.contains(QPointF(1, 1)));
    EXPECT_FALSE(top.contains(QPointF(99, 1)));
    EXPECT_TRUE(top.contains(QPointF(1, 59)));
    EXPECT_TRUE(top.contains(QPointF(99, 59)));
    EXPECT_TRUE(top.contains(QPointF(50, 30)));

    // The gradient's ends are given as fractions of the rectangle: (1, 0) on a width of 100
    // becomes (100, 0).
    const QLinearGradient g = KTDrawing::linearGradient(r, {0, 0}, {1, 0}, {Qt::white, Qt::black});
    EXPECT_EQ(g.finalStop(), QPointF(100, 0));
    EXPECT_EQ(g.stops().size(), 2);

    // A hard edge comes out of the blur as a ramp.
    QImage img(40, 10, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    // The temporary painter is gone at the end of the statement, so the image is finished before
    // it is blurred.
    QPainter(&img).fillRect(20, 0, 20, 10, Qt::white);
    const QImage soft = KTDrawing::blurred(img, 6);
    // Column 20 is the first white one, 255 before the blur. A value well between the ends shows
    // that black was mixed in, while column 0, 20 pixels from the edge, must stay fully black.
    const int mid = qGray(soft.pixel(20, 5));
    EXPECT_GT(mid, 40);
    EXPECT_LT(mid, 215);
    EXPECT_EQ(qGray(soft.pixel(0, 5)), 0);
}

TEST(BlurView, FrostsWhatLiesBehindIt) {
    QWidget parent;
    parent.resize(100, 100);
    parent.setAutoFillBackground(true);
    QPalette p = parent.palette();
    p.setColor(QPalette::Window, Qt::black);
    parent.setPalette(p);
    auto* stripe = new QWidget(&parent);
    stripe->setGeometry(50, 0, 50, 100);
    stripe->setAutoFillBackground(true);
    // The parent keeps its own copy of the palette, so changing p here turns the stripe white and
    // leaves the parent black.
    p.setColor(QPalette::Window, Qt::white);
    stripe->setPalette(p);
    parent.show();
    // Created after the stripe, so it is stacked above it and has both the black and the white
    // half behind it. The parent deletes both children.
    auto* blur = new KTBlurView(KTBlurView::StyleDark, &parent);
    blur->setBlurRadius(10);
    blur->setGeometry(parent.rect());
    blur->show();
    const QImage shot = parent.grab().toImage();
    // The first column of the white stripe: neither black nor white may show there. The last
    // check, at x = 5, is 45 pixels from the edge, far beyond the radius of 10, so it must stay
    // dark.
    const int edge = qGray(shot.pixel(50, 50));
    EXPECT_GT(edge, 20);
    EXPECT_LT(edge, 200);
    EXPECT_LT(qGray(shot.pixel(5, 50)), 40);
}

} // namespace

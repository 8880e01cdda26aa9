// The camera's first picture: the oven tab's camera page (the real player, offscreen) opened on
// the testbed's camera stream, from the moment it is handed the address to its first frame
// painted, beside a bare ffmpeg asked for the first frame of the same stream, straight from the
// relay as the page's (its own process start included, probing as little as it can, decoding on
// one thread as the page does, timed to the first bytes of its picture). The stream is the
// testbed's own: its relay and its test picture started with testbed/camera/camera.sh and running
// before the first round, as they are on the testbed. The rounds alternate, so the machine's load
// weighs on both alike. Each page round starts as the tap on the camera's title does: the player's
// library readied in the background, with no wait for the stream's address in between (on the
// app the address request runs beside the load); the first page round loads it, and makes the
// process's first player. Each page round prints where its time went: the stream opened
// (connection, the wait for a key frame, probing), the first frame decoded, handed to the view,
// painted.
//   bench_camera_first_frame [rounds]      (10 unless given)
#include "media/KOLiveStreamView.h"
#include "oven/KOVeskPlayerController.h"
#include "oven/KOVideoView.h"

#include <KTAppExit.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCameraBenchDeadlineMs = 20000;
// Where a first picture must be on this testbed, and its most against the bare figure.
constexpr double kCameraBenchTargetMs = 2000;
constexpr double kCameraBenchTargetRatio = 1.2;

QString cameraBenchSourceDir() {
    const QString set = qEnvironmentVariable("KORVEL_SOURCE_DIR");
    return set.isEmpty() ? QStringLiteral(KORVEL_SOURCE_DIR_DEFAULT) : set;
}

QString cameraBenchScript() {
    return cameraBenchSourceDir() + QStringLiteral("/testbed/camera/camera.sh");
}

// Sees the picture's first paint once a frame has been handed to it (the paint itself, a scaled
// copy of one frame, is well under a millisecond).
class CameraBenchPaintWatch : public QObject {
public:
    bool framed = false;
    bool painted = false;
    QElapsedTimer* clock = nullptr;
    double paintedMs = -1;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && framed && !painted) {
            painted = true;
            paintedMs = clock->nsecsElapsed() / 1e6;
        }
        return false;
    }
};

// Where a page round's time went: milliseconds from the address handed to the page to each step.
struct CameraBenchSteps {
    double opened = -1;  // the stream's header read (the player's "ready")
    double decoded = -1; // the first frame decoded (the player's "playing")
    double handed = -1;  // the first frame handed to the view
};

// Milliseconds from the address handed to the page to its first frame painted; -1 when none came.
double cameraBenchPageRound(const QString& url, CameraBenchSteps* steps) {
    KOVideoView view;
    view.resize(375, 600);
    view.show();
    QCoreApplication::processEvents();
    CameraBenchPaintWatch watch;
    QElapsedTimer elapsed;
    watch.clock = &elapsed;
    elapsed.start();
    KOLiveStreamPlayer::prepare();
    view.setVideoPullUrl(url);
    KOVeskPlayerController* page = view.playerVc();
    KOLiveStreamPlayer* player = page ? page->player() : nullptr;
    auto* stream = player ? qobject_cast<KOLiveStreamView*>(player->view()) : nullptr;
    if (!stream)
        return -1;
    stream->installEventFilter(&watch);
    QObject::connect(stream, &KOLiveStreamView::frameShown, &watch, [&] {
        if (!watch.framed)
            steps->handed = elapsed.nsecsElapsed() / 1e6;
        watch.framed = true;
    });
    auto stepAt = [&elapsed](KOLivePlayerStatus status) {
        return [&elapsed, status](double* at, KOLivePlayerStatus now) {
            if (now == status && *at < 0)
                *at = elapsed.nsecsElapsed() / 1e6;
        };
    };
    // The player may already be past its first steps by now (a status it set while opening).
    QObject::connect(player, &KOLiveStreamPlayer::statusChanged, &watch, [&, steps](KOLivePlayerStatus now) {
        stepAt(KOLivePlayerStatusReady)(&steps->opened, now);
        stepAt(KOLivePlayerStatusPlaying)(&steps->decoded, now);
    });
    while (!watch.painted && elapsed.elapsed() < kCameraBenchDeadlineMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    view.closeVideo();
    return watch.paintedMs;
}

// Milliseconds from a bare ffmpeg's start to the first bytes of the picture it writes out, with
// the arguments before its output; -1 when it failed.
double cameraBenchFfmpegRound(const QStringList& input) {
    QProcess ffmpeg;
    QElapsedTimer elapsed;
    elapsed.start();
    ffmpeg.start(
        QStringLiteral("ffmpeg"),
        QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error")} +
            input +
            QStringList{QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                        QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb0"),
                        QStringLiteral("-")});
    double ms = -1;
    if (ffmpeg.waitForReadyRead(kCameraBenchDeadlineMs))
        ms = elapsed.nsecsElapsed() / 1e6;
    if (!ffmpeg.waitForFinished(kCameraBenchDeadlineMs) || ffmpeg.exitCode() != 0 || ms < 0) {
        std::fprintf(stderr, "ffmpeg: %s\n", ffmpeg.readAllStandardError().constData());
        ffmpeg.kill();
        ffmpeg.waitForFinished();
        return -1;
    }
    return ms;
}

// A bare ffmpeg's first frame of the stream, probing as little as it can and decoding on one
// thread as the page does (on several, the decoder holds a frame back for each before the first
// comes out: that measures the thread count, not the stream).
double cameraBenchBareRound(const QString& url) {
    return cameraBenchFfmpegRound(
        {QStringLiteral("-probesize"), QStringLiteral("32"), QStringLiteral("-analyzeduration"),
         QStringLiteral("0"), QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-i"), url});
}

// The same ffmpeg's start alone: its first frame of a generated picture.
double cameraBenchBareStartRound() {
    return cameraBenchFfmpegRound({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("color=size=16x16")});
}

double cameraBenchMedian(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int cameraBenchCamera(const QStringList& arguments, QByteArray* out) {
    QProcess script;
    script.start(QStringLiteral("bash"), QStringList{cameraBenchScript()} + arguments);
    if (!script.waitForFinished(kCameraBenchDeadlineMs))
        return -1;
    if (out)
        *out = script.readAllStandardOutput().trimmed();
    return script.exitCode();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const KTAppExit::Scope endsWork;
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 10;
    if (rounds < 2) {
        std::fprintf(stderr, "usage: bench_camera_first_frame [rounds >= 2]\n");
        return 2;
    }
    QTemporaryDir run(QDir::tempPath() + QStringLiteral("/korvel-camera-bench-XXXXXX"));
    int port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    QByteArray url;
    if (!run.isValid() ||
        cameraBenchCamera(
            {QStringLiteral("start"), QString::number(port), QStringLiteral("KRVBENCH0001"), run.path()},
            &url) != 0 ||
        !url.startsWith("rtmp://")) {
        std::fprintf(stderr, "the testbed's camera did not start\n");
        cameraBenchCamera({QStringLiteral("stop"), run.path()}, nullptr);
        return 1;
    }
    const QString address = QString::fromUtf8(url);
    // Running, as the testbed's camera is by the time a person opens its page.
    cameraBenchBareRound(address);

    std::vector<double> page;
    std::vector<double> bare;
    std::vector<double> bareStart;
    double cold = -1;
    bool failed = false;
    for (int i = 0; i < rounds && !failed; ++i) {
        // A pause of a different length each round, so the rounds meet the key frames at
        // different points of the stream's second.
        QThread::msleep(100 + (i * 370) % 1000);
        const double b = cameraBenchBareRound(address);
        bareStart.push_back(cameraBenchBareStartRound());
        QThread::msleep(100 + (i * 530) % 1000);
        CameraBenchSteps steps;
        const double p = cameraBenchPageRound(address, &steps);
        failed = b < 0 || p < 0;
        std::printf(
            "round %2d  page %7.1f ms (opened %6.1f, decoded %6.1f, handed %6.1f)  bare ffmpeg %7.1f ms\n",
            i + 1, p, steps.opened, steps.decoded, steps.handed, b);
        if (i == 0) {
            cold = p;
        } else {
            page.push_back(p);
        }
        bare.push_back(b);
    }
    cameraBenchCamera({QStringLiteral("stop"), run.path()}, nullptr);
    if (failed) {
        std::fprintf(stderr, "no first frame within %d ms\n", kCameraBenchDeadlineMs);
        return 1;
    }
    const double pageMedian = cameraBenchMedian(page);
    const double bareMedian = cameraBenchMedian(bare);
    const double ratio = pageMedian / bareMedian;
    const double startMedian = cameraBenchMedian(bareStart);
    std::printf("first open (loads the player) %.1f ms\n", cold);
    std::printf("page median %.1f ms  bare ffmpeg median %.1f ms  ratio %.2f\n", pageMedian, bareMedian,
                ratio);
    // The page's process is running when the person opens it; ffmpeg's is not. Its start alone, for
    // a reading of the bare figure without it (the target holds against the whole bare figure).
    std::printf("ffmpeg's own start (a generated frame) median %.1f ms; page median to bare median less "
                "that start: %.2f\n",
                startMedian, pageMedian / (bareMedian - startMedian));
    const bool ok = pageMedian <= kCameraBenchTargetMs && cold <= kCameraBenchTargetMs &&
                    ratio <= kCameraBenchTargetRatio;
    std::printf("target: within %.0f ms and %.1f x the bare figure: %s\n", kCameraBenchTargetMs,
                kCameraBenchTargetRatio, ok ? "met" : "MISSED");
    return ok ? 0 : 3;
}

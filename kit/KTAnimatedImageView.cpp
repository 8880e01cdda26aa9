/*
 * Plays an encoded picture by stepping a QMovie by hand: the movie is never started, and a
 * one-shot scheduler timer shows the next frame and sets the timer after it. The bytes come
 * straight through setAnimatedData(), or by way of setAnimatedUrl(), which lets the base view load
 * the picture and then reads the file itself to see whether it moves.
 */
#include "KTAnimatedImageView.h"

#include "KTImageCache.h"

#include <QBuffer>
#include <QFile>
#include <QMovie>
#include <QPointer>

namespace {
// A frame without a delay of its own (or a delay too short to see) plays at the common 10 fps.
constexpr int kAnimatedImageDefaultDelayMs = 100;
constexpr int kAnimatedImageShortestDelayMs = 20;
} // namespace

KTAnimatedImageView::KTAnimatedImageView(QWidget* parent) : KTImageView(parent) {}

KTAnimatedImageView::~KTAnimatedImageView() {
    m_timer.cancel();
}

void KTAnimatedImageView::clearMovie() {
    m_timer.cancel();
    // The movie reads through the buffer and the buffer reads m_data, so they go in this order;
    // the other way round the movie would be left with a destroyed device.
    m_movie.reset();
    m_buffer.reset();
    m_data.clear();
    m_frame = -1;
}

void KTAnimatedImageView::setAnimatedData(const QByteArray& data) {
    clearMovie();
    m_data = data;
    m_buffer = std::make_unique<QBuffer>(&m_data);
    m_buffer->open(QIODevice::ReadOnly);
    m_movie = std::make_unique<QMovie>(m_buffer.get());
    m_movie->setCacheMode(QMovie::CacheAll);
    // Data that cannot be decoded leaves the picture shown before in place, with frameCount() at
    // 0.
    if (!m_movie->isValid() || !m_movie->jumpToFrame(0)) {
        clearMovie();
        return;
    }
    showFrame(0);
    if (frameCount() > 1) {
        // QMovie: -1 repeats for ever, 0 plays once, n repeats n more times.
        m_loopsLeft = m_movie->loopCount();
        startAnimating();
    }
}

void KTAnimatedImageView::setAnimatedUrl(const QUrl& url, const QString& placeholderName) {
    clearMovie();
    m_animatedUrl = url;
    setUrl(url, placeholderName);
    QPointer<KTAnimatedImageView> weak(this);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &KTImageView::imageLoaded, this, [weak, url, connection](bool ok) {
        // Makes the handler run once; otherwise it would answer later loads too. The URL check
        // below drops a load that a newer setAnimatedUrl() has overtaken.
        disconnect(*connection);
        if (!weak || !ok || weak->m_animatedUrl != url)
            return;
        const QString path = url.isLocalFile()                      ? url.toLocalFile()
                             : url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path()
                                                                    : KTImageCache::shared().fileFor(url);
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return;
        const QByteArray data = file.readAll();
        // Still pictures stay with the image view; only an animated file needs the movie.
        QBuffer probe;
        probe.setData(data);
        probe.open(QIODevice::ReadOnly);
        QMovie movie(&probe);
        // QMovie gives 0 for a format that cannot count its frames, so only a certain 1 is turned
        // away. setAnimatedData() shows the first frame of such a file but does not play it.
        if (movie.isValid() && movie.frameCount() != 1)
            weak->setAnimatedData(data);
    });
}

int KTAnimatedImageView::frameCount() const {
    return m_movie ? m_movie->frameCount() : 0;
}

void KTAnimatedImageView::showFrame(int frame) {
    if (!m_movie || !m_movie->jumpToFrame(frame))
        return;
    m_frame = frame;
    const QUrl url = m_animatedUrl;
    setPixmap(m_movie->currentPixmap());
    m_animatedUrl = url;
}

void KTAnimatedImageView::startAnimating() {
    if (!m_movie || frameCount() < 2 || m_timer.isActive())
        return;
    scheduleNext();
}

void KTAnimatedImageView::stopAnimating() {
    m_timer.cancel();
}

void KTAnimatedImageView::scheduleNext() {
    int delay = m_movie->nextFrameDelay();
    // A delay of 10 ms becomes 100, while one of 20 stays 20.
    if (delay < kAnimatedImageShortestDelayMs)
        delay = kAnimatedImageDefaultDelayMs;
    QPointer<KTAnimatedImageView> weak(this);
    m_timer = KTScheduler::shared().after(
        delay,
        [weak]() {
            if (!weak || !weak->m_movie)
                return;
            int next = weak->m_frame + 1;
            if (next >= weak->frameCount()) {
                // Three frames with m_loopsLeft at 1 show 0 1 2 0 1 2 and end here, leaving the
                // last frame up. A value of -1 is never counted down, so it goes round for ever.
                if (weak->m_loopsLeft == 0)
                    return;
                if (weak->m_loopsLeft > 0)
                    --weak->m_loopsLeft;
                next = 0;
            }
            weak->showFrame(next);
            weak->scheduleNext();
        },
        this);
}

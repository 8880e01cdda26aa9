/*
 * Supplies the scan page with pictures from the scanning camera feed, passing the feed's frames
 * and errors on as its own signals. The feed is made by the first start; before that, stop and the
 * torch switch do nothing, and the running and torch questions answer false. A start that gets no
 * feed reports an error instead.
 */
#include "binding/KOCameraFrameSource.h"

#include "media/KOCameraFeed.h"

KOScanFrameSource* KOScanFrameSource::create() {
    // The camera feed films the file named by KORVEL_CAMERA where one stands in for the camera.
    return new KOCameraFrameSource;
}

bool KOScanFrameSource::hasSource() {
    return KOCameraFrameSource::hasCamera();
}

KOCameraFrameSource::KOCameraFrameSource(QObject* parent) : KOScanFrameSource(parent) {}

KOCameraFrameSource::~KOCameraFrameSource() {
    if (m_feed)
        m_feed->stop();
}

bool KOCameraFrameSource::hasCamera() {
    return KOCameraFeed::hasCamera();
}

// Runs at each start but keeps the feed it has, so the signals are connected once and a frame is
// not reported twice. If no feed could be made, the member stays null and the next start tries
// again.
void KOCameraFrameSource::setUp() {
    if (m_feed)
        return;
    m_feed = KOCameraFeed::create(KOCameraFeed::PurposeScanning, this);
    if (!m_feed)
        return;
    connect(m_feed, &KOCameraFeed::errorOccurred, this, &KOScanFrameSource::errorOccurred);
    connect(m_feed, &KOCameraFeed::frameAvailable, this, &KOScanFrameSource::frameAvailable);
}

bool KOCameraFrameSource::isAvailable() const {
    return hasCamera();
}

void KOCameraFrameSource::start() {
    setUp();
    if (m_feed)
        m_feed->start();
    else
        emit errorOccurred(QStringLiteral("no camera"));
}

void KOCameraFrameSource::stop() {
    if (m_feed)
        m_feed->stop();
}

bool KOCameraFrameSource::isRunning() const {
    return m_feed && m_feed->isActive();
}

bool KOCameraFrameSource::hasTorch() const {
    return m_feed && m_feed->hasTorch();
}

void KOCameraFrameSource::setTorchOn(bool on) {
    if (m_feed)
        m_feed->setTorchOn(on);
}

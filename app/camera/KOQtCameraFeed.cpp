/*
 * Connects a Qt Multimedia camera to the app's feed interface. The factory picks a device, and the
 * constructor joins camera, capture session and video sink, so that after start() frames flow from
 * the sink's signal to frameAvailable. A portrait feed gets an image capture object besides, and
 * the methods for stills depend on it being there. Two exported functions with C linkage let the
 * feed be reached by plain name.
 */
#include "camera/KOQtCameraFeed.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <cerrno>
#include <unistd.h>

KOQtCameraFeed* KOQtCameraFeed::create(Purpose purpose, QObject* parent) {
    // Codes are read with the rear camera, a portrait is taken with the front one, where the
    // machine has it.
    const QCameraDevice::Position wanted =
        purpose == PurposePortrait ? QCameraDevice::FrontFace : QCameraDevice::BackFace;
    // The default camera stands in when no device reports the wanted position, as with a webcam
    // whose position is unspecified; it is null when there is no video input.
    QCameraDevice device = QMediaDevices::defaultVideoInput();
    for (const QCameraDevice& candidate : QMediaDevices::videoInputs()) {
        if (candidate.position() == wanted) {
            device = candidate;
            break;
        }
    }
    if (device.isNull())
        return nullptr;
    return new KOQtCameraFeed(new QCamera(device), purpose, parent);
}

KOCameraFeed::Failure KOQtCameraFeed::failureOf(const QByteArray& deviceId) {
    // Here the right to use a camera is the right to open its device file: a file that is there
    // but may not be opened is a refusal; a camera that is busy, gone or broken is not.
    if (!deviceId.startsWith("/dev/"))
        return FailureUnavailable;
    if (::access(deviceId.constData(), R_OK | W_OK) == 0)
        return FailureUnavailable;
    // errno still holds the reason from access(), so no other call may come between. EACCES gives
    // FailureDenied; ENOENT, for a device unplugged meanwhile, gives FailureUnavailable.
    return errno == EACCES || errno == EPERM ? FailureDenied : FailureUnavailable;
}

KOQtCameraFeed::KOQtCameraFeed(QCamera* camera, Purpose purpose, QObject* parent)
    : KOCameraFeed(parent), m_camera(camera) {
    // create() makes the camera without a parent; from here on the feed owns it.
    m_camera->setParent(this);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        if (error != QCamera::NoError)
            emit errorOccurred(text, failureOf(m_camera->cameraDevice().id()));
    });
    // Support is asked for mode by mode, since a simple webcam may offer none of them.
    if (purpose == PurposeScanning) {
        if (m_camera->isFocusModeSupported(QCamera::FocusModeAuto))
            m_camera->setFocusMode(QCamera::FocusModeAuto);
        if (m_camera->isWhiteBalanceModeSupported(QCamera::WhiteBalanceAuto))
            m_camera->setWhiteBalanceMode(QCamera::WhiteBalanceAuto);
        if (m_camera->isExposureModeSupported(QCamera::ExposureAuto))
            m_camera->setExposureMode(QCamera::ExposureAuto);
    }
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    // For scanning m_capture stays null, which isReadyForCapture() and capture() check for.
    if (purpose == PurposePortrait) {
        m_capture = new QImageCapture(this);
        m_session->setImageCapture(m_capture);
        connect(m_capture, &QImageCapture::imageCaptured, this,
                [this](int, const QImage& image) { emit imageCaptured(image); });
        connect(m_capture, &QImageCapture::errorOccurred, this,
                [this](int, QImageCapture::Error error, const QString& text) {
                    if (error != QImageCapture::NoError)
                        emit errorOccurred(text);
                });
    }
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        const QImage image = frame.toImage();
        // A frame that cannot be converted gives a null image and is dropped, so listeners receive
        // only real pictures.
        if (!image.isNull())
            emit frameAvailable(image);
    });
}

KOQtCameraFeed::~KOQtCameraFeed() {
    // Stopped while the sink and session still exist; as children they are deleted after this
    // body.
    m_camera->stop();
}

void KOQtCameraFeed::start() {
    m_camera->start();
}

void KOQtCameraFeed::stop() {
    m_camera->stop();
}

bool KOQtCameraFeed::isActive() const {
    return m_camera->isActive();
}

bool KOQtCameraFeed::hasTorch() const {
    return m_camera->isTorchModeSupported(QCamera::TorchOn);
}

void KOQtCameraFeed::setTorchOn(bool on) {
    m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    if (m_camera->isFlashModeSupported(on ? QCamera::FlashOn : QCamera::FlashOff))
        m_camera->setFlashMode(on ? QCamera::FlashOn : QCamera::FlashOff);
}

bool KOQtCameraFeed::isReadyForCapture() const {
    return m_capture && m_capture->isReadyForCapture();
}

void KOQtCameraFeed::capture() {
    if (m_capture)
        m_capture->capture();
}

extern "C" Q_DECL_EXPORT bool korvel_camera_has_camera() {
    return !QMediaDevices::videoInputs().isEmpty();
}

// The number must be one of the Purpose values, as the cast does not check it. The result is null
// when there is no camera; otherwise parent, if given, owns the feed.
extern "C" Q_DECL_EXPORT KOCameraFeed* korvel_camera_create_feed(int purpose, QObject* parent) {
    return KOQtCameraFeed::create(KOCameraFeed::Purpose(purpose), parent);
}

#include "binding/KOCameraFrameSource.h"

#include "binding/KOFileFrameSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

KOScanFrameSource* KOScanFrameSource::create() {
    // A file named by KORVEL_CAMERA stands in for the camera (machines without one).
    const QString file = KOFileFrameSource::configuredPath();
    if (!file.isEmpty())
        return new KOFileFrameSource(file);
    return new KOCameraFrameSource;
}

bool KOScanFrameSource::hasSource() {
    return !KOFileFrameSource::configuredPath().isEmpty() || KOCameraFrameSource::hasCamera();
}

KOCameraFrameSource::KOCameraFrameSource(QObject* parent) : KOScanFrameSource(parent) {}

KOCameraFrameSource::~KOCameraFrameSource() {
    if (m_camera)
        m_camera->stop();
}

bool KOCameraFrameSource::hasCamera() {
    return !QMediaDevices::videoInputs().isEmpty();
}

void KOCameraFrameSource::setUp() {
    if (m_camera)
        return;
    QCameraDevice device = QMediaDevices::defaultVideoInput();
    for (const QCameraDevice& candidate : QMediaDevices::videoInputs()) {
        if (candidate.position() == QCameraDevice::BackFace) {
            device = candidate;
            break;
        }
    }
    if (device.isNull())
        return;
    m_camera = new QCamera(device, this);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        if (error != QCamera::NoError)
            emit errorOccurred(text);
    });
    if (m_camera->isFocusModeSupported(QCamera::FocusModeAuto))
        m_camera->setFocusMode(QCamera::FocusModeAuto);
    if (m_camera->isWhiteBalanceModeSupported(QCamera::WhiteBalanceAuto))
        m_camera->setWhiteBalanceMode(QCamera::WhiteBalanceAuto);
    if (m_camera->isExposureModeSupported(QCamera::ExposureAuto))
        m_camera->setExposureMode(QCamera::ExposureAuto);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        const QImage image = frame.toImage();
        if (!image.isNull())
            emit frameAvailable(image);
    });
}

bool KOCameraFrameSource::isAvailable() const {
    return hasCamera();
}

void KOCameraFrameSource::start() {
    setUp();
    if (m_camera)
        m_camera->start();
    else
        emit errorOccurred(QStringLiteral("no camera"));
}

void KOCameraFrameSource::stop() {
    if (m_camera)
        m_camera->stop();
}

bool KOCameraFrameSource::isRunning() const {
    return m_camera && m_camera->isActive();
}

bool KOCameraFrameSource::hasTorch() const {
    return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn);
}

void KOCameraFrameSource::setTorchOn(bool on) {
    if (!m_camera)
        return;
    m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    if (m_camera->isFlashModeSupported(on ? QCamera::FlashOn : QCamera::FlashOff))
        m_camera->setFlashMode(on ? QCamera::FlashOn : QCamera::FlashOff);
}

#include "mine/KOCameraCaptureView.h"

#include "media/KOCameraFeed.h"
#include "widgets/KOWindowCate.h"

#include <KTBackKeys.h>

#include <KTButton.h>
#include <KTFont.h>
#include <KTLocalization.h>
#include <KTLog.h>

#include <QPainter>

namespace {
constexpr int kCameraCaptureBarHeight = 140;
constexpr int kCameraCaptureShutterSize = 72;
} // namespace

bool KOCameraCaptureView::hasCamera() {
    return KOCameraFeed::hasCamera();
}

KOCameraCaptureView* KOCameraCaptureView::present(QWidget* host, Picked picked, Failed failed) {
    QWidget* window = host ? host->window() : nullptr;
    auto* view = new KOCameraCaptureView(nullptr, std::move(picked), std::move(failed));
    // One of the window's modal layers: it covers everything on the window, the cooking ball too,
    // and takes the keys while it is up.
    if (window) {
        KOWindowCate::addOverlay(window, view);
        return view;
    }
    view->show();
    return view;
}

KOCameraCaptureView::KOCameraCaptureView(QWidget* parent, Picked picked, Failed failed, KOCameraFeed* camera)
    : QWidget(parent), m_picked(std::move(picked)), m_failed(std::move(failed)) {
    setObjectName(QStringLiteral("cameraCaptureView"));
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_shutter = new KTButton(this);
    m_shutter->setObjectName(QStringLiteral("cameraShutter"));
    m_shutter->setBackgroundColor(Qt::white);
    m_shutter->setCornerRadius(kCameraCaptureShutterSize / 2.0);
    m_shutter->setBorder(4, QColor(255, 63, 0));
    m_shutter->setAccessibleName(KOLocalized(QStringLiteral("拍照")));
    connect(m_shutter, &KTButton::touchUpInside, this, [this]() { capture(); });

    m_cancel = new KTButton(KOLocalized(QStringLiteral("取消")), this);
    m_cancel->setObjectName(QStringLiteral("cameraCancel"));
    m_cancel->setTitleColor(Qt::white);
    m_cancel->setTitleFont(KTFont::regular(16));
    connect(m_cancel, &KTButton::touchUpInside, this, [this]() { finish(QImage()); });
    // Escape closes the view as its 取消 does.
    KTBackKeys::setCancelControl(m_cancel);

    if (camera) {
        camera->setParent(this);
        m_camera = camera;
    } else if (hasCamera()) {
        // A portrait is taken with the front camera where there is one.
        m_camera = KOCameraFeed::create(KOCameraFeed::PurposePortrait, this);
    }
    if (!m_camera)
        return;
    connect(m_camera, &KOCameraFeed::frameAvailable, this, [this](const QImage& frame) {
        m_frame = frame;
        update();
    });
    connect(m_camera, &KOCameraFeed::imageCaptured, this, [this](const QImage& image) { finish(image); });
    connect(m_camera, &KOCameraFeed::errorOccurred, this,
            [this](const QString& text, KOCameraFeed::Failure failure) {
                // The library's text is for the log; the person is told what kept the camera.
                if (m_done)
                    return;
                KTLog::warning(QStringLiteral("mine"), QStringLiteral("camera: %1").arg(text));
                const Failed failed = m_failed;
                finish(QImage());
                if (failed)
                    failed(failure);
            });
    m_camera->start();
}

KOCameraCaptureView::~KOCameraCaptureView() {
    if (m_camera)
        m_camera->stop();
}

void KOCameraCaptureView::capture() {
    if (m_done)
        return;
    if (m_camera && m_camera->isReadyForCapture()) {
        m_camera->capture();
        return;
    }
    // The still picture is not ready (or there is no capture at all): the live frame is the
    // picture the user sees, so that one is taken.
    if (!m_frame.isNull())
        finish(m_frame);
}

void KOCameraCaptureView::finish(const QImage& image) {
    if (m_done)
        return;
    m_done = true;
    if (m_camera)
        m_camera->stop();
    Picked picked = m_picked;
    if (parentWidget()) {
        KOWindowCate::removeOverlay(this);
    } else {
        hide();
        deleteLater();
    }
    if (picked && !image.isNull())
        picked(image);
}

void KOCameraCaptureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    // The live picture fills the area above the bar, cut to its shape.
    const QRect area(0, 0, width(), std::max(0, height() - kCameraCaptureBarHeight));
    const QSize scaled = m_frame.size().scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(area.center().x() - scaled.width() / 2, area.center().y() - scaled.height() / 2,
                       scaled.width(), scaled.height());
    p.setClipRect(area);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_frame);
}

void KOCameraCaptureView::resizeEvent(QResizeEvent*) {
    const int barTop = height() - kCameraCaptureBarHeight;
    const int centreY = barTop + kCameraCaptureBarHeight / 2;
    m_shutter->setGeometry(width() / 2 - kCameraCaptureShutterSize / 2,
                           centreY - kCameraCaptureShutterSize / 2, kCameraCaptureShutterSize,
                           kCameraCaptureShutterSize);
    m_cancel->setGeometry(16, centreY - 22, 80, 44);
}

/*
 * Runs the QR scanning page: each camera frame reaches captureOutput, which shows it and, while
 * scanning is on, hands the part under the clear square to a decode worker. A non-empty text from
 * the worker stops the scan, passes through KODeviceQrText and either pushes the binding page or
 * shows a tip and leaves this page. m_isScan is the shared gate: startScan sets it, stopScan
 * clears it, and frames, decoded texts and the sweeping line check it. Camera and worker are made
 * on the first appearance and kept for later ones.
 */
#include "binding/KODeviceScanViewController.h"

#include "binding/DeviceScanBackgroundView.h"
#include "binding/KODeviceBindLoadingViewController.h"
#include "binding/KODeviceQrText.h"
#include "binding/KOQrDecodeWorker.h"
#include "binding/KOScanFrameSource.h"
#include "session/KOShellPresenter.h"

#include <KTFont.h>
#include <KTImage.h>
#include <KTKeyboard.h>
#include <KTLocalization.h>
#include <KTLog.h>
#include <KTNavigationBar.h>
#include <KTNavigationController.h>
#include <KTNavigationItem.h>
#include <KTPhoneProfile.h>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace {
// Draws the latest camera frame so that it covers the page, centred.
class ScanPreview : public QWidget {
public:
    using QWidget::QWidget;
    // update() only schedules a paint, so when several frames arrive before the next one, just the
    // latest is drawn.
    void setFrame(const QImage& frame) {
        m_frame = frame;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (m_frame.isNull())
            return;
        // Expanding keeps the aspect ratio and lets the longer side overflow: a 640x480 frame on a
        // 375x812 page becomes 1082x812 and starts at x = -353. frameRectForClearZone relies on
        // this same mapping, so change both together.
        const QSize scaled = m_frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                           scaled.height());
        p.drawImage(target, m_frame);
    }

private:
    QImage m_frame;
};

constexpr int kLineHeight = 120;
constexpr qint64 kLineDurationMs = 2300;
} // namespace

KODeviceScanViewController::KODeviceScanViewController(QObject* parent)
    : KODeviceScanViewController(&KOScanFrameSource::create, parent) {}

KODeviceScanViewController::KODeviceScanViewController(KOScanFrameSource::Factory frameSources,
                                                       QObject* parent)
    : KTViewController(parent), m_frameSources(std::move(frameSources)) {
    setHidesBottomBarWhenPushed(true);
}

// The session is a child of the page and is deleted only later, by the QObject base destructor, so
// filming is ended here first.
KODeviceScanViewController::~KODeviceScanViewController() {
    if (m_session)
        m_session->stop();
}

void KODeviceScanViewController::viewDidLoad() {
    commitInit();
}

void KODeviceScanViewController::commitInit() {
    setTitle(KOLocalized(QStringLiteral("扫描设备二维码")));
    view()->setObjectName(QStringLiteral("deviceScanPage"));
    view()->setStyleSheet(QStringLiteral("#deviceScanPage { background: white; }"));

    m_preview = new ScanPreview(view());
    m_preview->setObjectName(QStringLiteral("scanPreview"));
    m_backImageView = new DeviceScanBackgroundView(view());
    m_backImageView->setObjectName(QStringLiteral("scanBackImageView"));

    QWidget* frame = m_backImageView->clearBackgroundImageView();
    m_lightLabelBtn = new QPushButton(KOLocalized(QStringLiteral("轻触照亮")), frame);
    m_lightLabelBtn->setObjectName(QStringLiteral("lightLabelBtn"));
    // The lit state lives in the dynamic "selected" property, which the style sheet below matches,
    // and not in the button's checked state.
    m_lightLabelBtn->setCheckable(false);
    m_lightLabelBtn->setFlat(true);
    m_lightLabelBtn->setFont(KTFont::regular(14));
    m_lightLabelBtn->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: transparent; border: none; padding: 0; }"
                       "QPushButton[selected=\"true\"] { color: #4D6AFF; }"));
    m_lightBtn = new QPushButton(frame);
    m_lightBtn->setObjectName(QStringLiteral("lightBtn"));
    m_lightBtn->setFlat(true);
    m_lightBtn->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    m_lightBtn->setIcon(QIcon(KTImage::named(QStringLiteral("scan_icon_fashlight_normal"))));
    m_lightBtn->setIconSize(QSize(32, 32));
    m_lightBtn->setProperty("selected", false);
    m_lightLabelBtn->setProperty("selected", false);
    connect(m_lightLabelBtn, &QPushButton::clicked, this, [this] { turnOnLed(); });
    connect(m_lightBtn, &QPushButton::clicked, this, [this] { turnOnLed(); });

    m_hintLabel = new QLabel(KOLocalized(QStringLiteral("请对准设备二维码扫描")), view());
    m_hintLabel->setObjectName(QStringLiteral("scanHintLabel"));
    m_hintLabel->setFont(KTFont::regular(16));
    m_hintLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_hintLabel->setAlignment(Qt::AlignCenter);

    layoutViews();
}

void KODeviceScanViewController::viewDidLayoutSubviews() {
    layoutViews();
}

void KODeviceScanViewController::layoutViews() {
    // A layout pass that comes before commitInit has built the cover has nothing to place.
    if (!m_backImageView)
        return;
    const QRect all = view()->rect();
    m_preview->setGeometry(all);
    m_backImageView->setGeometry(all);
    // The torch buttons are children of the cover's frame, so they use only the zone's size; the
    // hint and the line container are children of the page and use its position too. With a zone
    // 250 high and a label 20 high, the label starts at 210 and the icon at 160.
    const QRect zone = DeviceScanBackgroundView::clearZoneInPage();
    const QSize labelSize = m_lightLabelBtn->sizeHint();
    const int labelTop = zone.height() - 20 - labelSize.height();
    m_lightLabelBtn->setGeometry((zone.width() - labelSize.width()) / 2, labelTop, labelSize.width(),
                                 labelSize.height());
    m_lightBtn->setGeometry((zone.width() - 40) / 2, labelTop - 10 - 40, 40, 40);
    // QRect::bottom() is the last row inside the square, so the 1 gives the true edge and the hint
    // starts 45 below it.
    m_hintLabel->setGeometry(0, zone.bottom() + 1 + 45, all.width(), 22);
    if (m_scanContainer)
        m_scanContainer->setGeometry(zone);
}

void KODeviceScanViewController::viewWillAppear(bool) {
    // Nobody opens the page for the torch in the square: the keys start on the way back, above it.
    KTKeyboard::setFirstFocus(backControl());
    // A black bar with white title and items, only while this page is on top.
    if (KTNavigationController* nav = navigationController()) {
        KTNavigationBar* bar = nav->navigationBar();
        // Kept for viewWillDisappear, which puts this tint back; the title and item colours are
        // not saved and return to black there.
        m_previousBarTint = bar->barTintColor();
        bar->setBarTintColor(Qt::black);
        bar->setTitleColor(Qt::white);
        bar->setTintColor(Qt::white);
    }
    if (!m_session)
        setupCamera();
}

void KODeviceScanViewController::viewDidAppear(bool) {
    startScan();
}

void KODeviceScanViewController::viewWillDisappear(bool) {
    stopScan();
    if (KTNavigationController* nav = navigationController()) {
        KTNavigationBar* bar = nav->navigationBar();
        bar->setBarTintColor(m_previousBarTint);
        bar->setTitleColor(Qt::black);
        bar->setTintColor(Qt::black);
    }
}

// Builds the decoder and the session, and connects their signals before start(), so an error
// reported during start() still reaches cameraFailed. Frames that come before startScan are shown
// but not decoded. startScan calls start() again on the same session, so a source has to accept
// that.
void KODeviceScanViewController::setupCamera() {
    m_decoder = new KOQrDecodeWorker(this);
    connect(m_decoder, &KOQrDecodeWorker::decoded, this, [this](const QStringList& texts) {
        // A frame read after scanning stopped (a code was taken, the page left) counts no more.
        if (!m_isScan || texts.isEmpty() || texts.first().isEmpty())
            return;
        handleScannerResult(texts.first());
    });
    m_session = m_frameSources();
    m_session->setParent(this);
    connect(m_session, &KOScanFrameSource::frameAvailable, this,
            [this](const QImage& frame) { captureOutput(frame); });
    connect(m_session, &KOScanFrameSource::errorOccurred, this, [this](const QString&) { cameraFailed(); });
    m_session->start();
}

// Nothing in this class clears m_cameraFailed, so every later startScan returns at once and the
// message stays for the life of the page.
void KODeviceScanViewController::cameraFailed() {
    // Without a picture the page would stay black: say why instead of sweeping an empty square.
    m_cameraFailed = true;
    const QString text = KOLocalized(QStringLiteral("没有摄像头或摄像头不可用"));
    m_hintLabel->setText(text);
    KOShellPresenter::shared().showTips(text);
    stopScan();
}

void KODeviceScanViewController::startScan() {
    if (m_cameraFailed)
        return;
    if (m_session)
        m_session->start();
    const QRect zone = DeviceScanBackgroundView::clearZoneInPage();
    if (!m_scanContainer) {
        m_scanContainer = new QWidget(view());
        m_scanContainer->setObjectName(QStringLiteral("scanLineContainer"));
        // The container is raised above the cover that holds the torch buttons; without this
        // attribute it would take their clicks.
        m_scanContainer->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_scanContainer->setGeometry(zone);
    m_scanContainer->show();
    // Raising in this order leaves the preview at the bottom, then the cover, the hint and the
    // sweeping line on top.
    m_backImageView->raise();
    m_hintLabel->raise();
    m_scanContainer->raise();
    // A repeated start replaces the old line, so there is never more than one; deleting it also
    // clears the QPointer its animation callback holds.
    delete m_scanImageView;
    m_scanImageView = new QLabel(m_scanContainer);
    m_scanImageView->setObjectName(QStringLiteral("scanImageView"));
    m_scanImageView->setScaledContents(true);
    m_scanImageView->setPixmap(
        KTImage::named(QStringLiteral("scan_frame_scan"), QSize(zone.width(), kLineHeight)));
    m_scanImageView->setGeometry(0, -kLineHeight, zone.width(), kLineHeight);
    m_scanImageView->show();
    // Set before the sweep begins, because the end of each sweep checks it to decide on the next.
    m_isScan = true;
    lineAnimation();
}

// Moves the line from just above the square until its lower edge meets the square's, then puts it
// back and calls itself for the next sweep. In a square 250 high, y runs from -120 to 130.
void KODeviceScanViewController::lineAnimation() {
    if (!m_scanImageView)
        return;
    const QRect zone = DeviceScanBackgroundView::clearZoneInPage();
    QPointer<KODeviceScanViewController> weak(this);
    QPointer<QLabel> line = m_scanImageView;
    m_lineAnimation =
        KTAnimator::geometry(line, QRect(0, zone.height() - kLineHeight, zone.width(), kLineHeight),
                             kLineDurationMs, KTTiming::linear(), [weak, line, zone](bool) {
                                 if (!weak || !line)
                                     return;
                                 line->setGeometry(0, -kLineHeight, zone.width(), kLineHeight);
                                 // Comparing the line keeps the callback of a replaced one from
                                 // starting a second loop beside the current one.
                                 if (weak->m_isScan && line == weak->m_scanImageView)
                                     weak->lineAnimation();
                             });
}

void KODeviceScanViewController::stopScan() {
    // Cleared first, so that a completion callback run while the animation is being stopped cannot
    // start another sweep.
    m_isScan = false;
    if (m_scanImageView) {
        KTAnimator::stopAll(m_scanImageView);
        // The label lives on until the event loop deletes it, so the QPointer is cleared by hand;
        // otherwise it would still lead to the old line.
        m_scanImageView->deleteLater();
        m_scanImageView = nullptr;
    }
    if (m_session)
        m_session->stop();
}

// Undoes the preview's scaling to find the square in frame pixels. A 1600x1200 frame on a 400x600
// page is shown at 800x600, so the factor is 2 and 200 is cut off on the left; a square at (75,
// 150) sized 250x250 would map to (550, 300) sized 500x500.
QRect KODeviceScanViewController::frameRectForClearZone(const QSize& frameSize, const QSize& viewSize) {
    if (frameSize.isEmpty() || viewSize.isEmpty())
        return {};
    const QSize scaled = frameSize.scaled(viewSize, Qt::KeepAspectRatioByExpanding);
    const double factor = double(frameSize.width()) / scaled.width();
    const double offsetX = (scaled.width() - viewSize.width()) / 2.0;
    const double offsetY = (scaled.height() - viewSize.height()) / 2.0;
    const QRect zone = DeviceScanBackgroundView::clearZoneInPage();
    const QRectF inFrame((zone.x() + offsetX) * factor, (zone.y() + offsetY) * factor, zone.width() * factor,
                         zone.height() * factor);
    // toAlignedRect rounds outwards and can pass the frame's edge, so the result is clipped; a
    // square wholly outside gives an empty rect, which captureOutput skips.
    return inFrame.toAlignedRect().intersected(QRect(QPoint(0, 0), frameSize));
}

// The preview is fed even while scanning is off. The worker gets its own copy of the cropped
// pixels, independent of the frame.
void KODeviceScanViewController::captureOutput(const QImage& frame) {
    if (m_preview)
        static_cast<ScanPreview*>(m_preview)->setFrame(frame);
    if (!m_isScan)
        return;
    // While the view has no size yet, the phone's screen size stands in for it.
    const QSize viewSize = view()->size().isEmpty() ? KTPhoneProfile::current().size() : view()->size();
    const QRect crop = frameRectForClearZone(frame.size(), viewSize);
    if (crop.isEmpty())
        return;
    // Read off the main thread; frames arriving meanwhile are skipped.
    if (m_decoder && !m_decoder->isBusy())
        m_decoder->submit(frame.copy(crop));
}

bool KODeviceScanViewController::isDecoding() const {
    return m_decoder && m_decoder->isBusy();
}

// Scanning stops before the text is handled, so a later decoded text is ignored and cannot push a
// second binding page.
void KODeviceScanViewController::handleScannerResult(const QString& text) {
    stopScan();
    networkRequestWithScanResult(KODeviceQrText::handleScannerResult(text));
}

void KODeviceScanViewController::networkRequestWithScanResult(const QString& text) {
    // The code carries the oven's binding key: only its outline reaches the console.
    KTLog::info(QStringLiteral("binding"), QStringLiteral("扫描结果%1").arg(KTRedact::secret(text)));
    if (!text.isEmpty()) {
        m_scanResult = text;
        bindingDevice();
        return;
    }
    KOShellPresenter::shared().showTips(KOLocalized(QStringLiteral("二维码信息有误")));
    QPointer<KODeviceScanViewController> weak(this);
    // The tip stays for a second before the page pops; the weak pointer and the navigation check
    // cover a page that has gone or left its stack by then.
    m_closeTimer = KTScheduler::shared().after(
        1000,
        [weak] {
            if (weak && weak->navigationController())
                weak->navigationController()->popViewController(true);
        },
        this);
}

// The page is created without a parent, so with no navigation controller to push it on, it is
// deleted here. The text is set before the push, so the page has it from the start.
void KODeviceScanViewController::bindingDevice() {
    auto* page = new KODeviceBindLoadingViewController;
    page->setQrCodeMessage(m_scanResult);
    if (KTNavigationController* nav = navigationController())
        nav->pushViewController(page, true);
    else
        delete page;
}

void KODeviceScanViewController::turnOnLed() {
    // The new state is read from the label button and written to both, which keeps the two in
    // step.
    const bool selected = !m_lightLabelBtn->property("selected").toBool();
    for (QPushButton* button : {m_lightLabelBtn, m_lightBtn}) {
        button->setProperty("selected", selected);
        // Qt does not re-evaluate property selectors when a property changes; unpolishing and
        // polishing applies the matching colour.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
    m_lightBtn->setIcon(QIcon(KTImage::named(selected ? QStringLiteral("scan_icon_fashlight_selected")
                                                      : QStringLiteral("scan_icon_fashlight_normal"))));
    // m_isLock follows the torch itself, so it flips only when the session has one.
    if (m_session && m_session->hasTorch()) {
        m_isLock = !m_isLock;
        m_session->setTorchOn(m_isLock);
    }
}

#pragma once

#include <KTAnimator.h>
#include <KTScheduler.h>
#include <KTViewController.h>

#include <QColor>
#include <QImage>
#include <QPointer>

class DeviceScanBackgroundView;
class KOQrDecodeWorker;
#include "binding/KOScanFrameSource.h"
#include <QLabel>
class QPushButton;

// The first step of binding: the camera picture under a dimmed cover with a clear square; the
// first QR code read inside the square is checked, decoded where it is in the oven's encoded
// form, and handed to the binding page. A torch switch helps in dim light.
class KODeviceScanViewController : public KTViewController {
    Q_OBJECT
public:
    explicit KODeviceScanViewController(QObject* parent = nullptr);
    // Films what frameSources makes instead of the phone's camera (tests and the gallery give their own).
    explicit KODeviceScanViewController(KOScanFrameSource::Factory frameSources, QObject* parent = nullptr);
    ~KODeviceScanViewController() override;

    KOScanFrameSource* session() const { return m_session; }
    DeviceScanBackgroundView* backImageView() const { return m_backImageView; }
    QLabel* scanImageView() const { return m_scanImageView; }
    QPushButton* lightLabelBtn() const { return m_lightLabelBtn; }
    QPushButton* lightBtn() const { return m_lightBtn; }
    bool isLock() const { return m_isLock; }
    bool isScan() const { return m_isScan; }
    QString scanResult() const { return m_scanResult; }

    void setupCamera();
    void startScan();
    void stopScan();
    void turnOnLed();
    // One camera frame: reads codes inside the clear square only.
    void captureOutput(const QImage& frame);
    void handleScannerResult(const QString& text);
    void networkRequestWithScanResult(const QString& text);
    void bindingDevice();
    // Whether a frame is being read now (later frames are skipped meanwhile).
    bool isDecoding() const;
    bool isCameraFailed() const { return m_cameraFailed; }
    QLabel* hintLabel() const { return m_hintLabel; }
    // The part of a frame that lies under the clear square when the frame fills the page
    // (scaled to cover it, centred).
    static QRect frameRectForClearZone(const QSize& frameSize, const QSize& viewSize);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void commitInit();
    void lineAnimation();
    void cameraFailed();
    void layoutViews();

    KOScanFrameSource::Factory m_frameSources;
    QPointer<KOScanFrameSource> m_session;
    QWidget* m_preview = nullptr;
    DeviceScanBackgroundView* m_backImageView = nullptr;
    QPointer<QWidget> m_scanContainer;
    QPointer<QLabel> m_scanImageView;
    QPushButton* m_lightLabelBtn = nullptr;
    QPushButton* m_lightBtn = nullptr;
    QLabel* m_hintLabel = nullptr;
    bool m_isLock = false;
    bool m_isScan = false;
    QString m_scanResult;
    KOQrDecodeWorker* m_decoder = nullptr;
    bool m_cameraFailed = false;
    QColor m_previousBarTint = Qt::white;
    KTScopedTimer m_closeTimer;
    KTAnimationHandle m_lineAnimation;
};

#pragma once

#include <KTScheduler.h>
#include <KTViewController.h>

#include <QJsonValue>
#include <QPointer>

#include "binding/KODeviceBindingProgressView.h"
class KODeviceBindingFailAlertView;
class QLabel;
class QPushButton;

// Binds the oven whose QR text the scan page accepted: finds the binding key, asks the service
// to bind it to the signed-in account and confirms through the account's oven list, while the
// ring gives the attempt 120 s. It ends in success ("完成" rebuilds the root on the oven tab),
// failure (scan again, or read the tips), or, for an unusable code or a refusal the user cannot
// fix here, a tip and the way back to the start page.
class KODeviceBindLoadingViewController : public KTViewController {
    Q_OBJECT
public:
    explicit KODeviceBindLoadingViewController(QObject* parent = nullptr);
    ~KODeviceBindLoadingViewController() override;

    QString qrCodeMessage() const { return m_qrCodeMessage; }
    void setQrCodeMessage(const QString& text) { m_qrCodeMessage = text; }

    KODeviceBindingProgressView* progressView() const { return m_progressView; }
    QLabel* tipsLabel() const { return m_tipsLabel; }
    QLabel* subTipsLabel() const { return m_subTipsLabel; }
    QPushButton* bindFailBtn();
    QPushButton* retryBtn();
    QPushButton* completeBtn();
    KODeviceBindingFailAlertView* failAlertView();

    void bindSuccessHandel();
    void bindFailHandel();
    void bindFailBtnHandel();
    void retryBtnHandel();
    void completeBtnHandel();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void initView();
    void deviceBinding();
    void bindDevice(const QJsonValue& key);
    enum ConfirmReason : int { ConfirmAfterSuccess, ConfirmAfterNoAnswer, ConfirmLastLook };
    void confirmByDeviceList(ConfirmReason reason);
    bool listHoldsScannedOven(bool afterSuccess) const;
    void leaveToStartPage();
    void layoutViews();

    QString m_qrCodeMessage;
    // The oven being bound, from the code or the service's answer; empty while neither names it.
    QString m_deviceId;
    QPointer<KODeviceBindingProgressView> m_progressView;
    QLabel* m_tipsLabel = nullptr;
    QLabel* m_subTipsLabel = nullptr;
    QPushButton* m_bindFailBtn = nullptr;
    QPushButton* m_retryBtn = nullptr;
    QPushButton* m_completeBtn = nullptr;
    QPushButton* m_backBtn = nullptr;
    KODeviceBindingFailAlertView* m_failAlertView = nullptr;
    KTScopedTimer m_delay;
    bool m_awake = false;
};

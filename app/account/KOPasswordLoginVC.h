#pragma once

#include "account/KOLoginBaseViewController.h"

#include <KTDisposable.h>

#include <QPointer>
#include <memory>

#include "account/KOPwdLoginView.h"
class KOPwdLoginViewModel;
class KOSendMsgViewModel;

// Sign-in with a phone number and a password. An account without a password falls back to a
// code login for the same number; an account signed in on another phone is asked first.
class KOPasswordLoginVC : public KOLoginBaseViewController {
    Q_OBJECT
public:
    static constexpr int FormResetDelayMs = 500;

    explicit KOPasswordLoginVC(QObject* parent = nullptr);
    ~KOPasswordLoginVC() override;

    KOPwdLoginView* pwdLogView();
    KOPwdLoginViewModel* pwdLoginViewModel();
    KOSendMsgViewModel* verViewModel();
    QString phoneNum() const { return m_phoneNum; }

    void viewsDataRequest(bool loginConfirmFlag);
    void viewsVerDataRequest();
    void sendMsgReq();
    void getuserInfoAndDeviceList() override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void initSignals();
    void viewLayout();
    void openCodePage(int overTime, bool isOverTime);
    void resetFormLater();

    QPointer<KOPwdLoginView> m_pwdLogView;
    std::unique_ptr<KOPwdLoginViewModel> m_pwdLoginViewModel;
    std::unique_ptr<KOSendMsgViewModel> m_verViewModel;
    QString m_phoneNum;
    QString m_pwd;
    KTDisposeBag m_bag;
};

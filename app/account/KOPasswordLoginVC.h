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
    explicit KOPasswordLoginVC(QObject* parent = nullptr);
    ~KOPasswordLoginVC() override;

    KOPwdLoginView* pwdLogView();
    KOPwdLoginViewModel* pwdLoginViewModel();
    KOSendMsgViewModel* verViewModel() { return loginCodeViewModel(); }

    void viewsDataRequest(bool loginConfirmFlag);
    void viewsVerDataRequest();
    void sendMsgReq();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool finishTouchesForm() const override { return true; }
    void formStartLoading() override;
    void formLoadCompleted() override;
    void formInitialize() override;

private:
    void initSignals();
    void viewLayout();

    QPointer<KOPwdLoginView> m_pwdLogView;
    std::unique_ptr<KOPwdLoginViewModel> m_pwdLoginViewModel;
    QString m_pwd;
};

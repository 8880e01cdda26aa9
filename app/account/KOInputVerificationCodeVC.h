#pragma once

#include "widgets/KOBaseViewController.h"

#include <KTCommand.h>
#include <KTDisposable.h>
#include <KTScheduler.h>

#include <QPointer>
#include <functional>
#include <memory>

#include "KTButton.h"
#include "account/KOVerCodeInputView.h"
#include <QLabel>

class KOSendMsgViewModel;
class KOVerCodeLoginViewModel;
class KOForgetPwdViewModel;
class KOBindPhoneNumViewModel;
class KOChangeBindPhoneNumViewModel;

// The page on which the six digits of a text message are typed, for signing in, a forgotten or
// changed password, binding a phone to an outside account, or moving to a new number. The caller
// has already had the code sent; this page counts down the wait before another may be asked
// for, offers the resend, and submits the code as soon as six digits are in.
class KOInputVerificationCodeVC : public KOBaseViewController {
    Q_OBJECT
public:
    static constexpr int CodeLength = 6;
    // The pause before a changed phone returns to the profile page.
    static constexpr int ChangePhoneReturnDelayMs = 1200;

    explicit KOInputVerificationCodeVC(QObject* parent = nullptr);
    ~KOInputVerificationCodeVC() override;

    int msgType() const { return m_msgType; }
    void setMsgType(int type) { m_msgType = type; }
    QString phoneStr() const { return m_phoneStr; }
    void setPhoneStr(const QString& phone) { m_phoneStr = phone; }
    int loginType() const { return m_loginType; }
    void setLoginType(int type) { m_loginType = type; }
    QString third_code() const { return m_thirdCode; }
    void setThird_code(const QString& code) { m_thirdCode = code; }
    int overTime() const { return m_overTime; }
    void setOverTime(int seconds) { m_overTime = seconds; }
    bool isOverTime() const { return m_isOverTime; }
    void setIsOverTime(bool on) { m_isOverTime = on; }

    QLabel* titleLb() const { return m_titleLb; }
    QLabel* subTitleLb() const { return m_subTitleLb; }
    KTButton* getCodeBtn() const { return m_getCodeBtn; }
    KOVerCodeInputView* verCodeView() const { return m_verCodeView; }
    int timer() const { return m_timer; }
    bool isCounting() const { return m_myTimer.isActive(); }

    KOSendMsgViewModel* viewModel();
    KOVerCodeLoginViewModel* codeLoginViewModel();
    KOForgetPwdViewModel* forgetPwdVM();
    KOBindPhoneNumViewModel* bindPhoneNumVM();
    KOChangeBindPhoneNumViewModel* changeBindPhoneNumVM();

    void countDown();
    void changeTime();
    void getBtnHandel();
    void getVerificationWithPhoneNum();
    void verCodeLoginRequestWithCode(const QString& code);
    void codeLogin(bool confirm, const QString& code);
    void phoneNumberLogin(bool confirm, const QString& code);
    void getuserInfoAndDeviceList();
    // Takes this page out of the stack; pushed is the page just pushed over it (which may still
    // be waiting for a running transition to end).
    void removeVerCodeVCToPush(KTViewController* pushed = nullptr);

protected:
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void initSignals();
    void viewLayout();
    void restartEntry();
    void failed(const KTError& error);
    // The "signed in on another phone" question; confirmed runs on "确定".
    void askToTakeOver(const std::function<void()>& confirmed);

    int m_msgType = 0;
    QString m_phoneStr;
    int m_loginType = 0;
    QString m_thirdCode;
    int m_overTime = 0;
    bool m_isOverTime = false;

    QPointer<QLabel> m_titleLb;
    QPointer<QLabel> m_subTitleLb;
    QPointer<KTButton> m_getCodeBtn;
    QPointer<KOVerCodeInputView> m_verCodeView;
    int m_timer = 0;
    KTTimerHandle m_myTimer;

    std::unique_ptr<KOSendMsgViewModel> m_viewModel;
    std::unique_ptr<KOVerCodeLoginViewModel> m_codeLoginViewModel;
    std::unique_ptr<KOForgetPwdViewModel> m_forgetPwdVM;
    std::unique_ptr<KOBindPhoneNumViewModel> m_bindPhoneNumVM;
    std::unique_ptr<KOChangeBindPhoneNumViewModel> m_changeBindPhoneNumVM;
    KTDisposeBag m_bag;
};

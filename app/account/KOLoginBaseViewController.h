#pragma once

#include "account/KOThirdLoginBtnView.h"
#include "account/KPAutoLoginManager.h"
#include "widgets/KOBaseViewController.h"

#include <KTDisposable.h>

#include <QPointer>
#include <memory>

class QWidget;
class KOSendMsgViewModel;

// What the two login pages share: the bottom bar of WeChat, QQ and Apple buttons with its
// agreement links, and the outside-account sign-in it starts: the platform's answer, the REST
// sign-in with it, the "signed in on another phone" question, the phone-binding page for an
// account without a phone, and then the page's own finishing step.
class KOLoginBaseViewController : public KOBaseViewController,
                                  public KPWechatAutoLoginDelegate,
                                  public KOTencentSessionDelegate {
    Q_OBJECT
public:
    // The delay between the platform's answer and the sign-in request.
    static constexpr int ThirdLoginDelayMs = 300;

    // The pause before the form is ready again after the code page opened.
    static constexpr int FormResetDelayMs = 500;

    explicit KOLoginBaseViewController(QObject* parent = nullptr);
    ~KOLoginBaseViewController() override;

    KOThirdLoginBtnView* thirdLogView();

    // The platform answered with this open code (none: the authorisation failed).
    void thirdLogin(const QString& code, int loginType);
    void requestThirdLogin(const QString& code, int loginType, bool loginConfirmFlag);
    // Loads the user and the ovens after a sign-in and goes on: the tab shell when an oven is
    // bound, else the binding start page.
    void getuserInfoAndDeviceList();

    void wechatDidRecvAuthResponse(const KOWeChatAuthResp& response) override;
    void appleDidReceAppleIDCredential(const KOAppleIDCredential& credential) override;
    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;
    void tencentDidNotNetWork() override;

    QString phoneNum() const { return m_phoneNum; }
    // The sign-in code command and its request.
    KOSendMsgViewModel* loginCodeViewModel();
    // A sign-in code for phoneNum: the code page continues a wait that still runs for it, or a
    // new code is sent (the number is valid and the network up).
    void requestLoginCode();
    void sendLoginCode();

protected:
    // Whether the finishing step drives the form's button (the password page's does).
    virtual bool finishTouchesForm() const { return false; }
    // The three looks of the page's form button.
    virtual void formStartLoading() = 0;
    virtual void formLoadCompleted() = 0;
    virtual void formInitialize() = 0;
    void setPhoneNum(const QString& phone) { m_phoneNum = phone; }
    // Follows the sign-in code command; the page calls it once when it binds its signals.
    void bindLoginCodeSignals();
    void openLoginCodePage(int overTime, bool isOverTime);
    // The form's button back to idle half a second from now.
    void resetFormLater();
    KTDisposeBag& bag() { return m_bag; }

    // Only the phone-number page opens the environment page from the bar.
    virtual bool opensEnvironmentPage() const { return false; }
    // Only the phone-number page writes the Apple credential to the console.
    virtual bool logsAppleCredential() const { return false; }
    // Places the bar across the bottom (34 points up where the phone has a home indicator).
    void layoutThirdLogView();
    void thirdLoginAction(QWidget* button);

private:
    QPointer<KOThirdLoginBtnView> m_thirdLogView;
    std::unique_ptr<KOSendMsgViewModel> m_loginCodeViewModel;
    QString m_phoneNum;
    KTDisposeBag m_bag;
};

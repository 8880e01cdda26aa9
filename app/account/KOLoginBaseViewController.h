#pragma once

#include "account/KPAutoLoginManager.h"
#include "shell/KOBaseViewController.h"

#include <QPointer>

#include "account/KOThirdLoginBtnView.h"
class QWidget;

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

    explicit KOLoginBaseViewController(QObject* parent = nullptr);

    KOThirdLoginBtnView* thirdLogView();

    // The platform answered with this open code (none: the authorisation failed).
    void thirdLogin(const QString& code, int loginType);
    void requestThirdLogin(const QString& code, int loginType, bool loginConfirmFlag);
    // Loads the user and the ovens after a sign-in and goes on from there.
    virtual void getuserInfoAndDeviceList() = 0;

    void wechatDidRecvAuthResponse(const KOWeChatAuthResp& response) override;
    void appleDidReceAppleIDCredential(const KOAppleIDCredential& credential) override;
    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;
    void tencentDidNotNetWork() override;

protected:
    // Only the phone-number page opens the environment page from the bar.
    virtual bool opensEnvironmentPage() const { return false; }
    // Only the phone-number page writes the Apple credential to the console.
    virtual bool logsAppleCredential() const { return false; }
    // Places the bar across the bottom (34 points up where the phone has a home indicator).
    void layoutThirdLogView();
    void thirdLoginAction(QWidget* button);

private:
    QPointer<KOThirdLoginBtnView> m_thirdLogView;
};

#pragma once

#include "session/KOAccountRequests.h"
#include "session/KOLoginUtil.h"

#include <KPNetworkResponse.h>
#include <KTCommand.h>

#include <QVariant>
#include <functional>
#include <memory>

// Result codes of the account service that the account pages branch on (the session codes
// live with the network set-up).
enum AccountServerCode : int {
    ServerCodeLocalFailure = 4001,
    ServerCodePhoneBoundAlt = 60003,
    ServerCodePhoneBound = 60004,
    ServerCodeThirdNotBound = 60009,
    ServerCodeUsePhoneCode = 60011,
    ServerCodeLoggedInElsewhere = 60015,
    ServerCodeCodeTooFrequent = 60017, // a code went to this number moments ago
};

// What a verification code is for; travels as "flag".
enum VerifyCodeType : int {
    VerifyCodeTypeNone = 0,
    VerifyCodeTypeLogin = 1,
    VerifyCodeTypeForgotPassword = 2,
    VerifyCodeTypeChangePassword = 3,
    VerifyCodeTypeBindPhone = 4,
    VerifyCodeTypeChangePhone = 5,
};

using KOAccountCommand = KTCommand<QVariant, KPNetworkResponse>;

// One account request and the command that sends it. The page writes the request's fields, then
// executes the command: one value (the result record) on success, one error otherwise. A second
// execute while the first still waits is refused and sends nothing. Disposing an execution (or
// the view model) cancels its transfer.
class KOAccountRequestViewModel {
public:
    virtual ~KOAccountRequestViewModel() = default;

    KOAccountCommand* command();
    // The error a failed record turns into: its own error, else the answer's "msg" (or "网络错误")
    // under code 4001; answered when the cloud's result record came back.
    static KTError errorOf(const KPNetworkResponse& response);

protected:
    KOAccountRequestViewModel() = default;
    virtual std::shared_ptr<KONetworkBaseRequest> baseRequest() = 0;
    // The view model's own steps just before each send (method, encrypted password).
    virtual void prepare() {}
    // The sign-in commands also take "signed in on another phone" as an answer to show.
    virtual bool acceptsLoggedInElsewhere() const { return false; }

private:
    std::unique_ptr<KOAccountCommand> m_command;
};

template <class Request> class KOAccountRequestViewModelOf : public KOAccountRequestViewModel {
public:
    std::shared_ptr<Request> request() {
        if (!m_request) {
            m_request = std::make_shared<Request>();
            configure(*m_request);
        }
        return m_request;
    }
    void setRequest(std::shared_ptr<Request> request) { m_request = std::move(request); }

protected:
    // Settings made once, when the request object is created.
    virtual void configure(Request&) {}
    std::shared_ptr<KONetworkBaseRequest> baseRequest() override { return request(); }

private:
    std::shared_ptr<Request> m_request;
};

class KOSendMsgViewModel : public KOAccountRequestViewModelOf<KOSendMsgRequest> {
public:
    std::shared_ptr<KOSendMsgRequest> sendMsgReq() { return request(); }
    KOAccountCommand* sendMsgCommand() { return command(); }
};

class KOVerCodeLoginViewModel : public KOAccountRequestViewModelOf<KOVerCodeLoginRequest> {
public:
    std::shared_ptr<KOVerCodeLoginRequest> verCodeLoginReq() { return request(); }
    KOAccountCommand* verCodeLoginCommand() { return command(); }

protected:
    bool acceptsLoggedInElsewhere() const override { return true; }
};

class KOPwdLoginViewModel : public KOAccountRequestViewModelOf<KOPwdLoginRequest> {
public:
    std::shared_ptr<KOPwdLoginRequest> pwdLoginReq() { return request(); }
    KOAccountCommand* pwdLoginCommand() { return command(); }

protected:
    void configure(KOPwdLoginRequest& request) override;
    void prepare() override;
    bool acceptsLoggedInElsewhere() const override { return true; }
};

class KOForgetPwdViewModel : public KOAccountRequestViewModelOf<KOForgetPwdRequest> {
public:
    std::shared_ptr<KOForgetPwdRequest> forgetPwdReq() { return request(); }
    KOAccountCommand* forgetPwdCommand() { return command(); }
};

class KOResetPwdViewModel : public KOAccountRequestViewModelOf<KOResetPwdRequest> {
public:
    std::shared_ptr<KOResetPwdRequest> resetPwdReq() { return request(); }
    KOAccountCommand* resetPwdCommand() { return command(); }

protected:
    void prepare() override;
};

class KOChangePwdViewModel : public KOAccountRequestViewModelOf<KOChangePwdRequest> {
public:
    std::shared_ptr<KOChangePwdRequest> changePwdReq() { return request(); }
    KOAccountCommand* changePwdCommand() { return command(); }

protected:
    void prepare() override;
};

class KOChangeBindPhoneNumViewModel : public KOAccountRequestViewModelOf<KOChangeBindPhoneNumRequest> {
public:
    std::shared_ptr<KOChangeBindPhoneNumRequest> changeBindPhoneNumReq() { return request(); }
    KOAccountCommand* changeBindPhoneNumCommand() { return command(); }

protected:
    void configure(KOChangeBindPhoneNumRequest& request) override;
};

class KOBindPhoneNumViewModel : public KOAccountRequestViewModelOf<KOBindPhoneNumRequest> {
public:
    std::shared_ptr<KOBindPhoneNumRequest> bindPhoneNumReq() { return request(); }
    KOAccountCommand* bindPhoneNumCommand() { return command(); }

protected:
    void configure(KOBindPhoneNumRequest& request) override;
};

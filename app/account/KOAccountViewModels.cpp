#include "account/KOAccountViewModels.h"

#include "session/KOStringUtil.h"

#include <KPNetworkModule.h>

#include <QJsonObject>

KTError KOAccountRequestViewModel::errorOf(const KPNetworkResponse& response) {
    // A verdict of the cloud comes as a result record; a transfer that ended without one may still
    // have been carried out there.
    const bool answered = response.content().isObject();
    const KPNetworkError error = response.error();
    if (error.isValid())
        return KTError{int(error.code()), error.domain(), error.domain(), answered};
    const QJsonValue msg = response.content().toObject().value(QStringLiteral("msg"));
    const QString domain = msg.isString() ? msg.toString() : QStringLiteral("网络错误");
    return KTError{ServerCodeLocalFailure, domain, domain, answered};
}

KOAccountCommand* KOAccountRequestViewModel::command() {
    if (m_command)
        return m_command.get();
    // The work holds nothing of the view model but the request: a completion that arrives after
    // the page went away reaches a dead sink and is dropped.
    m_command = std::make_unique<KOAccountCommand>(
        [this](const QVariant&, KTCommandSink<KPNetworkResponse> sink) -> KTDisposable {
            prepare();
            const bool elsewhereIsAnswer = acceptsLoggedInElsewhere();
            const QString requestId = KONetworkBaseRequest::send(
                baseRequest(), [sink, elsewhereIsAnswer](const KPNetworkResponse& response) {
                    if (response.isSuccess() ||
                        (elsewhereIsAnswer && response.statueCode() == ServerCodeLoggedInElsewhere)) {
                        sink.sendValue(response);
                        sink.sendCompleted();
                        return;
                    }
                    sink.sendError(errorOf(response));
                });
            return KTDisposable([requestId]() {
                if (!requestId.isEmpty())
                    KPNetworkModule::shareModule()->cancelRequestWithRequestID(requestId);
            });
        });
    return m_command.get();
}

void KOPwdLoginViewModel::configure(KOPwdLoginRequest& request) {
    request.setMobile_id(KOStringUtil::uniqueDeviceIdentifier());
}

// Only the outgoing value is encrypted: the request keeps the page's password, so a repeated
// execution (the confirmed sign-in after "signed in elsewhere", a retry) sends it encrypted once,
// with a fresh time stamp.
namespace {
template <class Request> void accountViewModelEncryptPassword(Request& request) {
    request.setOutgoingPassword(KOLoginUtil::encryptPassword(request.password()));
}
} // namespace

void KOPwdLoginViewModel::prepare() {
    auto r = request();
    r->setRequestMethod(RequestMethodPost);
    accountViewModelEncryptPassword(*r);
}

void KOResetPwdViewModel::prepare() {
    accountViewModelEncryptPassword(*request());
}

void KOChangePwdViewModel::prepare() {
    auto r = request();
    r->setRequestMethod(RequestMethodPut);
    r->setRequestContenType(RequestContentTypeForm);
    accountViewModelEncryptPassword(*r);
}

void KOChangeBindPhoneNumViewModel::configure(KOChangeBindPhoneNumRequest& request) {
    request.setType(QStringLiteral("5"));
}

void KOBindPhoneNumViewModel::configure(KOBindPhoneNumRequest& request) {
    request.setRequestMethod(RequestMethodPost);
}

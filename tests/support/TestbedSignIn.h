#pragma once

// A text-message code sign-in against the testbed cloud, as the sign-in page makes it, the code
// read from the outbox where the testbed puts the codes it "sends" (outside the app's "/app"
// routes). For whole apps driven from outside their screens: the second phone of the oven tests,
// the memory benchmark.
#include "session/KOAccountRequests.h"
#include "session/KOServerEnvironment.h"

#include <KPNetworkRequest.h>
#include <KPNetworkResponse.h>

#include <QJsonObject>
#include <functional>
#include <memory>

// send runs one request to its answer. True once the cloud has taken the code; answer is the
// cloud's answer to the sign-in, or to the code's request when it sent no code.
inline bool
signInWithTestbedCode(const QString& phone,
                      const std::function<KPNetworkResponse(const std::shared_ptr<KPNetworkRequest>&)>& send,
                      KPNetworkResponse* answer) {
    auto code = std::make_shared<KOSendMsgRequest>();
    code->setPhone(phone);
    code->setFlag(1);
    const KPNetworkResponse sent = send(code);
    if (!sent.isSuccess()) {
        *answer = sent;
        return false;
    }
    auto outbox = std::make_shared<KPNetworkRequest>();
    QString base = KOServerEnvironment::currentServer();
    base.chop(4); // "/app"
    outbox->setBaseURL(base);
    outbox->setRequestURL(QStringLiteral("/testbed/outbox"));
    outbox->setRequestMethod(RequestMethodGet);
    outbox->setNormalParams(QJsonObject{{"phone", phone}});
    auto login = std::make_shared<KOVerCodeLoginRequest>();
    login->setTelephone(phone);
    login->setMobileCode(send(outbox).data().toObject().value(QStringLiteral("code")).toString());
    *answer = send(login);
    return answer->isSuccess();
}

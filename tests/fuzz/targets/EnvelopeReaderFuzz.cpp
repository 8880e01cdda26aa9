// Feeds arbitrary reply bodies to the HTTP module's envelope reader with the app's settings (the
// result code under "code" or "status", "0" for success, the message under "msg" or "message",
// the data under "data"), and checks what every caller relies on: a success carries no error
// and came with the envelope and the success code, a failure always carries an error, the raw
// bytes are kept as they came and a token is announced only when there is one.
#include "KPNetworkConfigure.h"
#include "KPNetworkModule.h"
#include "KPNetworkResponse.h"
#include "KTNotificationCenter.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

// The reader does not send anything: the trust of the module's HTTPS clients is not needed.
void KPNetworkModule::reloadServerTrust() {}

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

int gEnvelopeTokenNotices = 0;

void setUpEnvelopeSettings() {
    KPNetworkConfigure* config = KPNetworkConfigure::shareInstance();
    config->setRespondeMsgKeys({QStringLiteral("msg"), QStringLiteral("message")});
    config->setRespondeSuccessCode(QStringLiteral("0"));
    config->setRespondeDataKeys({QStringLiteral("data")});
    config->setResponseUnifiedCallBack([](const QJsonValue& content, const KPNetworkError* error) {
        // Answered requests hand over the parsed body (object, array or nothing) and no error.
        check(!error);
        check(content.isObject() || content.isArray() || content.isUndefined());
    });
    KTNotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kUserUpdateTokenNotification), nullptr, [](const KTNotification& n) {
            check(!n.userInfo.value(QString::fromLatin1(KPNetworkResponseTokenKey)).toString().isEmpty());
            ++gEnvelopeTokenNotices;
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUpEnvelopeSettings(), true);
    (void)ready;
    if (size == 0)
        return 0;
    // The first byte picks the token header (none, empty, or a word) and whether the module wrote
    // the body itself; the rest is the reply body.
    const uint8_t selector = data[0];
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString token = selector % 3 == 0   ? QString()
                          : selector % 3 == 1 ? QStringLiteral("")
                                              : QStringLiteral("t-%1").arg(selector);
    const bool moduleBody = (selector & 0x80) != 0;

    const int noticesBefore = gEnvelopeTokenNotices;
    const KPNetworkResponse response(1, KPNetworkURLRequest(), body, 200, token, moduleBody);
    check(response.rawData() == body);
    check(gEnvelopeTokenNotices == noticesBefore + (token.isEmpty() ? 0 : 1));
    check(response.token() == (token.isEmpty() ? QString() : token));

    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (response.isSuccess()) {
        check(!response.error().isValid());
        if (!moduleBody) {
            check(doc.isObject());
            check(response.statueCode() == 0);
        }
    } else {
        check(response.error().isValid());
        check(!moduleBody);
    }
    if (!doc.isObject() && !moduleBody)
        check(!response.isSuccess());
    if (response.data().isUndefined() == false)
        check(doc.isObject() && doc.object().contains(QLatin1String("data")));
    return 0;
}

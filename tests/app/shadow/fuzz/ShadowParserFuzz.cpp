// Feeds arbitrary bytes to the received-message parser as the device link would hand them over,
// then reads every report into the model and writes every result back as JSON, so a crash, a
// leak or a broken invariant anywhere on the way in shows up.
#include "devicelink/KRVParsingRev.h"
#include "shadow/KRVJson.h"
#include "shadow/KRVShadowData.h"
#include "shadow/KRVShadowSnapshot.h"

#include <QJsonDocument>
#include <QVariantMap>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

QString topicFor(uint8_t selector, const QByteArray& rest, QByteArray* payload) {
    switch (selector % 4) {
    case 0:
        *payload = rest;
        return QStringLiteral("$krv/iot/U1/D1/biz/event");
    case 1:
        *payload = rest;
        return QStringLiteral("$krv/iot/D1/shadow/sub/reported");
    default: {
        // The topic itself comes from the input: everything before the first newline.
        const qsizetype newline = rest.indexOf('\n');
        *payload = newline < 0 ? QByteArray() : rest.mid(newline + 1);
        return QString::fromUtf8(newline < 0 ? rest : rest.left(newline));
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static KRVShadowData store;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArray payload;
    const QString topic = topicFor(data[0], rest, &payload);

    const QVariantMap msg{{QStringLiteral("topic"), topic},
                          {QStringLiteral("payload"), payload},
                          {QStringLiteral("string"), QString::fromUtf8(payload)}};
    const QJsonObject result = KRVParsingRev::parsingRevShadowWithDict(msg, store);

    const KRVParsingRev::TopicKind kind = KRVParsingRev::topicKind(topic);
    if (kind == KRVParsingRev::TopicKind::Other)
        check(result.isEmpty());
    if (kind == KRVParsingRev::TopicKind::Reported && !result.isEmpty()) {
        // A normalised report always carries these four, with an integer action and an object control.
        check(result.contains(QLatin1String("action")) && result.contains(QLatin1String("control")) &&
              result.contains(QLatin1String("device")) && result.contains(QLatin1String("version")));
        check(KRVJson::integer(result.value(QLatin1String("action"))).has_value());
        check(result.value(QLatin1String("control")).isObject());
        QJsonObject kept = result;
        kept.insert(QLatin1String("device_status"), 1);
        const KRVShadowSnapshot snapshot(kept);
        check(KRVShadowEnum<ActionType>::contains(snapshot.shadow().action()));
        check(KRVShadowEnum<CookingMode>::contains(snapshot.shadow().control().recipeMenu()));
        check(KRVShadowEnum<OvenDeviceError>::contains(snapshot.shadow().device().error()));
        for (const KRVTempPoint& point : snapshot.shadow().tempList().ovenTempList())
            (void)point.temp();
    }
    if (kind == KRVParsingRev::TopicKind::BizEvent && !result.isEmpty())
        check(result.value(QLatin1String("eventType")).toString() == QLatin1String("loginType"));

    // Whatever came in must go out again as JSON (the gateway may republish parts of it).
    if (auto json = KRVJson::prettyJson(result))
        check(QJsonDocument::fromJson(*json).object() == result);

    KRVParsingRev::parsingRevMsgWithDict(msg, store);
    store.cleanData();
    return 0;
}

/*
 * Assembles the MQTT topic strings that requests are sent on and received topics are compared
 * with. Because KRVParsingRev recognises a topic by rebuilding it here, a change of format alters
 * sending and recognition together.
 */
#include "devicelink/Topic.h"

QString Topic::suffix(Shadow type) {
    switch (type) {
    case Shadow::GET:
        return QStringLiteral("/get");
    case Shadow::GET_ACCEPTED:
        return QStringLiteral("/get/accepted");
    case Shadow::GET_REJECTED:
        return QStringLiteral("/get/rejected");
    case Shadow::UPDATE:
        return QStringLiteral("/update");
    case Shadow::UPDATE_ACCEPTED:
        return QStringLiteral("/update/accepted");
    case Shadow::UPDATE_REJECTED:
        return QStringLiteral("/update/rejected");
    case Shadow::UPDATE_DELTA:
        return QStringLiteral("/update/delta");
    case Shadow::UPDATE_DOCUMENTS:
        return QStringLiteral("/update/documents");
    case Shadow::DELETE:
        return QStringLiteral("/delete");
    case Shadow::DELETE_ACCEPTED:
        return QStringLiteral("/delete/accepted");
    case Shadow::DELETE_REJECTED:
        return QStringLiteral("/delete/rejected");
    case Shadow::PUB_DESIRED:
        return QStringLiteral("/pub/desired");
    case Shadow::SUB_REPORTED:
        return QStringLiteral("/sub/reported");
    }
    // Reached only by a value outside the enum; there is no default case, so compilers can warn
    // about a case left out above.
    return QString();
}

QString getShadowTopic(const QString& uid, const QString& did, Topic::Shadow type) {
    // Dropping the whole segment avoids an empty one: oven d1 gives "$krv/iot/d1/shadow/get", with
    // user u1 "$krv/iot/u1/d1/shadow/get".
    if (uid.isEmpty())
        return QStringLiteral("$krv/iot/") + did + QStringLiteral("/shadow") + Topic::suffix(type);
    return QStringLiteral("$krv/iot/") + uid + QLatin1Char('/') + did + QStringLiteral("/shadow") +
           Topic::suffix(type);
}

// The oven id is the first argument but the second id in the topic.
QString getBizTopic(const QString& did, const QString& uid) {
    return QStringLiteral("$krv/iot/") + uid + QLatin1Char('/') + did + QStringLiteral("/biz/event");
}

/*
 * Supplies a connection attempt's default settings and checks raw transport numbers and the broker
 * address before use.
 */
#include "devicelink/KRVClientConfig.h"

std::optional<KRVConnectionType> KRVConnectionTypeFromRaw(int raw) {
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return KRVConnectionType(raw);
}

KRVClientConfig::KRVClientConfig()
    : m_clientID(QStringLiteral("mqtt_ios_app")), m_host(QStringLiteral("127.0.0.1")),
      m_port(QStringLiteral("1883")), m_certName(QStringLiteral("client")),
      m_certPassword(QStringLiteral("vortex_bluemang")) {}

QString KRVClientConfig::hostPortProblem() const {
    if (m_host.trimmed().isEmpty())
        return QStringLiteral("no broker host");
    bool ok = false;
    // "70000" parses but fails the range check; "-1" and empty text fail to parse, which ok
    // reports.
    const uint port = m_port.toUInt(&ok, 10);
    if (!ok || port == 0 || port > 65535)
        return QStringLiteral("broker port is not a number from 1 to 65535");
    return QString();
}

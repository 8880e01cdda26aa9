#include "KPNetworkConfigure.h"

#include "KPNetworkModule.h"
#include "KTServerTrust.h"

#include <QUrl>

KPNetworkConfigure* KPNetworkConfigure::shareInstance() {
    // Function-local statics are made exactly once, whichever thread asks first.
    static KPNetworkConfigure* instance = new KPNetworkConfigure();
    return instance;
}

KPNetworkConfigure::KPNetworkConfigure()
    : m_respondeSuccessKeys({QStringLiteral("code"), QStringLiteral("status")}) {}

QString KPNetworkConfigure::respondeSuccessCode() {
    if (m_respondeSuccessCode.isEmpty())
        m_respondeSuccessCode = QStringLiteral("0");
    return m_respondeSuccessCode;
}

void KPNetworkConfigure::addGeneralParameter(const QString& key, const QJsonValue& value) {
    KPNetworkConfigure* config = shareInstance();
    QJsonObject merged;
    if (!key.isEmpty() && !value.isNull() && !value.isUndefined())
        merged.insert(key, value);
    // Existing entries go over the new one: the operation only adds keys not present yet.
    const QJsonObject current = config->m_generalParameters;
    for (auto it = current.begin(); it != current.end(); ++it)
        merged.insert(it.key(), it.value());
    config->m_generalParameters = merged;
}

void KPNetworkConfigure::removeGeneralParameter(const QString& key) {
    KPNetworkConfigure* config = shareInstance();
    config->m_generalParameters.remove(key);
}

void KPNetworkConfigure::setGeneralServer(const QString& server) {
    m_generalServer = server;
    if (this == shareInstance())
        KTServerTrust::setServerHost(QUrl(server).host());
}

void KPNetworkConfigure::setSecurityCerName(const QString& name) {
    m_securityCerName = name;
    // Only the shared settings are what the module sends with; a private copy changes nothing.
    if (this == shareInstance())
        KPNetworkModule::reloadServerTrust();
}

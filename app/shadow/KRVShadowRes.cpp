/*
 * Wraps a desired dictionary in the query document, taking the timestamp and version from
 * KRVShadowTool at each call and keeping them, with the two ids, for the getters.
 */
#include "shadow/KRVShadowRes.h"

#include "shadow/KRVShadowTool.h"

QJsonObject KRVShadowRes::getShadowResWithDesired(const QJsonObject& desired, const QString& uid,
                                                  const QString& did) {
    // These members are set first because the inserts below read them back.
    m_timestamp = KRVShadowTool::getTimestamp();
    m_version = KRVShadowTool::getVersion();
    m_did = did;
    m_uid = uid;
    QJsonObject state;
    state.insert(QLatin1String("desired"), desired);
    QJsonObject document;
    document.insert(QLatin1String("state"), state);
    document.insert(QLatin1String("timestamp"), m_timestamp);
    document.insert(QLatin1String("clientToken"), m_clientToken);
    document.insert(QLatin1String("version"), m_version);
    document.insert(QLatin1String("did"), m_did);
    document.insert(QLatin1String("uid"), m_uid);
    return document;
}

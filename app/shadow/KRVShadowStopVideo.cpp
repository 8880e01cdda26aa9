/*
 * Builds the stop fragment from two constant members, so every call gives equal objects.
 */
#include "shadow/KRVShadowStopVideo.h"

QJsonObject KRVShadowStopVideo::getDict() const {
    QJsonObject dict;
    dict.insert(QLatin1String("pullLiveUser"), m_pullLiveUser);
    dict.insert(QLatin1String("optType"), qint64(m_optType));
    return dict;
}

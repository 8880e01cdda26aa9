/*
 * Presets path and method; type stays unset until the caller fills it.
 */
#include "session/KRVMQTTConfigInfosRequest.h"

#include "session/KRVUrlCode.h"

KRVMQTTConfigInfosRequest::KRVMQTTConfigInfosRequest() {
    setRequestURL(KRVUrlCode::m_sys_config_infos());
    setRequestMethod(RequestMethodGet);
}

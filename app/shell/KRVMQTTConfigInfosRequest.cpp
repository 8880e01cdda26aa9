/*
 * Sets up a GET request whose address comes from KRVUrlCode.
 */
#include "shell/KRVMQTTConfigInfosRequest.h"

#include "shell/KRVUrlCode.h"

KRVMQTTConfigInfosRequest::KRVMQTTConfigInfosRequest() {
    setRequestURL(KRVUrlCode::m_sys_config_infos());
    setRequestMethod(RequestMethodGet);
}

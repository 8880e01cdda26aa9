/*
 * Turns an operation number into a configured request. The constructor's switch sets the address,
 * HTTP method, content type, serializer and timeout, and sends nothing. The parameters come
 * afterwards through the property setters, so whoever creates the request must pick the number
 * that fits the properties it then fills.
 */
#include "binding/KODeviceMenuModel.h"

#include "session/KRVUrlCode.h"

KODeviceMenuModel::KODeviceMenuModel(uint option) {
    switch (option) {
    case DeviceMenuOptionRename:
        setRequestURL(KRVUrlCode::m_users_user_bind_name());
        setRequestMethod(RequestMethodPost);
        setRequestContenType(RequestContentTypeJson);
        setRequestSerializer(RequestSerializerTypeJson);
        setReqeustTimeoutInterval(10);
        break;
    case DeviceMenuOptionUnbind:
        setRequestURL(KRVUrlCode::m_users_user_bind_unbind());
        setRequestMethod(RequestMethodDelete);
        setRequestContenType(RequestContentTypeJson);
        setRequestSerializer(RequestSerializerTypePlain);
        // Twice the interval given to the other five operations.
        setReqeustTimeoutInterval(20);
        break;
    case DeviceMenuOptionPushSwitches:
        // The one path spelled out here; the other operations take theirs from KRVUrlCode.
        setRequestURL(QStringLiteral("/push/getswitchmsg"));
        setRequestMethod(RequestMethodGet);
        setRequestContenType(RequestContentTypeJson);
        setRequestSerializer(RequestSerializerTypeJson);
        setReqeustTimeoutInterval(10);
        break;
    case DeviceMenuOptionUpdateSwitch:
        setRequestURL(KRVUrlCode::m_users_user_bind_update_switch());
        setRequestMethod(RequestMethodPut);
        // The only operation that declares a form body; the other five declare JSON.
        setRequestContenType(RequestContentTypeForm);
        setRequestSerializer(RequestSerializerTypeJson);
        setReqeustTimeoutInterval(10);
        break;
    case DeviceMenuOptionFeedback:
        setRequestURL(KRVUrlCode::m_users_feedback());
        setRequestMethod(RequestMethodPost);
        setRequestContenType(RequestContentTypeJson);
        setRequestSerializer(RequestSerializerTypeJson);
        setReqeustTimeoutInterval(10);
        break;
    case DeviceMenuOptionDeviceInfos:
        setRequestURL(KRVUrlCode::m_users_user_bind_device_infos());
        setRequestMethod(RequestMethodGet);
        setRequestContenType(RequestContentTypeJson);
        setRequestSerializer(RequestSerializerTypePlain);
        setReqeustTimeoutInterval(10);
        break;
    // An unknown number sets nothing and reports nothing: the request keeps what its base class
    // started with.
    default:
        break;
    }
}

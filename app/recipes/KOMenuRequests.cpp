#include "recipes/KOMenuRequests.h"

#include "session/KRVUrlCode.h"

KOMenuRequest::KOMenuRequest() {
    setRequestURL(KRVUrlCode::m_scene_app_recipes());
    setRequestMethod(RequestMethodGet);
}

KOMenuAddColRequest::KOMenuAddColRequest() {
    setRequestURL(QStringLiteral("/cloudcookbook/insertdevicefavoritelist"));
    setRequestMethod(RequestMethodPost);
    setRequestContenType(RequestContentTypeJson);
    setRequestSerializer(RequestSerializerTypePlain);
}

KOMenuCancelColRequest::KOMenuCancelColRequest() {
    setRequestURL(QStringLiteral("/cloudcookbook/deletedevicefavoritelist"));
    setRequestMethod(RequestMethodPost);
    setRequestContenType(RequestContentTypeJson);
    setRequestSerializer(RequestSerializerTypePlain);
}

KOMenuDetailRequest::KOMenuDetailRequest(const QString& cookId) {
    setRequestURL(KRVUrlCode::m_recipes_infos(cookId));
    setRequestMethod(RequestMethodGet);
    setRequestContenType(RequestContentTypeJson);
    setRequestSerializer(RequestSerializerTypeJson);
}

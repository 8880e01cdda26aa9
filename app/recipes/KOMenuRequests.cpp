#include "recipes/KOMenuRequests.h"

#include "session/KRVUrlCode.h"

#include <QUrl>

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

QString KOMenuDetailRequest::pathSegment(const QString& cookId) {
    // Every character that means something in a path or URL ("/", "?", "#", "%", spaces) is
    // percent-encoded, so the id stays inside its own segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(cookId));
}

bool KOMenuDetailRequest::isPathSegment(const QString& cookId) {
    // "." and ".." stay dot segments however they are encoded (URLs decode "%2E"): they would
    // name another path, not a recipe.
    return cookId != QLatin1String(".") && cookId != QLatin1String("..");
}

KOMenuDetailRequest::KOMenuDetailRequest(const QString& cookId) {
    // The id is one path segment, whatever it holds.
    setRequestURL(KRVUrlCode::m_recipes_infos(pathSegment(cookId)));
    setRequestMethod(RequestMethodGet);
    setRequestContenType(RequestContentTypeJson);
    setRequestSerializer(RequestSerializerTypeJson);
}

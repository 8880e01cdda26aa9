/*
 * Sets up the request for whichever favourites call the option names, and turns one JSON entry of
 * the list answer into a record of the same class.
 */
#include "recipes/KOCollectModel.h"

#include "shadow/KRVJson.h"

KOCollectModel::KOCollectModel(uint option) {
    switch (option) {
    case CollectOptionList:
        setRequestURL(QStringLiteral("/cloudcookbook/selectdevicefavoritelist"));
        setRequestMethod(RequestMethodGet);
        setRequestContenType(RequestContentTypeJson);
        setRequestSerializer(RequestSerializerTypeJson);
        break;
    case CollectOptionDeleteListed:
    case CollectOptionDeleteAll:
        setRequestURL(option == CollectOptionDeleteListed
                          ? QStringLiteral("/cloudcookbook/deletedevicefavoritelist")
                          : QStringLiteral("/cloudcookbook/deletedevicefavoriteall"));
        setRequestMethod(RequestMethodPost);
        setRequestContenType(RequestContentTypeJson);
        setRequestSerializer(RequestSerializerTypePlain);
        break;
    // The default argument, 99, ends here, so the records fromJson makes carry no request setup.
    default:
        break;
    }
}

qint64 KOCollectModel::pageSize() const {
    // The view model leaves the size unset and counts pages by 20 too, so change both together: 40
    // rows held ask for 40 / 20 + 1 = page 3.
    if (m_pageSize == 0)
        m_pageSize = 20;
    return m_pageSize;
}

std::shared_ptr<KOCollectModel> KOCollectModel::fromJson(const QJsonObject& r) {
    auto m = std::make_shared<KOCollectModel>();
    // Removals send this id in cookIds, not the cookId below.
    m->recipeId = KRVJson::textOrNumber(r.value(QStringLiteral("id")));
    m->cookId = KRVJson::textOrNumber(r.value(QStringLiteral("cookId")));
    m->name = KRVJson::textOrNumber(r.value(QStringLiteral("name")));
    m->img = KRVJson::textOrNumber(r.value(QStringLiteral("img")));
    // Still the server's text; applyListResponse rewrites it for display.
    m->createTime = KRVJson::textOrNumber(r.value(QStringLiteral("createTime")));
    m->cookTime = KRVJson::textOrNumber(r.value(QStringLiteral("cookTime")));
    return m;
}

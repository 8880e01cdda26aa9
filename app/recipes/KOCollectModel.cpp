#include "recipes/KOCollectModel.h"

namespace {
QString textOf(const QJsonValue& v) {
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(static_cast<qint64>(v.toDouble()));
    return QString();
}
} // namespace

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
    default:
        break;
    }
}

qint64 KOCollectModel::pageSize() const {
    if (m_pageSize == 0)
        m_pageSize = 20;
    return m_pageSize;
}

std::shared_ptr<KOCollectModel> KOCollectModel::fromJson(const QJsonObject& r) {
    auto m = std::make_shared<KOCollectModel>();
    m->recipeId = textOf(r.value(QStringLiteral("id")));
    m->cookId = textOf(r.value(QStringLiteral("cookId")));
    m->name = textOf(r.value(QStringLiteral("name")));
    m->img = textOf(r.value(QStringLiteral("img")));
    m->createTime = textOf(r.value(QStringLiteral("createTime")));
    m->cookTime = textOf(r.value(QStringLiteral("cookTime")));
    return m;
}

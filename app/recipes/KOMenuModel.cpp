/*
 * Turns one JSON list item into a shared recipe object and announces later changes of its
 * favourite state through changed().
 */
#include "recipes/KOMenuModel.h"

#include "shadow/KRVJson.h"

#include <QJsonValue>

std::shared_ptr<KOMenuModel> KOMenuModel::fromJson(const QJsonObject& item) {
    auto model = std::make_shared<KOMenuModel>();
    model->app_pic_url = KRVJson::textOrNumber(item.value(QStringLiteral("app_pic_url")));
    model->name = KRVJson::textOrNumber(item.value(QStringLiteral("name")));
    model->subtitle = KRVJson::textOrNumber(item.value(QStringLiteral("subtitle")));
    model->menuID = KRVJson::textOrNumber(item.value(QStringLiteral("id")));
    model->total_time = KRVJson::textOrNumber(item.value(QStringLiteral("total_time")));
    model->prepare_time = KRVJson::textOrNumber(item.value(QStringLiteral("prepare_time")));
    model->cook_time = KRVJson::textOrNumber(item.value(QStringLiteral("cook_time")));
    model->food_weight = KRVJson::textOrNumber(item.value(QStringLiteral("food_weight")));
    // A missing or null value leaves the favourite state invalid, which isFavorite() reads as
    // false. Numbers and texts count as true when non-zero: "1" gives true, while "0" or a text
    // that is no integer gives false.
    const QJsonValue favorite = item.value(QStringLiteral("favorite"));
    if (favorite.isBool())
        model->m_favorite = favorite.toBool();
    else if (favorite.isDouble())
        model->m_favorite = favorite.toDouble() != 0;
    else if (favorite.isString())
        model->m_favorite = favorite.toString().toLongLong() != 0;
    return model;
}

// An invalid value resets the state to unknown; changed() goes out even when the value stays the
// same.
void KOMenuModel::setFavorite(const QVariant& value) {
    m_favorite = value.isValid() ? QVariant(value.toBool()) : QVariant();
    emit changed();
}

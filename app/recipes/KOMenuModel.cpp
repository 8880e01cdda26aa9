#include "recipes/KOMenuModel.h"

#include <QJsonValue>

namespace {
// A text field as the item gives it: texts unchanged, numbers written out, anything else nothing.
QString textOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (d == static_cast<double>(static_cast<qint64>(d)))
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}
} // namespace

std::shared_ptr<KOMenuModel> KOMenuModel::fromJson(const QJsonObject& item) {
    auto model = std::make_shared<KOMenuModel>();
    model->app_pic_url = textOf(item.value(QStringLiteral("app_pic_url")));
    model->name = textOf(item.value(QStringLiteral("name")));
    model->subtitle = textOf(item.value(QStringLiteral("subtitle")));
    model->menuID = textOf(item.value(QStringLiteral("id")));
    model->total_time = textOf(item.value(QStringLiteral("total_time")));
    model->prepare_time = textOf(item.value(QStringLiteral("prepare_time")));
    model->cook_time = textOf(item.value(QStringLiteral("cook_time")));
    model->food_weight = textOf(item.value(QStringLiteral("food_weight")));
    const QJsonValue favorite = item.value(QStringLiteral("favorite"));
    if (favorite.isBool())
        model->m_favorite = favorite.toBool();
    else if (favorite.isDouble())
        model->m_favorite = favorite.toDouble() != 0;
    else if (favorite.isString())
        model->m_favorite = favorite.toString().toLongLong() != 0;
    return model;
}

void KOMenuModel::setFavorite(const QVariant& value) {
    m_favorite = value.isValid() ? QVariant(value.toBool()) : QVariant();
    emit changed();
}

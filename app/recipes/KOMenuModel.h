#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

// One cloud recipe of a list page. Cards follow the object they show through changed(), so a
// page that flips a field (the favourite flag after a toggle) sees the card change without a
// reload. Times and servings stay texts exactly as the server gave them.
class KOMenuModel : public QObject {
    Q_OBJECT
public:
    KOMenuModel() = default;
    // Maps one list item; "id" becomes menuID, numbers in text fields become their text.
    static std::shared_ptr<KOMenuModel> fromJson(const QJsonObject& item);

    QString app_pic_url;
    QString name;
    QString subtitle;
    QString menuID;
    bool isMenu = false;
    QString total_time;
    QString prepare_time;
    QString cook_time;
    QString food_weight;

    // Nothing (invalid), or a boolean: the recipe's favourite state for the current oven.
    QVariant favorite() const { return m_favorite; }
    void setFavorite(const QVariant& value);
    bool isFavorite() const { return m_favorite.isValid() && m_favorite.toBool(); }

signals:
    void changed();

private:
    QVariant m_favorite;
};

using KOMenuModelPtr = std::shared_ptr<KOMenuModel>;

#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The recipe package of a detail answer, as plain values. Texts are held as the server sent them
// (numbers become their text); arrays that are absent or null are empty.

struct KOSettingValueItem {
    QString value;
    QString unit;
    QString fireGradeSort;
};

struct KOSetingsItem {
    QString fieldName;
    QString paramName;
    QList<KOSettingValueItem> value;
};

struct KOMenuDetailCodeModel {
    QString menuCodeID; // "id"
    QString weight;
    QString fireGrade;
    QString fireGradeSort;
    QString control_step; // the step list as JSON text
    QString code;         // the same format; read once a weight or doneness is chosen
    QString weightUnit, fireGradeLable, fireUnit, fireWa, maturity, maturityUnit, time, hasProbe, hasDefault,
        isOrder, status, deleteStatus, addTime, addTimeStamp, cookId;
};

// Options of a programme's first step.
struct KOMenuOptsModel {
    qint64 cookTime = 0;
    bool preHeatEnable = false;
    bool probeEnable = false;
    qint64 preHeatTemp = 0;
    qint64 probeTemp = 0;
    qint64 ovenTemp = 0;
    qint64 cookMode = 0;
    qint64 cookLevel = 0;
    bool hotWindEnable = false;
    bool rotateEnable = false;
    bool canGoOn = false;
    qint64 goOnTime = 0;

    // The first step's "opts" of a step-list text; nothing when the text is not a non-empty array
    // or its first step carries no "opts" object (no programme, rather than zeroed options).
    static std::optional<KOMenuOptsModel> fromStepListText(const QString& text);
    // Whether a step-list text is a non-empty array, whatever its steps hold.
    static bool hasSteps(const QString& text);
};

struct KOCookStepItem {
    qint64 position = 0;
    QString content;
    QString image;
    QString thumb;
};

struct KOMajorItem {
    QString note;
    QString title;
    QString status;
};

struct KOContainerInfo {
    QString name;
    QString imageURL;
    QString address;
};

class KOMenuDetailModel {
public:
    static std::shared_ptr<KOMenuDetailModel> fromJson(const QJsonObject& data);

    QString cookId; // "id"
    QString name;
    QString app_pic_url;
    QString cook_time;
    QString prepare_time;
    QString total_time;
    QString food_weight;
    QString favorite;          // "1" or "0"
    QString descriptionString; // "description"
    QString cook_before_hint;
    QString cook_finish_hint;
    QString containerHints;
    QString lang;
    QList<KOSetingsItem> setings;
    QList<KOMenuDetailCodeModel> control_steps;
    QList<KOCookStepItem> cook_step;
    QList<KOMajorItem> food_material;
    QList<KOContainerInfo> container_info;
};

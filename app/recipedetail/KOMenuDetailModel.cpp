/*
 * Turns the "data" object of a recipe answer into plain structs and digs cooking options out of
 * step lists that arrive as JSON text inside a string. fromJson copies the fields through small
 * readers that turn odd input into empty or default values, so it has no failure path. The
 * step-list texts are stored unparsed. fromStepListText and hasSteps parse them later on demand,
 * both through stepList, so the two agree on what counts as a usable list.
 */
#include "recipedetail/KOMenuDetailModel.h"

#include <KTJson.h>

#include "shadow/KRVJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {
QString textOf(const QJsonObject& o, const char* key) {
    return KRVJson::textOrNumber(o.value(QLatin1String(key)));
}

qint64 integerOf(const QJsonObject& o, const char* key) {
    return KTJson::integer(o.value(QLatin1String(key)), 0);
}

// Accepts a JSON boolean, a non-zero number or the text "true", so true, 1 and "true" all read as
// true. An absent key reads as false.
bool boolOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isBool())
        return v.toBool();
    return integerOf(o, key) != 0 || v.toString() == QLatin1String("true");
}

// An element that is not an object is mapped from an empty object rather than skipped. Positions
// in the result therefore equal positions in the server's array, which matters for control_steps,
// whose index the view model reports.
template <class T, class F> QList<T> listOf(const QJsonObject& o, const char* key, F map) {
    QList<T> out;
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray())
        return out;
    for (const QJsonValue& e : v.toArray())
        out.append(map(e.toObject()));
    return out;
}
} // namespace

namespace {
// Holds an array with at least one element or nothing, so callers may take first() without a
// check. Text that does not parse gives a null document, which fails isArray and ends as nothing
// too.
std::optional<QJsonArray> stepList(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray() || doc.array().isEmpty())
        return std::nullopt;
    return doc.array();
}
} // namespace

// Weaker than fromStepListText: "[{}]" has steps here but yields no options there, while "[]"
// fails both.
bool KOMenuOptsModel::hasSteps(const QString& text) {
    return stepList(text).has_value();
}

std::optional<KOMenuOptsModel> KOMenuOptsModel::fromStepListText(const QString& text) {
    const std::optional<QJsonArray> steps = stepList(text);
    if (!steps)
        return std::nullopt;
    // Later steps are not looked at. A first step that is not an object becomes an empty one, so
    // its "opts" is undefined and the next check returns nothing.
    const QJsonValue opts = steps->first().toObject().value(QStringLiteral("opts"));
    if (!opts.isObject())
        return std::nullopt;
    const QJsonObject o = opts.toObject();
    KOMenuOptsModel m;
    m.cookTime = integerOf(o, "cookTime");
    m.preHeatEnable = boolOf(o, "preHeatEnable");
    m.probeEnable = boolOf(o, "probeEnable");
    m.preHeatTemp = integerOf(o, "preHeatTemp");
    m.probeTemp = integerOf(o, "probeTemp");
    m.ovenTemp = integerOf(o, "ovenTemp");
    m.cookMode = integerOf(o, "cookMode");
    m.cookLevel = integerOf(o, "cookLevel");
    m.hotWindEnable = boolOf(o, "hotWindEnable");
    m.rotateEnable = boolOf(o, "rotateEnable");
    m.canGoOn = boolOf(o, "canGoOn");
    m.goOnTime = integerOf(o, "goOnTime");
    return m;
}

// The result is never null; an empty object gives a model with empty lists.
std::shared_ptr<KOMenuDetailModel> KOMenuDetailModel::fromJson(const QJsonObject& d) {
    auto m = std::make_shared<KOMenuDetailModel>();
    m->cookId = textOf(d, "id");
    m->name = textOf(d, "name");
    m->app_pic_url = textOf(d, "app_pic_url");
    m->cook_time = textOf(d, "cook_time");
    m->prepare_time = textOf(d, "prepare_time");
    m->total_time = textOf(d, "total_time");
    m->food_weight = textOf(d, "food_weight");
    m->favorite = textOf(d, "favorite");
    m->descriptionString = textOf(d, "description");
    m->cook_before_hint = textOf(d, "cook_before_hint");
    m->cook_finish_hint = textOf(d, "cook_finish_hint");
    m->containerHints = textOf(d, "containerHints");
    m->lang = textOf(d, "lang");
    // The values keep the server's order here. The view model sorts them afterwards and may
    // overwrite their fireGradeSort from control_steps.
    m->setings = listOf<KOSetingsItem>(d, "setings", [](const QJsonObject& s) {
        KOSetingsItem item{textOf(s, "fieldName"), textOf(s, "paramName"), {}};
        item.value = listOf<KOSettingValueItem>(s, "value", [](const QJsonObject& v) {
            return KOSettingValueItem{textOf(v, "value"), textOf(v, "unit"), textOf(v, "fireGradeSort")};
        });
        return item;
    });
    m->control_steps = listOf<KOMenuDetailCodeModel>(d, "control_steps", [](const QJsonObject& p) {
        KOMenuDetailCodeModel c;
        c.menuCodeID = textOf(p, "id");
        c.weight = textOf(p, "weight");
        c.fireGrade = textOf(p, "fireGrade");
        c.fireGradeSort = textOf(p, "fireGradeSort");
        // Both step lists stay as text, because which one is read depends on whether a weight or
        // doneness is set when a programme is matched.
        c.control_step = textOf(p, "control_step");
        c.code = textOf(p, "code");
        c.weightUnit = textOf(p, "weightUnit");
        c.fireGradeLable = textOf(p, "fireGradeLable");
        c.fireUnit = textOf(p, "fireUnit");
        c.fireWa = textOf(p, "fireWa");
        c.maturity = textOf(p, "maturity");
        c.maturityUnit = textOf(p, "maturityUnit");
        c.time = textOf(p, "time");
        c.hasProbe = textOf(p, "hasProbe");
        c.hasDefault = textOf(p, "hasDefault");
        c.isOrder = textOf(p, "isOrder");
        c.status = textOf(p, "status");
        c.deleteStatus = textOf(p, "deleteStatus");
        c.addTime = textOf(p, "addTime");
        c.addTimeStamp = textOf(p, "addTimeStamp");
        c.cookId = textOf(p, "cookId");
        return c;
    });
    // These items are filled by position, so the order must follow the struct's declaration.
    // Swapping two QString members there would still compile and put texts in the wrong fields.
    m->cook_step = listOf<KOCookStepItem>(d, "cook_step", [](const QJsonObject& s) {
        return KOCookStepItem{integerOf(s, "position"), textOf(s, "content"), textOf(s, "image"),
                              textOf(s, "thumb")};
    });
    m->food_material = listOf<KOMajorItem>(d, "food_material", [](const QJsonObject& s) {
        return KOMajorItem{textOf(s, "note"), textOf(s, "title"), textOf(s, "status")};
    });
    m->container_info = listOf<KOContainerInfo>(d, "container_info", [](const QJsonObject& s) {
        return KOContainerInfo{textOf(s, "name"), textOf(s, "imageURL"), textOf(s, "address")};
    });
    return m;
}

/*
 * Reads the recipe programme from the top down: the programme reads its steps, a step its
 * positions and a position its settings, each level handing a nested object to the next. Both
 * lists go through one helper, so damaged input is replaced at the level where it occurs and the
 * levels above keep their own fields. A missing object is read as an empty one, which leaves no
 * special case for absence.
 */
#include "shadow/KRVRecipeCtrl.h"

#include "shadow/KRVJson.h"

#include <QJsonArray>

namespace {

// Reads an array of dictionaries into objects of the next level. The oven either sends a
// well-formed list or something we cannot trust: one bad element replaces the whole list with a
// single default element, so the cooking card always finds a first step and position.
template <class T, class Read> QList<T> readAllOrDefault(const QJsonValue& value, Read read) {
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        QList<T> result;
        result.reserve(array.size());
        bool wellFormed = true;
        for (const QJsonValue& element : array) {
            if (!element.isObject()) {
                // Objects read so far are dropped as well: for an object, the number 5 and another
                // object, the loop stops at 5 and the caller gets one default element.
                wellFormed = false;
                break;
            }
            result.append(read(element.toObject()));
        }
        // An empty array never enters the loop, so it comes back as an empty list and not as the
        // default.
        if (wellFormed)
            return result;
    }
    // The default goes through read instead of T's constructor because the two differ: a step read
    // from an empty object holds one default position, while a constructed step holds none.
    return QList<T>{read(QJsonObject())};
}

} // namespace

KRVRecipeCtrlOpt KRVRecipeCtrlOpt::upDateCtrlOptWithDict(const QJsonObject& dict) const {
    KRVRecipeCtrlOpt opt;
    opt.m_canGoOn = KRVJson::flag(dict.value(QLatin1String("canGoOn")));
    opt.m_probe = KRVJson::flag(dict.value(QLatin1String("probe")));
    opt.m_preHeat = KRVJson::flag(dict.value(QLatin1String("preHeat")));
    opt.m_hotWind = KRVJson::flag(dict.value(QLatin1String("hotWind")));
    opt.m_cookMode = KRVJson::integer(dict.value(QLatin1String("cookMode")), 0);
    opt.m_probeTemp = KRVJson::integer(dict.value(QLatin1String("probeTemp")), 0);
    opt.m_preHeatTemp = KRVJson::integer(dict.value(QLatin1String("preHeatTemp")), 0);
    opt.m_goOnTime = KRVJson::integer(dict.value(QLatin1String("goOnTime")), 0);
    opt.m_cookLevel = KRVJson::integer(dict.value(QLatin1String("cookLevel")), 0);
    return opt;
}

KRVRecipeCtrlOpts KRVRecipeCtrlOpts::upDateCtrlOptsWithDict(const QJsonObject& dict) const {
    KRVRecipeCtrlOpts opts;
    opts.m_position = KRVJson::integer(dict.value(QLatin1String("position")), 0);
    // If "opts" is missing or not an object, the position keeps its number and gets settings that
    // are all off or 0.
    opts.m_opts =
        KRVRecipeCtrlOpt().upDateCtrlOptWithDict(KRVJson::object(dict.value(QLatin1String("opts"))));
    return opts;
}

KRVRecipeCtrlStep KRVRecipeCtrlStep::upDateCtrlStepWithDict(const QJsonObject& dict) const {
    KRVRecipeCtrlStep step;
    step.m_productId = KRVJson::integer(dict.value(QLatin1String("product_id")), 0);
    step.m_controlStep = readAllOrDefault<KRVRecipeCtrlOpts>(
        dict.value(QLatin1String("control_step")),
        [](const QJsonObject& o) { return KRVRecipeCtrlOpts().upDateCtrlOptsWithDict(o); });
    step.m_id = KRVJson::integer(dict.value(QLatin1String("id")), 0);
    step.m_recipeId = KRVJson::integer(dict.value(QLatin1String("recipe_id")), 0);
    return step;
}

KRVRecipeCtrl KRVRecipeCtrl::upDateCtrlWithDict(const QJsonObject& dict) const {
    KRVRecipeCtrl ctrl;
    ctrl.m_id = KRVJson::integer(dict.value(QLatin1String("id")), 0);
    ctrl.m_lang = KRVJson::text(dict.value(QLatin1String("lang")));
    ctrl.m_name = KRVJson::text(dict.value(QLatin1String("name")));
    ctrl.m_controlSteps = readAllOrDefault<KRVRecipeCtrlStep>(
        dict.value(QLatin1String("control_steps")),
        [](const QJsonObject& o) { return KRVRecipeCtrlStep().upDateCtrlStepWithDict(o); });
    return ctrl;
}

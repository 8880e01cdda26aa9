/*
 * Loads one recipe through a command and keeps three things in step: the header values, the table
 * sections and the chosen weight and doneness. A successful answer replaces the detail, announces
 * the header and favourite, rebuilds the sections and then completes the command. Building the
 * sections also preselects the values of the first programme, and pickerSettingItem changes them
 * later. matchProgramme compares the two stored choices with control_steps, and both the shown
 * cooking time and the programme to start are derived from it.
 */
#include "recipedetail/KOMenuDetailViewModel.h"

#include "recipes/KOMenuRequests.h"
#include "recipes/KORecipeError.h"
#include "session/KORequestSender.h"

#include <KTJson.h>
#include <KTLocalization.h>
#include <KTLog.h>

#include <QPointer>

#include <algorithm>

namespace {
// Used for an id that is turned down before sending, and passed along when a failed response is
// turned into an error.
constexpr int ServerCodeLocalFailure = 4001;

// All three field names feed the single choice m_fireGradeLable, which is compared with a
// programme's fireGrade.
bool isDoneness(const QString& fieldName) {
    return fieldName == QLatin1String("fireGrade") || fieldName == QLatin1String("fireWa") ||
           fieldName == QLatin1String("fireGradeLable");
}

KOMenuDetailItemViewModel textRow(MenuDetailCellType type, const QString& title) {
    KOMenuDetailItemViewModel row;
    row.cellType = type;
    row.title = title;
    return row;
}
} // namespace

KOMenuDetailViewModel::KOMenuDetailViewModel(KORequestSender* sender) {
    if (!sender)
        sender = KORequestSender::shared();
    // Gives the page something to show before the first answer: an ingredient and a step section,
    // each with one no-data row.
    createSectionsWithDetailModel(nullptr);
    // The answer may arrive after this object is gone; the callback then finds a null pointer and
    // does nothing.
    QPointer<KOMenuDetailViewModel> weak(this);
    m_command = std::make_unique<KTCommand<QVariantMap, QJsonObject>>(
        [weak, sender](const QVariantMap& input, KTCommandSink<QJsonObject> sink) -> KTDisposable {
            const QString cookId = input.value(QStringLiteral("id")).toString();
            // A missing "id" becomes an empty string and goes through the same check. On failure
            // no request exists, so the returned disposable has nothing to cancel.
            if (!KOMenuDetailRequest::isPathSegment(cookId)) {
                sink.sendError(
                    KTError{ServerCodeLocalFailure, QStringLiteral("网络错误"), QStringLiteral("网络错误")});
                return KTDisposable();
            }
            auto request = std::make_shared<KOMenuDetailRequest>(cookId);
            const QString requestId = sender->send(request, [weak, sink](const KPNetworkResponse& r) {
                if (weak)
                    weak->applyResponse(r, sink);
            });
            // Disposing the execution cancels the request by its id. The sender is held as a raw
            // pointer and must outlive the command.
            return KTDisposable([sender, requestId]() { sender->cancel(requestId); });
        });
}

KOMenuDetailViewModel::~KOMenuDetailViewModel() {
    // The command goes while the other members are still alive. QPointer is cleared only in the
    // QObject destructor, so until then a late callback would still reach this object.
    m_command.reset();
}

void KOMenuDetailViewModel::setIsFavorite(const QString& value) {
    m_isFavorite = value;
    emit favoriteChanged();
}

void KOMenuDetailViewModel::setHeader(const QString& newName, const QString& newCookTime) {
    name = newName;
    cookTime = newCookTime;
    emit headerChanged();
}

// A failed answer returns before any member is touched, so the previous detail, sections and
// choice stay on show.
void KOMenuDetailViewModel::applyResponse(const KPNetworkResponse& response,
                                          const KTCommandSink<QJsonObject>& sink) {
    const QJsonObject content = response.content().toObject();
    if (response.status() != ResponseStatusSuccess) {
        sink.sendError(KORecipeError::of(response, QStringLiteral("网络错误"), ServerCodeLocalFailure));
        return;
    }
    auto detail = KOMenuDetailModel::fromJson(content.value(QStringLiteral("data")).toObject());
    m_detail = detail;
    // Cleared before headerChanged goes out, so a listener that reads shownCookSeconds gets the
    // new recipe's own time and not that of an earlier pick.
    m_choicePicked = false;
    m_isFavorite = detail->favorite;
    name = detail->name;
    headerImg = detail->app_pic_url;
    cookTime = detail->cook_time;
    prepare_time = detail->prepare_time;
    total_time = detail->total_time;
    food_weight = detail->food_weight;
    emit headerChanged();
    emit favoriteChanged();
    // The sections are rebuilt before the value is sent, so a subscriber of the command already
    // finds the new table.
    createSectionsWithDetailModel(detail);
    sink.sendValue(content);
    sink.sendCompleted();
}

// Works on the shared detail itself: sort keys and the order of the setting values are written
// back into it. Setting sections come first, then ingredients, tools if there are some, and steps.
void KOMenuDetailViewModel::createSectionsWithDetailModel(const std::shared_ptr<KOMenuDetailModel>& detail) {
    m_choicePicked = false;
    QList<KOMenuDetailSectionViewModel> sections;
    static const KOMenuDetailModel empty;
    KOMenuDetailModel& d = detail ? *detail : const_cast<KOMenuDetailModel&>(empty);
    // The first programme supplies the preselected weight and doneness. Without programmes the
    // setting rows keep index 0.
    const KOMenuDetailCodeModel* first = d.control_steps.isEmpty() ? nullptr : &d.control_steps.first();
    for (int s = 0; s < d.setings.size(); ++s) {
        KOSetingsItem& setting = d.setings[s];
        KOMenuDetailItemViewModel row;
        row.cellType = MenuDetailCellTypeSetting;
        // Remembers the position in setings, from which pickerSettingItem finds the field a row
        // stands for.
        row.row = s;
        row.accessory = true;
        // Narrower than isDoneness: a fireGradeLable setting keeps its own paramName as title.
        const bool fireTitle =
            setting.fieldName == QLatin1String("fireGrade") || setting.fieldName == QLatin1String("fireWa");
        row.title = fireTitle ? KOLocalized(QStringLiteral("烘烤等级")) : setting.paramName;
        KOMenuDetailSectionViewModel section;
        section.hideSp = true;
        section.title = row.title;
        section.subTitle = setting.value.isEmpty() ? QString() : setting.value.first().unit;
        // Gives each value the sort key of a programme with the same fireGrade, the last one if
        // several share it. For example, value "3" takes "2" from a programme with fireGrade "3"
        // and fireGradeSort "2". Values without such a programme keep the server's key.
        for (KOSettingValueItem& v : setting.value)
            for (const KOMenuDetailCodeModel& p : d.control_steps)
                if (v.value == p.fireGrade)
                    v.fireGradeSort = p.fireGradeSort;
        // Two values that both have a sort key are ordered by it. On a tie, or when a key is
        // missing, the leading number of the value decides, so "500" comes before "1000" although
        // plain text order would reverse them. A text without a number counts as 0.
        std::stable_sort(setting.value.begin(), setting.value.end(),
                         [](const KOSettingValueItem& a, const KOSettingValueItem& b) {
                             if (!a.fireGradeSort.isEmpty() && !b.fireGradeSort.isEmpty()) {
                                 const qint64 sa = KTJson::leadingInteger(a.fireGradeSort).value_or(0);
                                 const qint64 sb = KTJson::leadingInteger(b.fireGradeSort).value_or(0);
                                 if (sa != sb)
                                     return sa < sb;
                             }
                             return KTJson::leadingInteger(a.value).value_or(0) <
                                    KTJson::leadingInteger(b.value).value_or(0);
                         });
        row.unit = setting.value.isEmpty() ? QString() : setting.value.first().unit;
        // Runs after the sort, so an index in row.settings is also the index in setting.value.
        for (int i = 0; i < setting.value.size(); ++i) {
            const QString& value = setting.value[i].value;
            row.settings.append(value);
            if (!first)
                continue;
            // Stores the choice and marks its row together. With values "500" and "1000" and a
            // first programme of weight "1000", m_weight becomes "1000" and index 1 is selected.
            if (setting.fieldName == QLatin1String("weight") && first->weight == value) {
                m_weight = first->weight;
                row.selectSettingsIndex = i;
            } else if (isDoneness(setting.fieldName) && first->fireGrade == value) {
                m_fireGradeLable = first->fireGrade;
                row.selectSettingsIndex = i;
            }
        }
        section.items.append(row);
        sections.append(section);
    }
    const QString noData = KOLocalized(QStringLiteral("暂无数据"));
    KOMenuDetailSectionViewModel food;
    food.title = KOLocalized(QStringLiteral("食材清单"));
    for (const KOMajorItem& m : d.food_material) {
        KOMenuDetailItemViewModel row;
        row.cellType = MenuDetailCellTypeIngredient;
        row.note = m.note;
        row.status = m.status;
        row.title = m.title;
        food.items.append(row);
    }
    // The placeholder keeps the section from being empty.
    if (food.items.isEmpty())
        food.items.append(textRow(MenuDetailCellTypeNoData, noData));
    sections.append(food);
    // Unlike ingredients and steps, tools get no placeholder; the whole section is left out. The
    // step section's index therefore varies from recipe to recipe.
    if (!d.container_info.isEmpty()) {
        QStringList names;
        for (const KOContainerInfo& c : d.container_info)
            names.append(c.name);
        KOMenuDetailSectionViewModel tools;
        tools.title = KOLocalized(QStringLiteral("烹饪工具"));
        tools.items.append(textRow(MenuDetailCellTypeTools, names.join(KOLocalized(QStringLiteral("、")))));
        sections.append(tools);
    }
    KOMenuDetailSectionViewModel steps;
    steps.title = KOLocalized(QStringLiteral("烹饪步骤"));
    const QString format = KOLocalized(QStringLiteral("烹饪步骤%ld/%ld"));
    for (const KOCookStepItem& s : d.cook_step) {
        KOMenuDetailItemViewModel row;
        row.cellType = MenuDetailCellTypeCookStep;
        // The first number is the server's position, not the loop's count; the second is the
        // number of steps. Position 2 in a list of five gives 2/5.
        row.title = KTFormat::string(format, {QVariant(s.position), QVariant(qint64(d.cook_step.size()))});
        row.content = s.content;
        row.image = s.image;
        steps.items.append(row);
    }
    if (steps.items.isEmpty())
        steps.items.append(textRow(MenuDetailCellTypeNoData, noData));
    sections.append(steps);
    // The finished list replaces the old one in one go, before the signal, so listeners do not see
    // a half-built table.
    m_sections = sections;
    emit sectionsChanged();
}

void KOMenuDetailViewModel::pickerSettingItem(int section, int item, int index) {
    if (section < 0 || section >= m_sections.size() || item < 0 || item >= m_sections[section].items.size())
        return;
    KOMenuDetailItemViewModel& row = m_sections[section].items[item];
    // Also stops rows that are not settings. Their settings list is empty, and their row field
    // defaults to 0, which would otherwise point at the first setting.
    if (index < 0 || index >= row.settings.size())
        return;
    if (m_detail && row.row >= 0 && row.row < m_detail->setings.size()) {
        const QString& field = m_detail->setings[row.row].fieldName;
        if (field == QLatin1String("weight"))
            m_weight = row.settings[index];
        else if (isDoneness(field))
            m_fireGradeLable = row.settings[index];
    }
    // The stored choice, the row's index and the picked flag are all updated before choiceChanged,
    // so a listener can read the matching programme and time at once.
    row.selectSettingsIndex = index;
    m_choicePicked = true;
    emit choiceChanged();
}

// Records the id and position only on a match, so after a failed match the getters still return
// the earlier programme. Callers must check matched on the returned value.
KOMenuProgrammeChoice KOMenuDetailViewModel::resolveProgramme() {
    const KOMenuProgrammeChoice choice = matchProgramme();
    if (choice.matched) {
        m_cookParamsIndex = choice.menuCodeID;
        m_preferenceIndex = choice.index;
    }
    return choice;
}

// Uses matchProgramme, so reading the time leaves preferenceIndex alone. With a recipe time of
// "1800" and a picked programme of 1200, it returns 1200; if that programme has no options or a
// time of 0, it returns 1800.
qint64 KOMenuDetailViewModel::shownCookSeconds() const {
    const qint64 recipe = KTJson::leadingInteger(cookTime).value_or(0);
    if (!m_choicePicked)
        return recipe;
    const KOMenuProgrammeChoice choice = matchProgramme();
    return choice.matched && choice.opts && choice.opts->cookTime > 0 ? choice.opts->cookTime : recipe;
}

// An empty weight or doneness places no condition. With weight "500" and no doneness, programmes
// of weight "500" match whatever their fireGrade. With both set, both must be equal as text.
KOMenuProgrammeChoice KOMenuDetailViewModel::matchProgramme() const {
    KOMenuProgrammeChoice choice;
    if (!m_detail)
        return choice;
    const bool hasWeight = !m_weight.isEmpty();
    const bool hasGrade = !m_fireGradeLable.isEmpty();
    // A later match overwrites an earlier one: the last matching programme wins.
    for (int i = 0; i < m_detail->control_steps.size(); ++i) {
        const KOMenuDetailCodeModel& p = m_detail->control_steps[i];
        if (hasWeight || hasGrade) {
            const bool matches =
                (!hasWeight || p.weight == m_weight) && (!hasGrade || p.fireGrade == m_fireGradeLable);
            if (!matches)
                continue;
            // The options belong to the programme that wins, never to an earlier match.
            choice.opts = KOMenuOptsModel::fromStepListText(p.code);
            // Set even if the code text yielded no options, so matched does not imply that opts
            // holds a value.
            choice.matched = true;
            choice.menuCodeID = p.menuCodeID;
            choice.index = i;
        } else if (KOMenuOptsModel::hasSteps(p.control_step)) {
            // Reached with neither weight nor doneness set: the options then come from
            // control_step instead of code, and programmes without a step list are passed over. A
            // list whose first step lacks "opts" still matches, with empty options.
            choice.opts = KOMenuOptsModel::fromStepListText(p.control_step);
            choice.matched = true;
            choice.menuCodeID = p.menuCodeID;
            choice.index = i;
        }
    }
    return choice;
}

std::optional<KOMenuOptsModel> KOMenuDetailViewModel::optsModel() {
    // An empty result can mean no match or a match without options; resolveProgramme tells the two
    // apart.
    return resolveProgramme().opts;
}

// Joins value and unit of the setting rows in section order: "500" with "g" and "5" with "成熟" give
// "500 g 5 成熟".
QString KOMenuDetailViewModel::selectedSettingsText() const {
    QString text;
    bool firstPiece = true;
    for (const auto& section : m_sections) {
        for (const auto& item : section.items) {
            if (item.cellType != MenuDetailCellTypeSetting)
                continue;
            // A setting without values still has index 0, which is out of range for its empty
            // list; it contributes an empty value and its unit.
            const QString value = item.selectSettingsIndex < item.settings.size()
                                      ? item.settings.at(item.selectSettingsIndex)
                                      : QString();
            const QString piece = value + QLatin1Char(' ') + item.unit;
            text += firstPiece ? piece : QLatin1Char(' ') + piece;
            firstPiece = false;
        }
    }
    return text;
}

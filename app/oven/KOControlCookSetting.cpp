/*
 * Lets the user change a running programme: it answers the cooking page's buttons, shows rows
 * chosen by mode, and turns a value confirmed on a sheet into a control dictionary. A tapped row
 * goes through cookSettingSelected to a sheet method, which writes the running value into the
 * mode's setting and calls openSheet; on confirmation a command builder picks the fields and send
 * passes them to sendControl. Running values come from both m_state and m_cooking, so mind which
 * one a test reads. Callbacks hold guarded pointers and send nothing once this object is gone.
 */
#include "oven/KOControlCookSetting.h"

#include "cooking/KOCookingView.h"
#include "cooking/KOCookingViewModel.h"
#include "devicelink/KRVMqttMsgService.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "settingsheets/KOCookSettingControl.h"
#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOModifyCookStatusView.h"
#include "shadow/KOControlViewModel.h"
#include "shadow/KRVShadowEnums.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KPTipsUtil.h"

#include <KTLocalization.h>
#include <KTLog.h>
#include <KTViewController.h>

#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <initializer_list>

namespace {

const QString kControlCookSettingLog = QStringLiteral("oven");
// The probe toast's bezel.
const QColor kControlCookSettingTipBezel(59, 60, 63);

// A running value as an integer: an absent value reads as 0.
template <class Observable> qint64 koCookSettingNum(const Observable& value) {
    return value.value().value_or(0);
}

// A running value as the decimal text a row carries, or a null text when the oven sent none.
template <class Observable> QString koCookSettingText(const Observable& value) {
    const auto v = value.value();
    return v ? QString::number(*v) : QString();
}

bool koCookSettingIsAny(qint64 value, std::initializer_list<qint64> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

qint64 koCookSettingInt(const QString& text) {
    return KOQuilText::integerValue(text);
}

// Writes a running gear into a gear setting. The sheet's picker shows the selected preset, so a
// gear the setting has is selected (which sets the current value too); any other value goes
// through the guarded write, which refuses what the setting does not offer.
void koCookSettingWriteGear(const KOQuilOvenModeSetViewModelPtr& set, qint64 gear) {
    const QString id = QString::number(gear);
    // Ids are compared as decimal text, so a running gear 3 matches a preset whose id is exactly
    // "3".
    for (const auto& preset : set->gearTime()) {
        if (preset->gearId() == id) {
            set->setSelectedGearByGearId(id);
            return;
        }
    }
    set->updateCurrentValue(id);
}

KOCookSettingModelPtr koCookSettingRow(const QString& titleKey, const QString& image, uint type,
                                       const QString& value = QString(), std::optional<qint64> unit = {}) {
    QVariantMap dict{{QStringLiteral("settingTitle"), KOLocalized(titleKey)},
                     {QStringLiteral("settingImageName"), image},
                     {QStringLiteral("settingType"), type}};
    // Null means the oven sent no value and the key is left out; an empty but non-null text would
    // still be stored.
    if (!value.isNull())
        dict.insert(QStringLiteral("settingDefaultValue"), value);
    // This tests whether a unit was given, not its value: 0 is a real unit (°C) and must reach the
    // row.
    if (unit)
        dict.insert(QStringLiteral("tempUnit"), *unit);
    return KOCookSettingModel::fromDictionary(dict);
}

} // namespace

KOControlCookSetting::KOControlCookSetting(KTViewController* page, KOControlViewModel* state,
                                           KOCookingViewModel* cooking, KOQuilOvenFunViewModel* catalogue,
                                           KRVMqttMsgService* gateway, QObject* parent)
    : QObject(parent), m_page(page), m_state(state), m_cooking(cooking), m_catalogue(catalogue),
      m_gateway(gateway) {
    // The sender may outlive the gateway, so it holds a guarded pointer. With the gateway gone it
    // returns false, which send() reports to the user as a lost connection.
    QPointer<KRVMqttMsgService> weakGateway(gateway);
    sendControl = [weakGateway](const QJsonObject& control, int action) {
        return weakGateway && weakGateway->controlSmartOven(control, action);
    };
}

KOControlCookSetting::~KOControlCookSetting() {
    // The panel is ours; it sits on the window only while it is shown.
    delete m_panel.data();
}

// MARK: the page buttons

void KOControlCookSetting::showCookSettingView(int tag) {
    switch (tag) {
    case CookingViewButtonTagCookSettings: {
        // The same panel object serves each opening, so its rows are built afresh here to match
        // the programme running now.
        KOCookSettingControl* panel = cookSettingControl();
        panel->setDataSource(cookingSettingDataSource());
        QPointer<KOControlCookSetting> weakSelf(this);
        panel->cookSettingControlSelectedIndex = [weakSelf](const KOCookSettingModelPtr& row) {
            if (weakSelf)
                weakSelf->cookSettingSelected(row);
        };
        panel->showInView(hostWindow());
        break;
    }
    case CookingViewButtonTagContinue:
        continueCooking();
        break;
    case CookingViewButtonTagKeepWarm:
        keepWarm();
        break;
    case CookingViewButtonTagDone:
        // Done and Cancel both use the stop action; Done adds the finish operation type, while the
        // Cancel row sends an empty dictionary.
        send(QJsonObject{{QStringLiteral("optType"), CookingOptTypeFinish}}, ActionTypeStop);
        break;
    default:
        break;
    }
}

void KOControlCookSetting::continueCooking() {
    if (!m_state || !m_cooking)
        return;
    const qint64 status = koCookSettingNum(m_state->recipeCookingStatusValue);
    const qint64 ovenStatus = koCookSettingNum(m_cooking->ovenStatusValue);
    // Cooking on is allowed just from the complete status, and not while the oven reports that the
    // probe or the oven itself is too hot. The cooking status comes from m_state, the oven status
    // from m_cooking.
    if (status != CookingStatusComplete || ovenStatus == OvenStatusProbeOverheat ||
        ovenStatus == OvenStatusOvenOverheat)
        return;
    QJsonObject control{{QStringLiteral("upPipeTime"), 0},
                        {QStringLiteral("optType"), CookingOptTypeContinue}};
    // A probe programme has to let go of its target as well, or the finished target would go along
    // with the continued cook. Without a probe the two keys are left out.
    if (koCookSettingNum(m_cooking->probeEnableValue) == 1) {
        control.insert(QStringLiteral("probeEnable"), 0);
        control.insert(QStringLiteral("probeTargetTemp"), 0);
    }
    send(control, ActionTypeModify);
}

void KOControlCookSetting::keepWarm() {
    if (!m_catalogue)
        return;
    for (const auto& mode : m_catalogue->modelArr()) {
        // Mode ids are text in the catalogue and are parsed before the comparison. The first
        // keep-warm mode is used, and a catalogue without one makes the button do nothing.
        if (koCookSettingInt(mode->modeId()) != CookingModeKeepWarm)
            continue;
        // A table that cannot give the start command would start nothing the oven understands:
        // say so instead of sending an empty one.
        const std::optional<QJsonObject> control = mode->getStartConfigOvenControlDict(false);
        if (!control || control->isEmpty()) {
            showTip(KOLocalized(QStringLiteral("操作失败，请重试!")));
            return;
        }
        send(*control, ActionTypeStart);
        return;
    }
}

// MARK: the panel

QList<KOCookSettingModelPtr> KOControlCookSetting::cookingSettingDataSource() const {
    // The cancel row comes first and needs no running values, so the panel can still stop the oven
    // when m_cooking is missing.
    QList<KOCookSettingModelPtr> rows{koCookSettingRow(
        QStringLiteral("取消烹饪"), QStringLiteral("common_icon_cancel"), CookSettingTypeCancel)};
    if (!m_cooking)
        return rows;
    // The rows follow the mode in m_cooking, while a tap on one reads the mode from m_state.
    const qint64 mode = koCookSettingNum(m_cooking->recipeMenuValue);
    // Slow cook takes its unit from m_cooking; the other modes take it from m_state, or 0 when
    // there is no state.
    const qint64 unit = mode == CookingModeSlowCook
                            ? koCookSettingNum(m_cooking->tempUnitValue)
                            : (m_state ? koCookSettingNum(m_state->tempUnitValue) : 0);
    // This helper and those below append to rows, so the order of calls in a case is the order on
    // the panel.
    auto temperature = [&](const char* titleKey) {
        rows << koCookSettingRow(QString::fromUtf8(titleKey), QStringLiteral("common_icon_temperature"),
                                 CookSettingTypeTemperature, QString(), unit);
    };
    auto time = [&]() {
        rows << koCookSettingRow(QStringLiteral("烹饪时间"), QStringLiteral("common_icon_time"),
                                 CookSettingTypeTime);
    };
    auto hotAir = [&]() {
        rows << koCookSettingRow(QStringLiteral("热风"), QStringLiteral("common_icon_hotwind"),
                                 CookSettingTypeHotWind, koCookSettingText(m_cooking->hotWindEnableValue));
    };
    auto probe = [&]() {
        // With the probe on, the row carries its target and unit; with it off the row has neither,
        // which leaves it without a value to show.
        if (koCookSettingNum(m_cooking->probeEnableValue) == 1)
            rows << koCookSettingRow(QStringLiteral("设置探针"), QStringLiteral("common_icon_probe"),
                                     CookSettingTypeProbe, koCookSettingText(m_cooking->probeTargetTempValue),
                                     unit);
        else
            rows << koCookSettingRow(QStringLiteral("设置探针"), QStringLiteral("common_icon_probe"),
                                     CookSettingTypeProbe);
    };
    switch (mode) {
    case CookingModeAirFry:
        temperature("空气炸温度");
        time();
        probe();
        break;
    case CookingModeSlowCook:
        // Slow cook offers the probe or the time but not both, depending on whether a probe is
        // plugged in.
        if (koCookSettingNum(m_cooking->probeInsertValue) == 1)
            probe();
        else
            time();
        break;
    case CookingModeReheat:
        time();
        probe();
        break;
    case CookingModeDehydrate:
        temperature("烘干温度");
        time();
        break;
    case CookingModeProof:
        temperature("发酵温度");
        time();
        probe();
        break;
    case CookingModeBroil:
        temperature("炙烤火力");
        time();
        probe();
        break;
    case CookingModeBake:
        temperature("烘焙温度");
        time();
        hotAir();
        probe();
        break;
    case CookingModeRoast:
        temperature("烘烤温度");
        time();
        hotAir();
        probe();
        break;
    default: // keep warm, recipe, toast, cleaning, none
        break;
    }
    return rows;
}

void KOControlCookSetting::rebuildRows() {
    // Goes through the creating accessor, so rows can be set before the panel was first shown.
    cookSettingControl()->setDataSource(cookingSettingDataSource());
}

bool KOControlCookSetting::isPanelOnWindow() const {
    QWidget* window = hostWindow();
    // The window test matters: without it, a panel with no parent would equal a missing window and
    // count as shown.
    return m_panel && window && m_panel->parentWidget() == window;
}

int KOControlCookSetting::panelRowCount() const {
    return m_panel ? int(m_panel->dataSource().size()) : 0;
}

void KOControlCookSetting::closePanel() {
    // Does nothing when the panel was never built, has no parent, or is already closing, so
    // repeated calls do not start a second dismissal.
    if (m_panel && m_panel->parentWidget() && !m_panel->isClosing())
        m_panel->dissmiss(nullptr);
}

void KOControlCookSetting::closeChangeSheet() {
    // The flag is raised before the dismissal, and also when the sheet is already on its way out,
    // because a confirmed change may still be waiting for its completion. Dismissing first would
    // leave room for that change to be sent.
    if (m_sheetWithdrawn)
        *m_sheetWithdrawn = true;
    if (m_sheet && !m_sheet->isDismissing())
        m_sheet->dismiss(nullptr);
}

KOCookSettingControl* KOControlCookSetting::cookSettingControl() {
    // Built without a parent at first use and then kept, which is why the destructor deletes it.
    if (!m_panel)
        m_panel = new KOCookSettingControl;
    return m_panel;
}

KOModifyCookStatusView* KOControlCookSetting::modifyCookStatusView() const {
    // A sheet that is closing counts as none, so callers do not update one the user has already
    // left.
    return m_sheet && !m_sheet->isDismissing() ? m_sheet.data() : nullptr;
}

void KOControlCookSetting::cookSettingSelected(const KOCookSettingModelPtr& row) {
    if (!row)
        return;
    // Cancelling is handled before the mode is read, so it works without state, catalogue or a
    // known mode.
    if (row->settingType == CookSettingTypeCancel) {
        send(QJsonObject{}, ActionTypeStop);
        return;
    }
    // Sheets are opened for the mode the oven runs now, not for the one the rows were built from.
    const qint64 mode = m_state ? koCookSettingNum(m_state->recipeMenuValue) : 0;
    switch (row->settingType) {
    case CookSettingTypeTemperature:
        openTemperatureSheet(mode);
        break;
    case CookSettingTypeTime:
        openTimeSheet(mode);
        break;
    case CookSettingTypeProbe:
        openProbeSheet(mode);
        break;
    // Hot air and probe-off are switches: the row itself carries the value, so the command goes
    // out at once without a sheet.
    case CookSettingTypeHotWind:
        send(hotAirCommand(row), ActionTypeModify);
        break;
    case CookSettingTypeProbeOff:
        send(probeOffCommand(row), ActionTypeModify);
        break;
    default:
        break;
    }
}

// MARK: the change sheets

void KOControlCookSetting::openTemperatureSheet(qint64 mode) {
    if (!m_catalogue || !m_cooking)
        return;
    const auto modeViewModel = m_catalogue->getModeViewModelByModeId(QString::number(mode));
    if (!modeViewModel)
        return;
    const qint64 runningGear = koCookSettingNum(m_cooking->recipeGearValue);
    QPointer<KOControlCookSetting> weakSelf(this);
    // If this object is gone the check passes, which is harmless because the completion then sends
    // nothing.
    const OkCheck probeCheck = [weakSelf](const KOQuilOvenModeSetViewModelPtr& copy) {
        return !weakSelf || weakSelf->probeCheck(copy);
    };
    // Wraps a member function as a CommandBuilder. The guarded pointer is tested at call time, and
    // a missing owner gives no command.
    auto command = [weakSelf](auto builder) -> CommandBuilder {
        return [weakSelf, builder](const KOQuilOvenModeSetViewModelPtr& copy,
                                   qint64 status) -> std::optional<QJsonObject> {
            if (!weakSelf)
                return std::nullopt;
            return (weakSelf.data()->*builder)(copy, status);
        };
    };
    // Broil, slow cook and toast are set by gear id; the remaining modes are set in degrees. Each
    // branch writes the running value into the setting before the sheet opens, so that the wheel
    // starts from what the oven is doing. A mode whose table lacks the needed setting opens
    // nothing.
    if (mode == CookingModeBroil) {
        const auto power = modeViewModel->getModeSetViewModelByType(ModeSetTypePowerGear);
        if (!power)
            return;
        koCookSettingWriteGear(power, runningGear);
        openSheet(
            KOLocalized(QStringLiteral("炙烤火力")), power, nullptr,
            [](const KOQuilOvenModeSetViewModelPtr&) { return true; }, mode,
            command(&KOControlCookSetting::broilPowerCommand));
    } else if (mode == CookingModeSlowCook) {
        const auto gear = modeViewModel->getModeSetViewModelByType(ModeSetTypeTempGear);
        if (!gear)
            return;
        koCookSettingWriteGear(gear, runningGear);
        openSheet(KOLocalized(QStringLiteral("烤箱档位设置")), gear, nullptr, probeCheck, mode,
                  command(&KOControlCookSetting::slowCookGearCommand));
    } else if (mode == CookingModeToast) {
        // Toast's level stands for a time, not a temperature, so there is no probe target to
        // compare it with and no check is passed.
        const auto level = modeViewModel->getModeSetViewModelByType(ModeSetTypePowerGear);
        if (!level)
            return;
        koCookSettingWriteGear(level, runningGear);
        openSheet(KOLocalized(QStringLiteral("烤箱档位设置")), level, nullptr, nullptr, mode,
                  command(&KOControlCookSetting::toastLevelCommand));
    } else {
        const auto temperature = modeViewModel->getModeSetViewModelByType(ModeSetTypeTemperature);
        if (!temperature)
            return;
        // The running temperature is also handed to openSheet, because the wheel's steps may not
        // include it and an untouched sheet must not shift it.
        const QString running = QString::number(koCookSettingNum(m_cooking->pipeTempValue));
        temperature->updateCurrentValue(running);
        // The joined text as a whole is the translation key, so the language table needs an entry
        // for the mode name followed by 温度, not for the two halves.
        openSheet(KOLocalized(modeViewModel->modeNameKey() + QStringLiteral("温度")), temperature, nullptr,
                  probeCheck, mode, command(&KOControlCookSetting::temperatureCommand), running);
    }
}

void KOControlCookSetting::openTimeSheet(qint64 mode) {
    if (!m_catalogue || !m_cooking)
        return;
    const auto modeViewModel = m_catalogue->getModeViewModelByModeId(QString::number(mode));
    if (!modeViewModel)
        return;
    const auto time = modeViewModel->getModeSetViewModelByType(ModeSetTypeTime);
    const auto gear = modeViewModel->getModeSetViewModelByType(ModeSetTypeTempGear);
    if (gear) {
        // The time range follows the gear the oven runs at.
        gear->setSelectedGearByGearId(
            gear->getGearIdWithValue(QString::number(koCookSettingNum(m_cooking->pipeTempValue))));
        // The preset changes the time setting just when it is linked to that very type and the
        // link is enabled; otherwise the table's own range stays.
        const auto preset = gear->curGearSelectViewModel();
        if (time && preset && time->type() == preset->associateType() && preset->associateAble())
            time->updateModeSetWithGearTimeViewModel(preset);
    }
    if (!time)
        return;
    const qint64 runningTime = koCookSettingNum(m_cooking->pipeTimeValue);
    // This has to follow the gear step above, since the preset may have changed which times the
    // setting accepts. A running time of 0 opens the sheet at the default.
    time->updateCurrentValue(runningTime > 0 ? QString::number(runningTime) : time->defaultValue());
    QPointer<KOControlCookSetting> weakSelf(this);
    openSheet(
        KOLocalized(QStringLiteral("烹饪时间")), time, gear, nullptr, mode,
        [weakSelf](const KOQuilOvenModeSetViewModelPtr& copy, qint64 status) -> std::optional<QJsonObject> {
            return weakSelf ? weakSelf->timeCommand(copy, status) : std::nullopt;
        },
        // An open-ended programme (0) or a probe cook's endless time is no value the wheels
        // offer: the sheet opens at the default, and confirming it is the user choosing that time.
        QString::number(runningTime));
}

void KOControlCookSetting::openProbeSheet(qint64 mode) {
    if (!m_catalogue || !m_cooking || !m_state)
        return;
    const auto modeViewModel = m_catalogue->getModeViewModelByModeId(QString::number(mode));
    if (!modeViewModel)
        return;
    const auto probe = modeViewModel->getModeSetViewModelByType(ModeSetTypeProbeTemp);
    if (!probe)
        return;
    // Two readings of the probe switch are used: the one in m_cooking sets the setting's switch,
    // while the one in m_state decides whether there is a running target to preserve.
    const bool cardProbeOn = koCookSettingNum(m_cooking->probeEnableValue) == 1;
    // Left unset while the probe is off, so openSheet has no oven value to restore and confirms
    // what the wheel holds.
    std::optional<QString> runningTarget;
    if (koCookSettingNum(m_state->probeEnableValue) == 1) {
        runningTarget = QString::number(koCookSettingNum(m_cooking->probeTargetTempValue));
        probe->updateCurrentValue(*runningTarget);
    }
    const auto probeExtra = probe->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe);
    if (probeExtra)
        probeExtra->updateMoreSetIsEnable(cardProbeOn);
    // The oven's own temperature caps the food target.
    const QString runningTemp = QString::number(koCookSettingNum(m_cooking->pipeTempValue));
    // The associate is the setting that stands for the oven's heat. A real temperature setting is
    // preferred; broil falls back to its power gear, matched by gear id, and other modes to the
    // temperature gear, matched by the running temperature. It may stay null, and the sheet then
    // opens without one.
    auto associate = modeViewModel->getModeSetViewModelByType(ModeSetTypeTemperature);
    if (associate) {
        associate->updateCurrentValue(runningTemp);
    } else if (mode == CookingModeBroil) {
        associate = modeViewModel->getModeSetViewModelByType(ModeSetTypePowerGear);
        if (associate)
            koCookSettingWriteGear(associate, koCookSettingNum(m_cooking->recipeGearValue));
    } else {
        associate = modeViewModel->getModeSetViewModelByType(ModeSetTypeTempGear);
        if (associate)
            associate->updateCurrentValueByGearValue(runningTemp);
    }
    // Called after the switch and the associate hold the running state, so that the exclusion
    // between extras is judged on what the oven does now. probeExtra is null for a setting without
    // a probe switch.
    probe->checkMoreSetViewModelMutex(probeExtra);
    QPointer<KOControlCookSetting> weakSelf(this);
    openSheet(
        KOLocalized(QStringLiteral("食物目标温度")), probe, associate, nullptr, mode,
        [weakSelf](const KOQuilOvenModeSetViewModelPtr& copy, qint64 status) -> std::optional<QJsonObject> {
            return weakSelf ? weakSelf->probeTargetCommand(copy, status) : std::nullopt;
        },
        runningTarget);
}

// Opens the sheet and ties three closures to it: settle puts the oven's own value back if the
// wheel was not turned, check settles and then judges the copy, and completion builds and sends
// the command. An empty runningValue switches the settling off.
void KOControlCookSetting::openSheet(const QString& title, const KOQuilOvenModeSetViewModelPtr& setting,
                                     const KOQuilOvenModeSetViewModelPtr& associate, OkCheck okCheck,
                                     qint64 mode, CommandBuilder build,
                                     const std::optional<QString>& runningValue) {
    QPointer<KOControlCookSetting> weakSelf(this);
    // What the picker showed when the sheet opened, and whether the user has turned it since.
    struct Opening {
        // Stays empty until the picker exists, which settle allows for.
        QString shown;
        bool touched = false;
    };
    // Shared because the closures and the picker's signal handler live on after this call returns
    // and must see the same flag.
    auto opening = std::make_shared<Opening>();
    // Untouched, the oven's own value is what is confirmed, and what the check judges: a
    // temperature off the steps is a row of its own on the wheel (347 °F shows and stays 347), and
    // the time's wheels, which count whole minutes, show the minute of a time that has seconds
    // (30:10 shows 30 and stays 30:10). An oven value the setting does not take (out of its range,
    // or an open-ended cook's time) cannot go back to the oven: the value the wheel shows is what
    // the user sees confirmed, so that is what goes.
    auto settle = [runningValue, opening](const KOQuilOvenModeSetViewModelPtr& copy) {
        if (!runningValue || opening->touched)
            return;
        const qint64 running = koCookSettingInt(*runningValue);
        // With a range of 200 to 450, an untouched 347 passes and is written back as 347. A
        // running 0 lies below the range, so the value the wheel showed at opening is written
        // instead.
        if (running < koCookSettingInt(copy->minRealValue()) ||
            running > koCookSettingInt(copy->maxRealValue())) {
            if (!opening->shown.isEmpty())
                copy->updateCurrentValue(opening->shown);
            return;
        }
        copy->updateCurrentValue(*runningValue);
    };
    OkCheck check = [settle, opening, okCheck](const KOQuilOvenModeSetViewModelPtr& copy) {
        // A null copy passes here and is dropped by the completion.
        if (!copy)
            return true;
        // Settling comes before the judgement so that the value checked is the value sent. The
        // completion does not settle again: it relies on the copy having gone through this check.
        settle(copy);
        return !okCheck || okCheck(copy);
    };
    // The oven tab closes the sheet when the oven moves on under it (off line, a fault, locked
    // against the phone, the programme ended, another unit); a change already confirmed and on
    // its way out as the sheet closed is withdrawn with it, so no change reaches an oven that
    // cannot take it and the oven never reads a number in the unit it left.
    auto withdrawn = std::make_shared<bool>(false);
    // Each opening gets its own flag. Closures of an earlier sheet keep theirs, so opening a new
    // sheet does not revive a change that was withdrawn.
    m_sheetWithdrawn = withdrawn;
    // The sheet keeps the mode it was opened in: a change meant for one programme never reaches
    // another.
    auto completion = [weakSelf, mode, build, opening, withdrawn](const KOQuilOvenModeSetViewModelPtr& copy) {
        if (!weakSelf || !weakSelf->m_state || !copy || *withdrawn)
            return;
        // The mode is compared at confirmation: a sheet opened during bake sends nothing if the
        // oven has since moved to roast.
        if (koCookSettingNum(weakSelf->m_state->recipeMenuValue) != mode)
            return;
        // Confirming is how a programme whose time ran out cooks on: the command carries the
        // status fields the cooking status calls for.
        const qint64 status = koCookSettingNum(weakSelf->m_state->recipeCookingStatusValue);
        // The status is read at confirmation too, not at opening. A builder that returns nothing
        // drops the change without a tip.
        if (const std::optional<QJsonObject> control = build(copy, status))
            weakSelf->send(*control, ActionTypeModify);
    };
    m_sheet = KOModifyCookStatusView::showCookStatusViewWith(title, setting, associate, QString(), false,
                                                             std::move(completion), std::move(check), nullptr,
                                                             hostWindow());
    // No sheet means no picker to read, so the opening state stays blank.
    if (m_sheet) {
        KOModeSetPickerView* picker = m_sheet->setPickView();
        // Must be read before the user can turn the wheel, as settle treats it as the opening
        // value.
        opening->shown = picker->shownValue();
        // With the picker as context object the connection ends when the picker is destroyed.
        connect(picker, &KOModeSetPickerView::userChangedSelection, picker,
                [opening]() { opening->touched = true; });
        m_sheet->updateTempUnitImage(m_state ? koCookSettingNum(m_state->tempUnitValue) : 0);
    }
}

bool KOControlCookSetting::probeCheck(const KOQuilOvenModeSetViewModelPtr& copy) const {
    // Without an active probe there is no target to respect, so the new oven setting is accepted.
    if (!m_cooking || !copy || koCookSettingNum(m_cooking->probeEnableValue) != 1)
        return true;
    // The oven temperature the copy stands for: a temperature as it stands, a gear through the
    // temperature it is paired with (a gear id is not a temperature).
    const qint64 ovenTemp = koCookSettingInt(copy->configValue());
    const qint64 target = koCookSettingNum(m_cooking->probeTargetTempValue);
    // Equality is allowed: with a target of 70, an oven setting of 70 passes, while 65 is refused
    // and the tip names 70 with the unit.
    if (ovenTemp >= target)
        return true;
    showTipOverSheet(
        KTFormat::string(QStringLiteral("%@%ld%@"),
                         {KOLocalized(QStringLiteral("不可低于当前设置的探针温度")), target, unitText()}));
    return false;
}

// MARK: the commands

void KOControlCookSetting::addProbeRelease(QJsonObject* control) const {
    // The target and the switch are cleared in both cases. A probe still plugged in gets the
    // open-ended probe time, while without one, or without state, the time is 0.
    const bool inserted = m_state && koCookSettingNum(m_state->probeInsertValue) == 1;
    control->insert(QStringLiteral("probeEnable"), 0);
    control->insert(QStringLiteral("probeTargetTemp"), 0);
    control->insert(QStringLiteral("probeTime"), inserted ? kOpenEndedProbeTime : 0);
}

std::optional<QJsonObject> KOControlCookSetting::broilPowerCommand(const KOQuilOvenModeSetViewModelPtr& copy,
                                                                   qint64 status) const {
    // Broil power can be changed while cooking or after the countdown. In another status, such as
    // preheating, nothing is sent.
    if (!koCookSettingIsAny(status,
                            {CookingStatusCooking, CookingStatusCookingAlt, CookingStatusCountdownDone}))
        return std::nullopt;
    QJsonObject control{{QStringLiteral("recipeGear"), koCookSettingInt(copy->currentValue())},
                        {QStringLiteral("optType"), CookingOptTypeGear}};
    // After the countdown a new power means cooking on, so the time is reset to 0 and a probe that
    // was on is released in the same command.
    if (status == CookingStatusCountdownDone) {
        control.insert(QStringLiteral("upPipeTime"), 0);
        if (m_cooking && koCookSettingNum(m_cooking->probeEnableValue) == 1)
            addProbeRelease(&control);
    }
    return control;
}

std::optional<QJsonObject>
KOControlCookSetting::slowCookGearCommand(const KOQuilOvenModeSetViewModelPtr& copy, qint64 status) const {
    // configValue gives the temperature paired with the gear, currentValue the gear id. The
    // command carries both, the temperature as text and the gear as a number.
    const QString temperature = copy->configValue();
    QJsonObject control{{QStringLiteral("upPipeTemp"), temperature},
                        {QStringLiteral("downPipeTemp"), temperature},
                        {QStringLiteral("recipeGear"), koCookSettingInt(copy->currentValue())},
                        {QStringLiteral("optType"), CookingOptTypeGear}};
    // The oven is put back into cooking with both pipe times at 0, so the gear change also resumes
    // a programme whose time ran out.
    if (status == CookingStatusCountdownDone) {
        control.insert(QStringLiteral("recipeCookingStatus"), CookingStatusCooking);
        control.insert(QStringLiteral("upPipeTime"), 0);
        control.insert(QStringLiteral("downPipeTime"), 0);
        if (m_cooking && koCookSettingNum(m_cooking->probeEnableValue) == 1)
            addProbeRelease(&control);
    }
    return control;
}

std::optional<QJsonObject> KOControlCookSetting::toastLevelCommand(const KOQuilOvenModeSetViewModelPtr& copy,
                                                                   qint64 status) const {
    // For toast configValue is the time paired with the level. It is sent for both pipes in each
    // status, so after the countdown the new level brings its own time instead of 0.
    const QString time = copy->configValue();
    QJsonObject control{{QStringLiteral("upPipeTime"), time},
                        {QStringLiteral("downPipeTime"), time},
                        {QStringLiteral("recipeGear"), koCookSettingInt(copy->currentValue())},
                        {QStringLiteral("optType"), CookingOptTypeGear}};
    if (status == CookingStatusCountdownDone)
        control.insert(QStringLiteral("recipeCookingStatus"), CookingStatusCooking);
    return control;
}

std::optional<QJsonObject> KOControlCookSetting::temperatureCommand(const KOQuilOvenModeSetViewModelPtr& copy,
                                                                    qint64 status) const {
    const qint64 temperature = koCookSettingInt(copy->configValue());
    QJsonObject control{{QStringLiteral("upPipeTemp"), temperature},
                        {QStringLiteral("optType"), CookingOptTypeTemperature}};
    // While preheating, and just after it, the preheat target must move with the cooking
    // temperature, or the oven would go on heating to the old one.
    if (koCookSettingIsAny(status,
                           {CookingStatusPreheating, CookingStatusPreheatDone, CookingStatusPreheatingAlt}))
        control.insert(QStringLiteral("preheatTargetTemp"), temperature);
    // A new temperature after preheating starts that phase again: going from 180 to 200 sends 200
    // as both temperature and preheat target, with the status set back to preheating.
    if (status == CookingStatusPreheatDone)
        control.insert(QStringLiteral("recipeCookingStatus"), CookingStatusPreheating);
    // Once the countdown is over, a new temperature resumes cooking with the time at 0.
    if (status == CookingStatusCountdownDone) {
        control.insert(QStringLiteral("recipeCookingStatus"), CookingStatusCooking);
        control.insert(QStringLiteral("upPipeTime"), 0);
    }
    return control;
}

std::optional<QJsonObject> KOControlCookSetting::timeCommand(const KOQuilOvenModeSetViewModelPtr& copy,
                                                             qint64 status) const {
    // Choosing a time replaces a probe programme, so the probe switch, target and time are cleared
    // in the same command.
    QJsonObject control{{QStringLiteral("upPipeTime"), koCookSettingInt(copy->configValue())},
                        {QStringLiteral("probeEnable"), 0},
                        {QStringLiteral("probeTargetTemp"), 0},
                        {QStringLiteral("probeTime"), 0},
                        {QStringLiteral("optType"), CookingOptTypeTime}};
    if (status == CookingStatusCountdownDone)
        control.insert(QStringLiteral("recipeCookingStatus"), CookingStatusCooking);
    return control;
}

std::optional<QJsonObject> KOControlCookSetting::probeTargetCommand(const KOQuilOvenModeSetViewModelPtr& copy,
                                                                    qint64 status) const {
    if (!m_state || !m_cooking)
        return std::nullopt;
    // Slow cook takes a target just while a probe is plugged in; it may have been pulled out since
    // the sheet opened.
    if (koCookSettingNum(m_state->probeInsertValue) == 0 &&
        koCookSettingNum(m_state->recipeMenuValue) == CookingModeSlowCook)
        return std::nullopt;
    const qint64 target = koCookSettingInt(copy->configValue());
    if (target <= 0) {
        // A setting without its probe switch has no target to give: a target of 0 would put the
        // oven on a probe programme that can never end.
        KTLog::warning(kControlCookSettingLog, QStringLiteral("probe setting without a probe target"));
        return std::nullopt;
    }
    // A probe cook that is already running, or already open-ended, keeps the open-ended probe
    // time; a newly enabled probe starts with 0.
    const bool openEnded = koCookSettingNum(m_cooking->probeTimeValue) == kOpenEndedProbeTime ||
                           koCookSettingNum(m_cooking->probeEnableValue) == 1;
    // The target now decides when the cook ends, so both pipe times go out as 0.
    QJsonObject control{{QStringLiteral("probeTargetTemp"), target},
                        {QStringLiteral("probeEnable"), 1},
                        {QStringLiteral("probeTime"), openEnded ? kOpenEndedProbeTime : 0},
                        {QStringLiteral("upPipeTime"), 0},
                        {QStringLiteral("downPipeTime"), 0},
                        {QStringLiteral("optType"), CookingOptTypeProbe}};
    if (status == CookingStatusCountdownDone)
        control.insert(QStringLiteral("recipeCookingStatus"), CookingStatusCooking);
    return control;
}

QJsonObject KOControlCookSetting::hotAirCommand(const KOCookSettingModelPtr& row) const {
    // The row's value is sent as it stands, so the row must already hold the wanted state when it
    // arrives here.
    QJsonObject control{{QStringLiteral("hotWindEnable"), koCookSettingInt(row->settingDefaultValue)},
                        {QStringLiteral("optType"), CookingOptTypeHotWind}};
    const qint64 status = m_state ? koCookSettingNum(m_state->recipeCookingStatusValue) : 0;
    // After the countdown the switch alone would not cook on: the status returns to cooking, the
    // times to 0, and an active probe is released.
    if (status == CookingStatusCountdownDone) {
        control.insert(QStringLiteral("recipeCookingStatus"), CookingStatusCooking);
        control.insert(QStringLiteral("upPipeTime"), 0);
        control.insert(QStringLiteral("downPipeTime"), 0);
        if (koCookSettingNum(m_state->probeEnableValue) == 1)
            addProbeRelease(&control);
    }
    return control;
}

QJsonObject KOControlCookSetting::probeOffCommand(const KOCookSettingModelPtr& row) {
    // Turning the probe off also sets the time to 0, which leaves the programme open-ended until a
    // time is chosen.
    return QJsonObject{{QStringLiteral("upPipeTime"), 0},
                       {QStringLiteral("probeEnable"), koCookSettingInt(row->settingDefaultValue)},
                       {QStringLiteral("probeTargetTemp"), 0},
                       {QStringLiteral("probeTime"), 0},
                       {QStringLiteral("optType"), CookingOptTypeProbe}};
}

// MARK: sending and telling

bool KOControlCookSetting::send(const QJsonObject& control, int action) {
    // An unset sender and a sender that returns false are treated alike: the tip is shown and the
    // result is false.
    if (sendControl && sendControl(control, action))
        return true;
    // The link is down: nothing reached the oven, and the user should not wait for it.
    showTip(KOLocalized(QStringLiteral("网络连接失败")));
    return false;
}

void KOControlCookSetting::showTip(const QString& text) const {
    KPTipsUtil::showTips(text, hostWindow(), KPTipsUtil::kToastSeconds, 0, [](KOProgressHUD* hud) {
        if (hud)
            hud->setBezelColor(kControlCookSettingTipBezel);
    });
}

void KOControlCookSetting::showTipOverSheet(const QString& text) const {
    // The sheet stays open under the tip, its choice on the wheel's middle row: the tip stands
    // between the sheet's title and that row, over the wheel's other rows, so both the title and
    // the refused value stay in sight.
    QPointer<KOModifyCookStatusView> sheet = m_sheet;
    // The sheet is captured through a guarded pointer, since it may be destroyed before the tip is
    // laid out.
    KPTipsUtil::showTips(text, hostWindow(), KPTipsUtil::kToastSeconds, 0, [sheet](KOProgressHUD* hud) {
        if (!hud)
            return;
        hud->setBezelColor(kControlCookSettingTipBezel);
        QWidget* host = hud->parentWidget();
        // Qt's mapTo needs the target to be an ancestor of the widget, so placement is skipped,
        // leaving the tip where it was, when sheet and tip do not share a window.
        if (!sheet || !host || sheet->window() != host->window())
            return;
        const QLabel* title = sheet->titleLabel();
        const KOModeSetPickerView* picker = sheet->setPickView();
        QWidget* window = host->window();
        // Maps through the common window, as the sheet and the tip's host need not be parent and
        // child.
        const auto inHost = [host, window](const QWidget* w, int y) {
            return host->mapFrom(window, w->mapTo(window, QPoint(0, y))).y();
        };
        const int top = inHost(title, title->height());
        // Finds the top edge of the wheel's middle row: a picker 200 high with rows of 40 has its
        // centre at 100, so the row starts at 80. The tip has to fit between the title's bottom
        // edge and this line.
        const int chosen = inHost(picker, picker->height() / 2) - qRound(picker->itemHeight() / 2);
        KPTipsUtil::placeInBand(hud, top, chosen);
    });
}

QWidget* KOControlCookSetting::hostWindow() const {
    // Null until the page's view is loaded. The window is looked up at each call, so a page that
    // moves to another window is followed.
    if (!m_page || !m_page->isViewLoaded())
        return nullptr;
    return m_page->view()->window();
}

QString KOControlCookSetting::unitText() const {
    // Unit 0 or no state gives °C, a non-zero unit °F.
    return m_state && koCookSettingNum(m_state->tempUnitValue) != 0 ? QStringLiteral("°F")
                                                                    : QStringLiteral("°C");
}

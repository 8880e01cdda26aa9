/*
 * Keeps one list of mode objects per temperature unit and one selected mode, and carries the
 * selection and its settings across when the unit changes. Lookups by id go through modelArr(), so
 * their result depends on m_tempType at the moment of the call. The tables are read on demand
 * behind const getters, with mutable members as the cache. Separately, a command asks for the
 * camera's play address, and applyVideoPullResponse() stores the answer in the fields before it
 * reports the result.
 */
#include "modes/KOQuilOvenFunViewModel.h"

#include "modes/KOQuilVideoPullRequest.h"
#include "session/KORequestWork.h"
#include "session/KOUserInfo.h"

#include <KPNetworkResponse.h>
#include <KTUserDefaults.h>

#include <QDir>
#include <QJsonObject>
#include <QPointer>
#include <cmath>

namespace {
// The play-address answers that mean another user is watching the stream; their text sits under
// a different key each.
constexpr qint64 kQuilVideoPullInUse = 202;
constexpr qint64 kQuilVideoPullInUseAlt = 204;

// Respelling this key would lose sight of a flag already stored under it.
const QString kPromptProbeKey = QStringLiteral("KO_iS_PromptProbeInsert_Alert_Show");

// One folder for all instances. As a static inside a function it is built on first use, so it can
// be set at any point of the start-up.
QString& tableDirectory() {
    static QString directory;
    return directory;
}
} // namespace

// Fixes the two paths without reading anything. A later setTableDirectory() does not move the
// lists of this instance, but it does move getModelsWithTempType(), which works out its path on
// each call.
KOQuilOvenFunViewModel::KOQuilOvenFunViewModel(QObject* parent) : QObject(parent) {
    m_tempType = 0;
    m_tablePathC = tablePath(0);
    m_tablePathF = tablePath(1);
}

void KOQuilOvenFunViewModel::readTables() const {
    if (m_tablesRead)
        return;
    // Set whatever the read yields, so a table without usable modes is not read again on each
    // access.
    m_tablesRead = true;
    m_modelArrC = controlledModes(KOQuilOvenFunModel::listFromFile(m_tablePathC));
    const auto first = m_modelArrC.isEmpty() ? nullptr : m_modelArrC.first();
    if (first)
        first->updateSelectedModeIsSelected(true);
    // With an empty list the selection is null, so callers must check the selected mode before
    // use.
    m_curSelected.set(first);
}

const QList<KOQuilOvenModeViewModelPtr>& KOQuilOvenFunViewModel::modelArr_C() const {
    readTables();
    return m_modelArrC;
}

const KTObservable<KOQuilOvenModeViewModelPtr>& KOQuilOvenFunViewModel::curSelectedObservable() const {
    // Reading first means that a subscriber starts with the table's first mode instead of a null
    // one.
    readTables();
    return m_curSelected;
}

KOQuilOvenFunViewModel::~KOQuilOvenFunViewModel() {
    // Dropped while the other members are alive. QPointers to this object still hold here, since
    // QObject clears them in its own destructor, so a callback run by the cancelling finds valid
    // fields.
    m_queryVideoPullUrlCommand.reset();
}

// Built on the first call and then returned again, so all callers share one command. The reference
// is valid as long as this object lives.
KOQuilOvenFunViewModel::VideoPullCommand& KOQuilOvenFunViewModel::queryVideoPullUrlCommand() {
    if (m_queryVideoPullUrlCommand)
        return *m_queryVideoPullUrlCommand;
    QPointer<KOQuilOvenFunViewModel> weak(this);
    m_queryVideoPullUrlCommand = std::make_unique<VideoPullCommand>(
        [weak](const std::optional<QString>& input, KTCommandSink<bool> sink) -> KTDisposable {
            QString did;
            if (input) {
                // A given id wins even when it is empty: the current oven is asked for only when
                // the input holds no value at all.
                did = *input;
            } else if (const auto device = KOUserInfo::userInfo()->currDeviceModel()) {
                did = device->did();
            }
            // Without an oven nothing is asked; ending the execution keeps the command usable.
            if (!weak || did.isEmpty()) {
                sink.sendCompleted();
                return {};
            }
            auto request = std::make_shared<KOQuilVideoPullRequest>();
            request->setDid(did);
            // Raised before sending, because a transport may answer at once. The answer lowers the
            // flag, and raising it afterwards would leave it up with nothing running.
            weak->m_videoPullUrlRequesting.set(true);
            auto complete = [weak, sink](const KPNetworkResponse& response) {
                // An answer that arrives after the catalogue is gone is dropped, as there are no
                // fields left to fill.
                if (weak)
                    weak->applyVideoPullResponse(response, sink);
            };
            if (weak->m_videoPullTransport)
                return weak->m_videoPullTransport(request, complete);
            return KORequestWork::send(request, complete);
        });
    return *m_queryVideoPullUrlCommand;
}

// Ends the execution in one of two ways: an error alone, or one value followed by completion.
void KOQuilOvenFunViewModel::applyVideoPullResponse(const KPNetworkResponse& response,
                                                    const KTCommandSink<bool>& sink) {
    // Lowered before anything goes to the sink, so code that reacts to the result already reads
    // the request as finished.
    m_videoPullUrlRequesting.set(false);
    const QJsonObject content = response.content().toObject();
    if (response.status() != ResponseStatusSuccess) {
        const qint64 code = response.statueCode();
        if (code == kQuilVideoPullInUse || code == kQuilVideoPullInUseAlt) {
            // Code 202 takes its text from "msg" and code 204 from "message"; a missing key gives
            // an empty text.
            const QString text =
                content.value(code == kQuilVideoPullInUse ? QStringLiteral("msg") : QStringLiteral("message"))
                    .toString();
            sink.sendError(KTError{int(code), text, text});
            return;
        }
        sink.sendError(KORequestWork::errorOf(response));
        return;
    }
    const QJsonObject data = content.value(QStringLiteral("data")).toObject();
    m_videoThumbImageURL = QStringLiteral("");
    const QString playUrl = data.value(QStringLiteral("rtmp_play_url")).toString();
    // An answer without a play address keeps the previous one in both fields.
    if (!playUrl.isEmpty()) {
        m_rtmpPlayUrl = playUrl;
        m_videoPullUrl = playUrl;
    }
    const QString ip = data.value(QStringLiteral("ip_address")).toString();
    // Without an address only m_ipAddress is cleared. m_pullLiveIp keeps the last one received, so
    // after an answer with an address and then one without, the two fields differ.
    if (ip.isEmpty()) {
        m_ipAddress.clear();
        sink.sendValue(false);
    } else {
        m_ipAddress = ip;
        m_pullLiveIp = ip;
        sink.sendValue(true);
    }
    sink.sendCompleted();
}

void KOQuilOvenFunViewModel::setTableDirectory(const QString& directory) {
    tableDirectory() = directory;
}

// Anything but 0 gives the Fahrenheit file, so callers that may hold another unit must check it
// first, as getModelsWithTempType() does.
QString KOQuilOvenFunViewModel::tablePath(uint tempType) {
    const QString name = tempType == 0 ? QStringLiteral("KOQuil_Property_List_C.plist")
                                       : QStringLiteral("KOQuil_Property_List_F.plist");
    if (tableDirectory().isEmpty())
        return QStringLiteral(":/plists/") + name;
    return QDir(tableDirectory()).filePath(name);
}

QList<KOQuilOvenFunModel> KOQuilOvenFunViewModel::getModelsWithTempType(uint tempType) const {
    if (tempType > 1)
        return {};
    // Reads the file on each call and keeps the records the app does not control, unlike the
    // cached lists.
    return KOQuilOvenFunModel::listFromFile(tablePath(tempType));
}

// Creates new mode objects in table order. The Celsius and Fahrenheit lists therefore share no
// object, which is why a unit switch has to copy the settings over.
QList<KOQuilOvenModeViewModelPtr>
KOQuilOvenFunViewModel::controlledModes(const QList<KOQuilOvenFunModel>& records) {
    QList<KOQuilOvenModeViewModelPtr> modes;
    for (const auto& record : records)
        if (record.canControlled == QLatin1String("1"))
            modes.append(std::make_shared<KOQuilOvenModeViewModel>(record));
    return modes;
}

const QList<KOQuilOvenModeViewModelPtr>& KOQuilOvenFunViewModel::modelArr_F() const {
    // The optional tells "not read yet" from "read and empty", so an empty table is read once
    // only.
    if (!m_modelArrF)
        m_modelArrF = controlledModes(KOQuilOvenFunModel::listFromFile(m_tablePathF));
    return *m_modelArrF;
}

// The returned list is a copy, but its entries point to the same modes: a change to a mode is seen
// by everyone, a change to the list is not.
QList<KOQuilOvenModeViewModelPtr> KOQuilOvenFunViewModel::modelArr() const {
    if (m_tempType == 0)
        return modelArr_C();
    if (m_tempType == 1)
        return modelArr_F();
    return {};
}

void KOQuilOvenFunViewModel::setCurSelected(const KOQuilOvenModeViewModelPtr& mode) {
    // The first read selects the table's first mode. If it ran after this call, it would overwrite
    // the mode chosen here.
    readTables();
    m_curSelected.set(mode);
}

// Searches the current unit's list only and compares ids as text, so "7" does not match "07".
KOQuilOvenModeViewModelPtr KOQuilOvenFunViewModel::getModeViewModelByModeId(const QString& modeId) const {
    for (const auto& mode : modelArr())
        if (mode->modeId() == modeId)
            return mode;
    return nullptr;
}

bool KOQuilOvenFunViewModel::setSelectedModeByModeId(const QString& modeId) {
    return setSelectedModeByModeId(modeId, true);
}

// An empty or unknown id returns false and changes nothing. Passing false for isSameTempUnit
// leaves the mark on the mode selected before, for when that mode belongs to the other unit's
// list.
bool KOQuilOvenFunViewModel::setSelectedModeByModeId(const QString& modeId, bool isSameTempUnit) {
    if (modeId.isEmpty())
        return false;
    const auto found = getModeViewModelByModeId(modeId);
    if (!found)
        return false;
    // The old mark goes before the new one is set, so choosing the mode that is already selected
    // leaves it marked.
    if (isSameTempUnit && curSelectedViewModel())
        curSelectedViewModel()->updateSelectedModeIsSelected(false);
    found->updateSelectedModeIsSelected(true);
    setCurSelected(found);
    return true;
}

void KOQuilOvenFunViewModel::switchToTempType(uint tempType) {
    if (tempType == m_tempType)
        return;
    const auto selected = curSelectedViewModel();
    if (selected) {
        // A table pair that lacks the mode in one unit leaves the selection in the other unit's
        // list, so the mode being left may not be in the list being left: its values then
        // already are in the new unit, and converting them inside one mode would corrupt them.
        const auto oldMode = getModeViewModelByModeId(selected->modeId());
        // The lookup follows m_tempType: the call above searches the list being left and the ones
        // below the new list, so this assignment must stay between them.
        m_tempType = tempType;
        const auto found =
            selected->modeId().isEmpty() ? nullptr : getModeViewModelByModeId(selected->modeId());
        if (!found)
            return;
        // The mode of the new list takes the values over before it is announced: whoever follows
        // the selection (the mode page's title, start text and rows) then shows what a start sends.
        // The selection of the list being left keeps its mark and its values.
        found->updateSelectedModeIsSelected(true);
        if (oldMode && oldMode != found)
            syncSettings(oldMode, found);
        setCurSelected(found);
        return;
    }
    // With nothing selected there are no settings to carry, so the new list starts on its first
    // mode, or on null if it is empty.
    m_tempType = tempType;
    const auto list = modelArr();
    const auto first = list.isEmpty() ? nullptr : list.first();
    if (first)
        first->updateSelectedModeIsSelected(true);
    setCurSelected(first);
}

// Call this only after both the unit and the selection have changed: the target is the selected
// mode, and the unit being left is worked out from the new one.
void KOQuilOvenFunViewModel::syncCurrentSelectedViewModelByOldSelectedVM(
    const KOQuilOvenModeViewModelPtr& oldMode) {
    syncSettings(oldMode, curSelectedViewModel());
}

void KOQuilOvenFunViewModel::syncSettings(const KOQuilOvenModeViewModelPtr& oldMode,
                                          const KOQuilOvenModeViewModelPtr& newMode) {
    if (!oldMode || !newMode)
        return;
    // Holds for units 0 and 1 only: after a switch to 1 the values come from unit 0, and the other
    // way round.
    const uint fromUnit = 1 - m_tempType;

    if (auto oldSet = oldMode->getModeSetViewModelByType(ModeSetTypeTempGear)) {
        if (auto newSet = newMode->getModeSetViewModelByType(ModeSetTypeTempGear)) {
            newSet->setSelectedGearByGearId(oldSet->currentValue());
            const auto oldGear = oldSet->curGearSelectViewModel();
            // The chosen gear can name another set by its type. That set's gear and value are
            // carried over too, but only if both modes have the set and the gear selected there in
            // the new mode is associateAble.
            const uint associate = oldGear ? oldGear->associateType() : 0;
            const auto a = oldMode->getModeSetViewModelByType(associate);
            const auto b = newMode->getModeSetViewModelByType(associate);
            if (a && b && b->curGearSelectViewModel() && b->curGearSelectViewModel()->associateAble() != 0) {
                b->updateModeSetWithGearTimeViewModel(a->curGearSelectViewModel());
                b->updateCurrentValue(a->currentValue());
            }
        }
    }
    // Power gears, like the time below, do not depend on the temperature unit, so the value is
    // copied as it is.
    if (auto oldSet = oldMode->getModeSetViewModelByType(ModeSetTypePowerGear))
        if (auto newSet = newMode->getModeSetViewModelByType(ModeSetTypePowerGear))
            newSet->updateCurrentValue(oldSet->currentValue());
    if (auto oldSet = oldMode->getModeSetViewModelByType(ModeSetTypeTemperature)) {
        if (auto newSet = newMode->getModeSetViewModelByType(ModeSetTypeTemperature)) {
            // Converted first, then snapped to the new mode's own ruler. For example, 180 °C
            // becomes 356 °F, and on a ruler from 100 to 450 in steps of 5 it lands on 355.
            const qint64 converted =
                converTemp(KOQuilText::integerValue(oldSet->currentValue()), fromUnit, m_tempType);
            newSet->updateCurrentValue(locationRulerValueWith(converted, *newSet));
        }
    }
    if (auto oldSet = oldMode->getModeSetViewModelByType(ModeSetTypeTime))
        if (auto newSet = newMode->getModeSetViewModelByType(ModeSetTypeTime))
            newSet->updateCurrentValue(oldSet->currentValue());
    if (auto oldSet = oldMode->getModeSetViewModelByType(ModeSetTypeProbeTemp)) {
        if (auto newSet = newMode->getModeSetViewModelByType(ModeSetTypeProbeTemp)) {
            // The probe must come after the rotation, because its branch below reads the rotation
            // state that this loop has already carried over.
            for (uint kind : {uint(MoreSetTypeHotWind), uint(MoreSetTypeRotate), uint(MoreSetTypeProbe),
                              uint(MoreSetTypePreheat)}) {
                const auto newExtra = newSet->getMoreSetViewModelbyMoreSetType(kind);
                if (!newExtra || !newExtra->canControlled())
                    continue;
                const auto oldExtra = oldSet->getMoreSetViewModelbyMoreSetType(kind);
                // An extra that the old mode lacks is switched off in the new one.
                newExtra->updateMoreSetIsEnable(oldExtra && oldExtra->enable());
                // The probe's target temperature is carried over only while the probe is on;
                // otherwise the new mode keeps its own value.
                if (kind != MoreSetTypeProbe || !newExtra->enable())
                    continue;
                const qint64 converted =
                    converTemp(KOQuilText::integerValue(oldSet->currentValue()), fromUnit, m_tempType);
                newSet->updateCurrentValue(locationRulerValueWith(converted, *newSet));
                // Both states were copied one by one, so a probe and a rotation that are on
                // together still have to pass the new set's exclusion check.
                const auto rotate = newSet->getMoreSetViewModelbyMoreSetType(MoreSetTypeRotate);
                if (rotate && rotate->enable() && rotate->canControlled())
                    newSet->checkMoreSetViewModelMutex(newExtra);
            }
        }
    }
}

// Works in whole degrees: 181 °C is 357.8 and gives 358 °F, which converts back to 181. Equal or
// unknown units return the value unchanged.
qint64 KOQuilOvenFunViewModel::converTemp(qint64 value, uint fromType, uint toType) {
    // std::round takes halves away from zero, as the oven's own display does.
    if (fromType == 0 && toType == 1)
        return qint64(std::round(double(value) * 1.8 + 32.0));
    if (fromType == 1 && toType == 0)
        return qint64(std::round((double(value) - 32.0) / 1.8));
    return value;
}

QString KOQuilOvenFunViewModel::locationRulerValueWith(qint64 value,
                                                       const KOQuilOvenModeSetViewModel& model) {
    const qint64 min = KOQuilText::integerValue(model.minRealValue());
    const qint64 max = KOQuilText::integerValue(model.maxRealValue());
    const qint64 step = KOQuilText::integerValue(model.unitValue());
    // Both ends return the table's own text and are tested before the step, so they hold even for
    // a table without a grid.
    if (value <= min)
        return model.minRealValue();
    if (value >= max)
        return model.maxRealValue();
    // A table without a positive step has no grid: the value stays as it is.
    if (step <= 0)
        return QString::number(value);
    // Counts steps from the minimum, not from zero, and picks the nearest; a tie goes up. With
    // minimum 100 and step 5, 182 gives floor(16.9) = 16 steps, so 180, and 183 gives floor(17.1)
    // = 17, so 185.
    const qint64 n = qint64(std::floor(double(value - min) / double(step) + 0.5));
    return QString::number(min + step * n);
}

// Kept in the shared user defaults and not in an instance, so every catalogue gives the same
// answer.
bool KOQuilOvenFunViewModel::isHadShowNotePreheatWhileProbeInsert() {
    return KTUserDefaults::standard().boolValue(kPromptProbeKey);
}

void KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(bool shown) {
    KTUserDefaults::standard().setObject(kPromptProbeKey, shown);
}

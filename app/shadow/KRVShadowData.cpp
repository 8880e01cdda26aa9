/*
 * Keeps the app's one shared view of the oven: a device state with online and binding flags, and
 * the latest shadow state. Events and shadow documents arrive as JSON, are filtered and then
 * written through setters that notify observers. Device state writes all pass through writeField,
 * which records the field being written so that a field's observers hear only of writes to it or
 * to the whole state. Shadow states are replaced, not merged.
 */
#include "shadow/KRVShadowData.h"

#include "shadow/KRVJson.h"

KRVShadowState::KRVShadowState(const std::optional<QJsonObject>& desired, const QJsonObject& reported) {
    update(desired, reported);
}

void KRVShadowState::update(const std::optional<QJsonObject>& desired, const QJsonObject& reported) {
    if (!m_reported)
        m_reported = std::make_shared<const KRVShadow>();
    m_desired = desired;
    // Makes a new immutable shadow instead of changing the old one, so anyone still holding the
    // earlier pointer keeps a consistent report. A field missing from the new report takes its
    // fallback, not its previous value.
    m_reported = std::make_shared<const KRVShadow>(m_reported->upDateShadowWithDict(reported));
}

KRVShadowData& KRVShadowData::shared() {
    static KRVShadowData store;
    return store;
}

// Starts from a state read from an empty report, so a reported shadow exists before the first
// document arrives.
KRVShadowData::KRVShadowData() : m_state(KRVShadowState(std::nullopt, QJsonObject())) {}

void KRVShadowData::writeField(Field field, const std::function<void(KRVDeviceState&)>& change) {
    // Works on a copy and publishes it in one go, so observers never see a half-changed state.
    KRVDeviceState next = m_deviceState.value();
    change(next);
    // An observer may write again while this write is delivered: each delivery sees its own field.
    const Field outer = *m_lastWrite;
    *m_lastWrite = field;
    // The marker must be set before this call, as observers read it during delivery. If one of
    // them writes userUnbind while deviceOnline is being delivered, the inner write restores the
    // marker to DeviceOnline for the observers still waiting.
    m_deviceState.set(std::move(next));
    *m_lastWrite = outer;
}

void KRVShadowData::setDeviceState(const KRVDeviceState& state) {
    writeField(Field::Whole, [&](KRVDeviceState& s) { s = state; });
}

void KRVShadowData::setDeviceOnline(bool online) {
    writeField(Field::DeviceOnline, [&](KRVDeviceState& s) { s.deviceOnline = online; });
}

void KRVShadowData::setAppUserOnline(bool online) {
    writeField(Field::AppUserOnline, [&](KRVDeviceState& s) { s.appUserOnline = online; });
}

void KRVShadowData::setUserBind(const std::optional<QJsonArray>& bind) {
    writeField(Field::UserBind, [&](KRVDeviceState& s) { s.userBind = bind; });
}

void KRVShadowData::setUserUnbind(bool bound) {
    writeField(Field::UserUnbind, [&](KRVDeviceState& s) { s.userUnbind = bound; });
}

// Filters by which field was written, not by whether its value changed. The marker is captured as
// a shared pointer, so the signal does not depend on this object for it.
KTSignal<bool> KRVShadowData::observeField(Field field, bool KRVDeviceState::*member) const {
    const KTSignal<KRVDeviceState> states = m_deviceState.signal();
    const std::shared_ptr<Field> lastWrite = m_lastWrite;
    return KTSignal<bool>([states, lastWrite, field, member](KTSignal<bool>::Sink sink) {
        // The first value is the current one, delivered while subscribing, whatever was written last.
        auto first = std::make_shared<bool>(true);
        return states.subscribe([sink, lastWrite, field, member, first](const KRVDeviceState& s) {
            if (*first || *lastWrite == Field::Whole || *lastWrite == field) {
                *first = false;
                // The first-value flag is cleared before this call because the sink may write
                // another field, and that nested delivery must not pass as the first one.
                sink(s.*member);
            }
        });
    });
}

KTSignal<bool> KRVShadowData::observeDeviceOnline() const {
    return observeField(Field::DeviceOnline, &KRVDeviceState::deviceOnline);
}

KTSignal<bool> KRVShadowData::observeAppUserOnline() const {
    return observeField(Field::AppUserOnline, &KRVDeviceState::appUserOnline);
}

KTSignal<bool> KRVShadowData::observeUserUnbind() const {
    return observeField(Field::UserUnbind, &KRVDeviceState::userUnbind);
}

void KRVShadowData::setState(const KRVShadowState& state) {
    m_state.set(state);
}

// Events of another type, or without a usable flag, leave the state untouched and notify nobody.
void KRVShadowData::updateDeviceDataWithDict(const QJsonObject& event) {
    const QJsonValue type = event.value(QLatin1String("eventType"));
    if (!type.isString())
        return;
    const QString eventType = type.toString();
    const bool isBind = eventType == QLatin1String("bindType");
    if (!isBind && eventType != QLatin1String("onlineType"))
        return;
    // A body that is missing or not an object carries nothing we could apply.
    const QJsonValue bodyValue = event.value(QLatin1String("body"));
    if (!bodyValue.isObject())
        return;
    const QJsonObject body = bodyValue.toObject();
    if (isBind) {
        // A bind event naming a user concerns that user's binding, not this phone's oven.
        if (body.value(QLatin1String("uid")).isString())
            return;
        // A bind of 1 stores true, so true in userUnbind means bound, despite the name.
        if (auto bind = KRVJson::boolean(body.value(QLatin1String("bind"))))
            setUserUnbind(*bind);
        return;
    }
    if (auto online = KRVJson::boolean(body.value(QLatin1String("online"))))
        setDeviceOnline(*online);
}

// Only keys present in the document are applied; the others keep their earlier values. A key that
// is present with the wrong kind of value does overwrite, for example a text "code" stores 0.
void KRVShadowData::updateShadowDataWithDict(const QJsonObject& document) {
    for (auto it = document.begin(); it != document.end(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        if (key == QLatin1String("clientToken")) {
            m_clientToken = KRVJson::text(value);
        } else if (key == QLatin1String("code")) {
            m_code = KRVJson::integer(value, 0);
        } else if (key == QLatin1String("message")) {
            m_message = KRVJson::text(value);
        } else if (key == QLatin1String("timeStamp")) {
            // Sent as a number; a text is kept as it is rather than lost.
            if (auto number = KRVJson::integer(value))
                m_timeStamp = QString::number(*number);
            else
                m_timeStamp = KRVJson::text(value);
        } else if (key == QLatin1String("version")) {
            m_version = KRVJson::integer(value, 0);
        } else if (key == QLatin1String("state")) {
            // A "state" that is not an object still replaces the current one, with no desired part
            // and a report read as empty. An empty "desired" object counts as present.
            const QJsonObject state = KRVJson::object(value);
            const QJsonValue desired = state.value(QLatin1String("desired"));
            setState(KRVShadowState(desired.isObject() ? std::optional<QJsonObject>(desired.toObject())
                                                       : std::nullopt,
                                    KRVJson::object(state.value(QLatin1String("reported")))));
        }
    }
}

void KRVShadowData::cleanData() {
    // Written as a whole so that observers of each single field are told of the reset too.
    setDeviceState(KRVDeviceState());
    setState(KRVShadowState());
}

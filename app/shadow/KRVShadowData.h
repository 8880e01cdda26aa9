#pragma once

#include "shadow/KRVShadow.h"

#include "KTObservable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

// What the business events tell about the bound oven. A value: the store replaces it as a whole
// or writes one field through its setters, and every write notifies.
struct KRVDeviceState {
    // The "online" value of the last online event.
    bool deviceOnline = true;
    // Nothing writes it after start-up.
    bool appUserOnline = true;
    // Nothing writes it after start-up; absent until then.
    std::optional<QJsonArray> userBind;
    // The "bind" value of the last accepted bind event: true while the oven stays bound to the
    // user, false once it has been unbound (the name is the wire's, the meaning is "bound").
    bool userUnbind = true;

    bool operator==(const KRVDeviceState&) const = default;
};

// The document slot of the store: the last desired dictionary and the reported shadow read from
// the last document.
class KRVShadowState {
public:
    // Both absent.
    KRVShadowState() = default;
    // Starts with both absent, then runs update(desired, reported).
    KRVShadowState(const std::optional<QJsonObject>& desired, const QJsonObject& reported);

    // desired is taken as given; reported becomes a new shadow read from the dictionary.
    void update(const std::optional<QJsonObject>& desired, const QJsonObject& reported);

    const std::optional<QJsonObject>& desired() const { return m_desired; }
    void setDesired(const std::optional<QJsonObject>& v) { m_desired = v; }
    // Null when absent.
    const std::shared_ptr<const KRVShadow>& reported() const { return m_reported; }
    void setReported(std::shared_ptr<const KRVShadow> v) { m_reported = std::move(v); }

    bool operator==(const KRVShadowState& other) const {
        return m_desired == other.m_desired && m_reported == other.m_reported;
    }

private:
    std::optional<QJsonObject> m_desired;
    std::shared_ptr<const KRVShadow> m_reported;
};

// The process-wide store of the device state that the business events set (online and bound
// flags), with a slot for the last shadow document. Main thread only: observers run inside the
// write, before the setter returns.
class KRVShadowData {
public:
    static KRVShadowData& shared();
    // Only shared() makes the app's store; tests make their own.
    KRVShadowData();
    KRVShadowData(const KRVShadowData&) = delete;
    KRVShadowData& operator=(const KRVShadowData&) = delete;

    // Observable: every write notifies, an equal value too, whether the whole state is replaced
    // or one field is written through the setters below.
    const KTObservable<KRVDeviceState>& deviceState() const { return m_deviceState; }
    void setDeviceState(const KRVDeviceState& state);
    void setDeviceOnline(bool online);
    void setAppUserOnline(bool online);
    void setUserBind(const std::optional<QJsonArray>& bind);
    void setUserUnbind(bool bound);

    // One field of the device state, followed like a key path ("deviceState.deviceOnline"...):
    // the current value on subscribing, then every write of that field and every replacement of
    // the whole state, equal values included; writes to the other fields are not seen.
    KTSignal<bool> observeDeviceOnline() const;
    KTSignal<bool> observeAppUserOnline() const;
    KTSignal<bool> observeUserUnbind() const;

    // Observable: every replacement notifies.
    const KTObservable<KRVShadowState>& state() const { return m_state; }
    void setState(const KRVShadowState& state);

    qint64 version() const { return m_version; }
    void setVersion(qint64 version) { m_version = version; }
    const QString& clientToken() const { return m_clientToken; }
    qint64 code() const { return m_code; }
    const QString& message() const { return m_message; }
    const QString& timeStamp() const { return m_timeStamp; }
    const QJsonObject& reportedChange() const { return m_reportedChange; }

    // Applies one business event: "onlineType" sets deviceOnline, "bindType" sets userUnbind
    // unless its body names a "uid". Anything else, or a body that is not an object, changes
    // nothing.
    void updateDeviceDataWithDict(const QJsonObject& event);
    // Copies a shadow document into the store; "state" replaces the state slot.
    void updateShadowDataWithDict(const QJsonObject& document);
    // Back to the initial device state (observers see true) with an empty state slot; the
    // document fields keep their values.
    void cleanData();

private:
    enum class Field { Whole, DeviceOnline, AppUserOnline, UserBind, UserUnbind };
    void writeField(Field field, const std::function<void(KRVDeviceState&)>& change);
    KTSignal<bool> observeField(Field field, bool KRVDeviceState::*member) const;

    QString m_clientToken;
    qint64 m_code = 0;
    QString m_message;
    QString m_timeStamp;
    qint64 m_version = 0;
    KTObservable<KRVShadowState> m_state;
    KTObservable<KRVDeviceState> m_deviceState;
    QJsonObject m_reportedChange;
    // Which field the write being delivered touched, so the field observers can tell theirs.
    std::shared_ptr<Field> m_lastWrite = std::make_shared<Field>(Field::Whole);
};

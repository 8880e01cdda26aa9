/*
 * Holds the one session record of the process and moves it between memory, the user defaults and
 * the secret store. userInfo() restores it on first use, cacheInfo() writes it back, and
 * clearInfoCompletion() empties both memory and storage. The property setters change memory only,
 * so a new value outlives the run once cacheInfo() has saved it; a renewed token can also be
 * stored by setTokenByResponseHeader(). Two signal factories turn the oven records into streams
 * that stay attached when a record is replaced.
 */
#include "session/KOUserInfo.h"

#include "session/KOObjectMapper.h"
#include "session/KRVConstant.h"

#include <KTJson.h>
#include <KTLog.h>
#include <KTSecretStore.h>
#include <KTUserDefaults.h>

#include <QPointer>

// These names address sessions already on the phone. With a changed name the old data is no longer
// found, and the user starts signed out.
const QString KOUserInfo::TokenService = QStringLiteral("KOUserInfo");
const QString KOUserInfo::TokenAccount = QStringLiteral("token");
const QString KOUserInfo::DefaultsKey = QStringLiteral("KOUserInfo");

namespace {

const QString kDeviceModelKey = QStringLiteral("deviceModel");
// Serves twice: as the key of the token in an old stored entry, and as the property toDictionary()
// leaves out.
const QString kTokenKey = QStringLiteral("token");

// Saving and filling share this map, so what one writes as "id" the other reads back into
// member_id.
const KOObjectMapper::KeyMap& keyMap() {
    static const KOObjectMapper::KeyMap map{{QStringLiteral("member_id"), QStringLiteral("id")}};
    return map;
}

QString storedToken() {
    bool found = false;
    const QByteArray secret = KTSecretStore::get(KOUserInfo::TokenService, KOUserInfo::TokenAccount, &found);
    return found ? QString::fromUtf8(secret) : QString();
}

// Fills a record from the stored entry and the stored token. An entry written before tokens
// moved to the secret store still carries "token": it is moved over and dropped from the file.
void restoreInto(KOUserInfo* info) {
    KTUserDefaults& defaults = KTUserDefaults::standard();
    const QVariant stored = defaults.object(KOUserInfo::DefaultsKey);
    QVariantMap entry;
    // A stored value of another type counts as an empty entry, and the record then starts without
    // identity.
    if (stored.metaType().id() == QMetaType::QVariantMap)
        entry = stored.toMap();
    QString legacyToken;
    if (entry.contains(kTokenKey)) {
        // take() pulls the token out before the entry is written back and before
        // fillFromDictionary() sees it.
        legacyToken = entry.take(kTokenKey).toString();
        defaults.setObject(KOUserInfo::DefaultsKey, entry);
        defaults.synchronize();
    }
    info->fillFromDictionary(entry);
    QString token = storedToken();
    // A token already in the secret store wins; the one from the old entry is used only when the
    // store gives none.
    if (token.isEmpty() && !legacyToken.isEmpty()) {
        token = legacyToken;
        KTSecretStore::set(KOUserInfo::TokenService, KOUserInfo::TokenAccount, token.toUtf8());
    }
    // Null is also what resetFields() sets, so a restore without a token does not emit
    // tokenChanged a second time.
    info->setToken(token.isEmpty() ? QString() : token);
}

} // namespace

KOUserInfo* KOUserInfo::userInfo() {
    // The function-local static runs the restore once. restoreInto() gets the record as an
    // argument because a call to userInfo() from inside it would re-enter this unfinished
    // initialization.
    static KOUserInfo* shared = []() {
        auto* info = new KOUserInfo;
        restoreInto(info);
        return info;
    }();
    return shared;
}

void KOUserInfo::restoreShared() {
    KOUserInfo* info = userInfo();
    // fillFromDictionary() leaves fields with absent keys alone, so old values must go first.
    // msgType and status are reset separately because resetFields() does not touch them.
    info->resetFields();
    info->m_msgType = 0;
    info->m_status = 0;
    restoreInto(info);
}

bool KOUserInfo::isLogin() {
    return !userInfo()->token().isEmpty();
}

// There is one stored entry and one stored token, so whatever record is passed in replaces the
// saved session.
void KOUserInfo::cacheInfo(KOUserInfo* info) {
    if (!info)
        return;
    KTUserDefaults& defaults = KTUserDefaults::standard();
    defaults.setObject(DefaultsKey, info->toDictionary());
    defaults.synchronize();
    // With an empty token this removes the stored one, so saving a signed-out record also ends the
    // stored session.
    info->persistToken();
}

QVariantMap KOUserInfo::toDictionary() const {
    // The token never goes into the plain defaults file.
    QVariantMap dictionary = KOObjectMapper::toDictionary(this, keyMap(), nullptr, {kTokenKey});
    // The bound oven is not a Q_PROPERTY, so it is nested by hand, under the key
    // fillFromDictionary() looks for.
    if (m_deviceModel)
        dictionary.insert(kDeviceModelKey, m_deviceModel->toDictionary());
    return dictionary;
}

void KOUserInfo::fillFromDictionary(const QVariantMap& dictionary) {
    KOObjectMapper::fill(this, dictionary, keyMap());
    const QVariant device = dictionary.value(kDeviceModelKey);
    if (device.metaType().id() == QMetaType::QVariantMap)
        setDeviceModel(KOOvenDeviceModel::fromDictionary(device.toMap()));
}

void KOUserInfo::persistToken() const {
    if (m_token.isEmpty())
        KTSecretStore::remove(TokenService, TokenAccount);
    else
        KTSecretStore::set(TokenService, TokenAccount, m_token.toUtf8());
}

void KOUserInfo::clearDeviceModel(const std::function<void()>& completion) {
    KOUserInfo* shared = userInfo();
    // Both setters emit before the save. After the first one workingDeviceModel() still returns
    // the current oven, so a status subscriber may get that oven's status once more before it gets
    // offline.
    shared->setDeviceModel(nullptr);
    shared->setCurrDeviceModel(nullptr);
    cacheInfo(shared);
    // Runs synchronously after the save, so it finds the ovens gone from memory and from the
    // stored entry.
    if (completion)
        completion();
}

namespace {
// The colon keeps pairs apart that would otherwise run together: purpose 1 with "23" gives "1:23",
// purpose 12 with "3" gives "12:3".
QString userInfoCodeRecordKey(int purpose, const QString& phone) {
    return QString::number(purpose) + QLatin1Char(':') + phone;
}
} // namespace

// nullopt means no code is on record, which a plain 0 could not express, as 0 is a possible clock
// reading.
std::optional<qint64> KOUserInfo::codeSentAt(int purpose, const QString& phone) const {
    const auto it = m_codeSentAt.constFind(userInfoCodeRecordKey(purpose, phone));
    if (it == m_codeSentAt.constEnd())
        return std::nullopt;
    return it.value();
}

void KOUserInfo::setCodeSentAt(int purpose, const QString& phone, qint64 monotonicMs) {
    m_codeSentAt.insert(userInfoCodeRecordKey(purpose, phone), monotonicMs);
}

void KOUserInfo::removeCodeSentAt(int purpose, const QString& phone) {
    m_codeSentAt.remove(userInfoCodeRecordKey(purpose, phone));
}

std::optional<qint64> KOUserInfo::codeAskedAt(int purpose, const QString& phone) const {
    const auto it = m_codeAskedAt.constFind(userInfoCodeRecordKey(purpose, phone));
    return it == m_codeAskedAt.constEnd() ? std::nullopt : std::optional<qint64>(it.value());
}

void KOUserInfo::setCodeAskedAt(int purpose, const QString& phone, qint64 monotonicMs) {
    m_codeAskedAt.insert(userInfoCodeRecordKey(purpose, phone), monotonicMs);
}

std::optional<qint64> KOUserInfo::codeUnansweredAt(int purpose, const QString& phone) const {
    const auto it = m_codeUnansweredAt.constFind(userInfoCodeRecordKey(purpose, phone));
    return it == m_codeUnansweredAt.constEnd() ? std::nullopt : std::optional<qint64>(it.value());
}

// nullopt deletes the record. A time overwrites the one kept before, so holding on to the earliest
// unanswered request is up to the caller.
void KOUserInfo::setCodeUnansweredAt(int purpose, const QString& phone, std::optional<qint64> monotonicMs) {
    if (monotonicMs)
        m_codeUnansweredAt.insert(userInfoCodeRecordKey(purpose, phone), *monotonicMs);
    else
        m_codeUnansweredAt.remove(userInfoCodeRecordKey(purpose, phone));
}

// Goes through the setters so that observers hear of the change. When tokenChanged fires the ovens
// are already gone, but the nickname, phone, photo and member are still set; code that needs the
// record fully cleared should run later.
void KOUserInfo::resetFields() {
    m_codeSentAt.clear();
    m_codeAskedAt.clear();
    m_codeUnansweredAt.clear();
    setDeviceModel(nullptr);
    setCurrDeviceModel(nullptr);
    m_successTime = QString();
    setToken(QString());
    setNick_name(QString());
    setPhone(QString());
    setPhoto(QString());
    setMember_id(QString());
}

// Meant for the shared record: the fields cleared are the receiver's, while the storage cleared is
// the session's. completion runs last, when both are empty.
void KOUserInfo::clearInfoCompletion(const std::function<void()>& completion) {
    resetFields();
    KTSecretStore::remove(TokenService, TokenAccount);
    KTUserDefaults& defaults = KTUserDefaults::standard();
    defaults.removeObject(DefaultsKey);
    defaults.removeObject(QStringLiteral("KOAppThemeImage"));
    // The cached oven list and broker configuration belong to the account that just left.
    defaults.removeObject(KRVConstant::USERDEFAUITS_DEVICE_DATA());
    defaults.removeObject(KRVConstant::USERDEFAUITS_MQCONFIG_DATA());
    defaults.removeObject(KRVConstant::USERDEFAUITS_CACHE_MEMBER());
    defaults.synchronize();
    if (completion)
        completion();
}

void KOUserInfo::setTokenByResponseHeader(const QString& token) {
    // Comes first because persistToken() writes m_token. The check against userInfo() below keeps
    // another record's token from overwriting the stored one.
    setToken(token);
    // A renewed token must survive a restart; an empty one only ends the session in memory. A
    // sign-in's token waits in memory until its account is filled in and saved: a session counts
    // once whole, so a start after a sign-in that never got its account opens signed out.
    if (!token.isEmpty() && this == userInfo() && !m_member_id.isEmpty())
        persistToken();
}

void KOUserInfo::setToken(const QString& token) {
    // QString's == treats null and empty text as equal, so isNull() is compared too; a step from
    // null to "" is then stored and announced.
    if (m_token == token && m_token.isNull() == token.isNull())
        return;
    m_token = token;
    emit tokenChanged();
}

// The member and the nickname go out with every oven command, where a value that is there but
// empty is sent as "" and one that is not there is left out: the two are kept apart.
void KOUserInfo::setMember_id(const QString& value) {
    if (m_member_id == value && m_member_id.isNull() == value.isNull())
        return;
    m_member_id = value;
    emit member_idChanged();
}

void KOUserInfo::setNick_name(const QString& value) {
    if (m_nick_name == value && m_nick_name.isNull() == value.isNull())
        return;
    m_nick_name = value;
    emit nick_nameChanged();
}

// Unlike the member and the nickname, null and empty text count as the same here, so a switch
// between them is dropped without a signal.
void KOUserInfo::setPhone(const QString& value) {
    if (m_phone == value)
        return;
    m_phone = value;
    emit phoneChanged();
}

void KOUserInfo::setPhoto(const QString& value) {
    if (m_photo == value)
        return;
    m_photo = value;
    emit photoChanged();
}

// Emits even when the same record is assigned again, so status subscribers re-attach and get the
// value once more.
void KOUserInfo::setDeviceModel(const KOOvenDeviceModelPtr& model) {
    m_deviceModel = model;
    emit deviceModelChanged();
}

void KOUserInfo::setCurrDeviceModel(const KOOvenDeviceModelPtr& model) {
    m_currDeviceModel = model;
    emit currDeviceModelChanged();
}

KOOvenDeviceModelPtr KOUserInfo::workingDeviceModel() const {
    return m_currDeviceModel ? m_currDeviceModel : m_deviceModel;
}

qint64 KOUserInfo::workingDeviceStatus() const {
    const KOOvenDeviceModelPtr device = workingDeviceModel();
    // Stands in for both gaps: no record at all, and a status KTJson cannot give as an integer.
    const qint64 offline = DeviceStatusOffline;
    return device ? KTJson::integer(device->device_status()).value_or(offline) : offline;
}

bool KOUserInfo::workingDeviceIsOffLink() const {
    return isOffLinkStatus(workingDeviceStatus());
}

bool KOUserInfo::isOffLinkStatus(qint64 deviceStatus) {
    return deviceStatus == DeviceStatusOffline || deviceStatus == DeviceStatusOfflineAlt;
}

KTSignal<QString> KOUserInfo::currDeviceDidSignal() const {
    // The signal may be subscribed to after the record is gone; the subscriber then gets no value
    // and an empty disposable.
    QPointer<const KOUserInfo> self(this);
    return KTSignal<QString>([self](KTSignal<QString>::Sink sink) -> KTDisposable {
        if (!self)
            return KTDisposable();
        auto* info = const_cast<KOUserInfo*>(self.data());
        // One connection to the current record's id, moved along when the record changes.
        auto didConnection = std::make_shared<QMetaObject::Connection>();
        auto current = [info]() {
            return info->m_currDeviceModel ? info->m_currDeviceModel->did() : QString();
        };
        // Drops the old record before attaching to the new one, so a replaced oven can no longer
        // report its id. On the first call there is nothing to drop, and disconnecting an empty
        // Connection does nothing.
        auto follow = [info, didConnection, sink, current]() {
            QObject::disconnect(*didConnection);
            if (info->m_currDeviceModel)
                *didConnection =
                    QObject::connect(info->m_currDeviceModel.get(), &KOOvenDeviceModel::didChanged, info,
                                     [sink, current]() { sink(current()); });
        };
        follow();
        auto modelConnection = std::make_shared<QMetaObject::Connection>(
            QObject::connect(info, &KOUserInfo::currDeviceModelChanged, info, [follow, sink, current]() {
                // Re-attaches before reporting. Starting with no oven, a subscriber gets "", then
                // "A1" when an oven with that id is assigned, then "B2" when that oven's id
                // changes.
                follow();
                sink(current());
            }));
        // The first value goes out once both connections stand, so a change made by the subscriber
        // while handling it is not missed.
        sink(current());
        // didConnection is shared with follow, so this cuts the connection in force at that
        // moment, not the first one made.
        return KTDisposable([didConnection, modelConnection]() {
            QObject::disconnect(*didConnection);
            QObject::disconnect(*modelConnection);
        });
    });
}

KTSignal<qint64> KOUserInfo::workingDeviceStatusSignal() const {
    QPointer<const KOUserInfo> self(this);
    return KTSignal<qint64>([self](KTSignal<qint64>::Sink sink) -> KTDisposable {
        if (!self)
            return KTDisposable();
        auto* info = const_cast<KOUserInfo*>(self.data());
        // One connection to the working record's status, moved along when the record changes.
        auto statusConnection = std::make_shared<QMetaObject::Connection>();
        auto current = [info]() -> qint64 { return info->workingDeviceStatus(); };
        // Attaches to whichever record workingDeviceModel() picks now; with neither oven it stays
        // detached, and the value reads offline.
        auto follow = [info, statusConnection, sink, current]() {
            QObject::disconnect(*statusConnection);
            if (const auto device = info->workingDeviceModel())
                *statusConnection = QObject::connect(device.get(), &KOOvenDeviceModel::device_statusChanged,
                                                     info, [sink, current]() { sink(current()); });
        };
        follow();
        auto recordChanged = [follow, sink, current]() {
            follow();
            sink(current());
        };
        // Either assignment can change which record is the working one. With a bound oven at
        // status 1, assigning a current oven at 2 reports 2, and clearing that one reports 1
        // again.
        auto currentConnection = std::make_shared<QMetaObject::Connection>(
            QObject::connect(info, &KOUserInfo::currDeviceModelChanged, info, recordChanged));
        auto storedConnection = std::make_shared<QMetaObject::Connection>(
            QObject::connect(info, &KOUserInfo::deviceModelChanged, info, recordChanged));
        sink(current());
        return KTDisposable([statusConnection, currentConnection, storedConnection]() {
            QObject::disconnect(*statusConnection);
            QObject::disconnect(*currentConnection);
            QObject::disconnect(*storedConnection);
        });
    });
}

#pragma once

#include "session/KOOvenDeviceModel.h"

#include <KTObservable.h>

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// The session store: the signed-in user's token and identity, the bound oven and the oven the
// app works with in this run. One shared record for the process, restored from the user
// defaults ("KOUserInfo") on first use; a session exists exactly when the token is non-empty.
//
// The stored entry holds everything but the token and the current oven: the token is a secret
// and lives in the secret store, written the moment it changes, so a renewed token survives a
// restart. Main-thread use.
class KOUserInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(QString member_id READ member_id WRITE setMember_id NOTIFY member_idChanged)
    Q_PROPERTY(QString successTime READ successTime WRITE setSuccessTime)
    Q_PROPERTY(qint64 msgType READ msgType WRITE setMsgType)
    Q_PROPERTY(QString nick_name READ nick_name WRITE setNick_name NOTIFY nick_nameChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString photo READ photo WRITE setPhoto NOTIFY photoChanged)
    Q_PROPERTY(int status READ status WRITE setStatus)

public:
    // Where the token is kept in the secret store.
    static const QString TokenService; // "KOUserInfo"
    static const QString TokenAccount; // "token"
    // The user-defaults key of the stored entry (the class's own name).
    static const QString DefaultsKey; // "KOUserInfo"

    KOUserInfo() = default;

    // The shared record, created once: filled from the stored entry when there is one.
    static KOUserInfo* userInfo();
    static bool isLogin();
    // Saves the record: its dictionary without the current oven (and without the token, which
    // goes to the secret store) under "KOUserInfo".
    static void cacheInfo(KOUserInfo* info);

    // Clears the bound and current oven of the shared record (whatever the receiver) and saves it.
    void clearDeviceModel(const std::function<void()>& completion = {});
    // Whether this phone's own unbind of the oven is on its way: the page that runs it clears the
    // oven and rebuilds the root screen when it is done, and the oven's word that it is unbound
    // (which may come first) is then not for the link to act on.
    bool isUnbindingDevice() const { return m_unbindingDevice; }
    void setUnbindingDevice(bool unbinding) { m_unbindingDevice = unbinding; }
    // Local logout: token, identity and ovens cleared; the stored entry, the stored token, the
    // theme choice and the account's cached device list and broker configuration removed.
    // msgType and status keep their values.
    void clearInfoCompletion(const std::function<void()>& completion = {});
    // A renewed token from a response header. A non-empty token of a whole session (one with its
    // member) is stored at once; a sign-in's token is stored with the account it opens.
    void setTokenByResponseHeader(const QString& token);

    // The record as stored: every set field, "id" for member_id, "deviceModel" nested.
    QVariantMap toDictionary() const;
    // Fills the identity fields (and the bound oven when the dictionary has one) by the same
    // key mapping; keys that are absent leave their fields alone.
    void fillFromDictionary(const QVariantMap& dictionary);

    // Reads the shared record back from storage in place (what a restart does): tests and the
    // environment switch use it; observers of the shared record stay connected.
    static void restoreShared();

    QString token() const { return m_token; }
    void setToken(const QString& token);
    QString member_id() const { return m_member_id; }
    void setMember_id(const QString& value);
    QString successTime() const { return m_successTime; }
    void setSuccessTime(const QString& value) { m_successTime = value; }
    qint64 msgType() const { return m_msgType; }
    void setMsgType(qint64 value) { m_msgType = value; }
    QString nick_name() const { return m_nick_name; }
    void setNick_name(const QString& value);
    QString phone() const { return m_phone; }
    void setPhone(const QString& value);
    QString photo() const { return m_photo; }
    void setPhoto(const QString& value);
    int status() const { return m_status; }
    void setStatus(int value) { m_status = value; }

    // When the last verification code for this purpose went to this number, on the scheduler's
    // monotonic clock (a wall clock set back or forward moves nothing). In memory only; cleared
    // with the identity fields.
    std::optional<qint64> codeSentAt(int purpose, const QString& phone) const;
    void setCodeSentAt(int purpose, const QString& phone, qint64 monotonicMs);
    void removeCodeSentAt(int purpose, const QString& phone);
    // When a code request for this purpose and number left, and when the earliest one that got no
    // answer left (it may have reached the cloud and sent a code); same clock, same lifetime.
    std::optional<qint64> codeAskedAt(int purpose, const QString& phone) const;
    void setCodeAskedAt(int purpose, const QString& phone, qint64 monotonicMs);
    std::optional<qint64> codeUnansweredAt(int purpose, const QString& phone) const;
    void setCodeUnansweredAt(int purpose, const QString& phone, std::optional<qint64> monotonicMs);

    KOOvenDeviceModelPtr deviceModel() const { return m_deviceModel; }
    void setDeviceModel(const KOOvenDeviceModelPtr& model);
    KOOvenDeviceModelPtr currDeviceModel() const { return m_currDeviceModel; }
    void setCurrDeviceModel(const KOOvenDeviceModelPtr& model);

    // The record of the oven this run works with: the current oven, or, until the device list has
    // given one (a cold start), the bound oven kept from the last run, so an oven stored as online
    // does not read as disconnected while the list is on its way. Null when there is neither.
    KOOvenDeviceModelPtr workingDeviceModel() const;
    // That record's "device_status"; no record or no status reads 0 (offline).
    qint64 workingDeviceStatus() const;
    // Whether the record says the oven is off the link. The oven tab's card and every start page
    // ask this one question, so a start never goes ahead while the tab shows the oven offline.
    bool workingDeviceIsOffLink() const;
    // The rule itself: 0 and 2 are offline, any other value is not.
    static bool isOffLinkStatus(qint64 deviceStatus);

    // The current oven's device id: the value now on subscription, then the id after every
    // assignment of the current oven and every change of its id (equal values too; use
    // skip/distinct to see changes only). Empty text when there is no current oven.
    KTSignal<QString> currDeviceDidSignal() const;
    // workingDeviceStatus(): the value now on subscription, then after every replacement of a
    // record and every change of its status (equal values too; use distinct to see changes only).
    // The oven's own word on its link lands here, not in the reported shadow, so whatever shows
    // the oven as reachable or not follows this too.
    KTSignal<qint64> workingDeviceStatusSignal() const;

signals:
    void tokenChanged();
    void member_idChanged();
    void nick_nameChanged();
    void phoneChanged();
    void photoChanged();
    void deviceModelChanged();
    // Every assignment of currDeviceModel, the same record included.
    void currDeviceModelChanged();

private:
    void persistToken() const;
    void resetFields();

    QString m_token;
    QString m_member_id;
    QString m_successTime;
    qint64 m_msgType = 0;
    QString m_nick_name;
    QString m_phone;
    QString m_photo;
    int m_status = 0;
    QHash<QString, qint64> m_codeSentAt;
    QHash<QString, qint64> m_codeAskedAt;
    QHash<QString, qint64> m_codeUnansweredAt;
    KOOvenDeviceModelPtr m_deviceModel;
    bool m_unbindingDevice = false;
    KOOvenDeviceModelPtr m_currDeviceModel;
};

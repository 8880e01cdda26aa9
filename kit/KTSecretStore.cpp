/*
 * Keeps secrets by service and account, either in the system keyring through QKeychain or in one
 * JSON file. Each operation first asks resolve() for the backend: one set by setBackend() wins,
 * then the answer cached in this process, then the one remembered in the user defaults, and last a
 * probe of the keyring, whose result is remembered. Keyring jobs are asynchronous and are made to
 * look synchronous by runJob(); the file is read and rewritten whole for each change.
 */
#include "KTSecretStore.h"

#include "KTLog.h"
#include "KTPaths.h"
#include "KTUserDefaults.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

KTSecretStore::Backend s_requested = KTSecretStore::BackendAuto;
KTSecretStore::Backend s_resolved = KTSecretStore::BackendAuto;

QString itemKey(const QString& service, const QString& account) {
    return service + QLatin1Char('/') + account;
}

// A file that is missing or does not parse gives an empty object, so its items count as not found.
QJsonObject readFile() {
    QFile f(KTSecretStore::filePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

bool writeFile(const QJsonObject& items) {
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failed
    // write leaves the earlier secrets in place.
    QSaveFile f(KTSecretStore::filePath());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    KTPaths::makePrivate(f);
    f.write(QJsonDocument(items).toJson(QJsonDocument::Compact));
    if (!f.commit())
        return false;
    KTPaths::makePrivateFile(KTSecretStore::filePath());
    return true;
}

// Runs a keychain job to completion; false when the keyring did not answer in time.
bool runJob(QKeychain::Job* job) {
    // The nested loop goes on handling the thread's other events while the caller waits, for at
    // most 2000 ms.
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&]() {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    job->start();
    // A job that finishes inside start() has already called quit(), which has no effect on a loop
    // not yet running; exec() would then wait for the full timeout.
    if (!finished)
        loop.exec();
    return finished;
}

bool keyringUsable() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    auto* job = new QKeychain::ReadPasswordJob(QStringLiteral("KorvelOvenApp.probe"));
    // Jobs normally delete themselves once finished. That is switched off here and in the
    // operations below, because error() and the data are read afterwards; the caller deletes the
    // job.
    job->setAutoDelete(false);
    job->setKey(QStringLiteral("probe"));
    const bool answered = runJob(job);
    // A missing entry is as good as a found one: either shows that the keyring answered.
    const bool ok =
        answered && (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound);
    delete job;
    return ok;
}

// The store chosen in an earlier run is kept: the secrets stay where they were put, and a start
// asks the session bus nothing before its first screen (a round trip, seconds when nothing answers).
KTSecretStore::Backend rememberedBackend() {
    const QString name = KTUserDefaults::standard().string(KTSecretStore::BackendDefaultsKey);
    if (name == QLatin1String("keyring"))
        return KTSecretStore::BackendKeyring;
    if (name == QLatin1String("file"))
        return KTSecretStore::BackendFile;
    return KTSecretStore::BackendAuto;
}

KTSecretStore::Backend resolve() {
    // A backend asked for by name is used without a probe and is not written to the defaults.
    if (s_requested != KTSecretStore::BackendAuto)
        return s_requested;
    if (s_resolved == KTSecretStore::BackendAuto) {
        s_resolved = rememberedBackend();
        if (s_resolved == KTSecretStore::BackendAuto) {
            s_resolved = keyringUsable() ? KTSecretStore::BackendKeyring : KTSecretStore::BackendFile;
            KTUserDefaults& defaults = KTUserDefaults::standard();
            defaults.setObject(KTSecretStore::BackendDefaultsKey, s_resolved == KTSecretStore::BackendKeyring
                                                                      ? QStringLiteral("keyring")
                                                                      : QStringLiteral("file"));
            defaults.synchronize();
            KTLog::info(QStringLiteral("secrets"),
                        s_resolved == KTSecretStore::BackendKeyring
                            ? QStringLiteral("using the system keyring")
                            : QStringLiteral("no keyring answered; using the private file"));
        }
    }
    return s_resolved;
}

} // namespace

const QString KTSecretStore::BackendDefaultsKey = QStringLiteral("KTSecretStoreBackend");

void KTSecretStore::setBackend(Backend backend) {
    s_requested = backend;
    // Clears the cached answer, so a return to BackendAuto looks at the defaults again.
    s_resolved = BackendAuto;
}

KTSecretStore::Backend KTSecretStore::activeBackend() {
    return resolve();
}

QString KTSecretStore::filePath() {
    return KTPaths::appData() + QStringLiteral("/secrets.json");
}

bool KTSecretStore::set(const QString& service, const QString& account, const QByteArray& secret) {
    if (resolve() == BackendKeyring) {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setAutoDelete(false);
        job->setKey(account);
        job->setBinaryData(secret);
        // A timeout or an error gives false; the secret is not put in the file instead.
        const bool ok = runJob(job) && job->error() == QKeychain::NoError;
        delete job;
        return ok;
    }
    QJsonObject items = readFile();
    // A JSON string cannot hold arbitrary bytes, so they are stored as base64: the bytes of "abc"
    // become "YWJj".
    items.insert(itemKey(service, account), QString::fromLatin1(secret.toBase64()));
    return writeFile(items);
}

QByteArray KTSecretStore::get(const QString& service, const QString& account, bool* found) {
    // Cleared first, so it stays false on each failing path. It is what tells an empty secret from
    // a missing one, as both return an empty array.
    if (found)
        *found = false;
    if (resolve() == BackendKeyring) {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setAutoDelete(false);
        job->setKey(account);
        QByteArray out;
        if (runJob(job) && job->error() == QKeychain::NoError) {
            out = job->binaryData();
            if (found)
                *found = true;
        }
        delete job;
        return out;
    }
    const QJsonObject items = readFile();
    const auto it = items.constFind(itemKey(service, account));
    if (it == items.constEnd())
        return {};
    if (found)
        *found = true;
    return QByteArray::fromBase64(it->toString().toLatin1());
}

bool KTSecretStore::remove(const QString& service, const QString& account) {
    if (resolve() == BackendKeyring) {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setAutoDelete(false);
        job->setKey(account);
        // Removing an entry that does not exist counts as success, as it does with the file below.
        const bool ok =
            runJob(job) && (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound);
        delete job;
        return ok;
    }
    QJsonObject items = readFile();
    items.remove(itemKey(service, account));
    return writeFile(items);
}

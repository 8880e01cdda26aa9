/*
 * Works out which REST server the app talks to and hands it, with its certificate, to the HTTP
 * module. The environment lists are read from their files again at each call; what lasts is the
 * choice in the user defaults. The getters go from currentServer() to the first entry listed for
 * that address and read a text from it. saveEnvironment() must store the choice before it calls
 * applyToNetworkModule(), which reads it back through those getters.
 */
#include "session/KOServerEnvironment.h"

#include "session/KOUserInfo.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkModule.h>
#include <KTLocalization.h>
#include <KTPaths.h>
#include <KTPropertyList.h>
#include <KTSecretStore.h>
#include <KTUserDefaults.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUrl>

const QString KOServerEnvironment::CurrentEnvKey = QStringLiteral("KOCurrEnv");
const QString KOServerEnvironment::TypeKey = QStringLiteral("KOType");

namespace {

// A single dictionary counts as a list of one, so {"value": "a"} and [{"value": "a"}] give the
// same result. Items that are not dictionaries are dropped; any other value, such as the invalid
// variant of unparsable JSON, gives an empty list.
QVariantList entriesOf(const QVariant& list) {
    if (list.metaType().id() == QMetaType::QVariantMap)
        return {list};
    if (list.metaType().id() != QMetaType::QVariantList)
        return {};
    QVariantList entries;
    for (const QVariant& entry : list.toList()) {
        if (entry.metaType().id() == QMetaType::QVariantMap)
            entries.append(entry);
    }
    return entries;
}

// The file name alone picks the parser: ".json" in any letter case, else a property list. An empty
// path, an unreadable file and a failed parse all give an empty list, so callers append unchecked.
QVariantList readList(const QString& path) {
    if (path.isEmpty())
        return {};
    if (path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return entriesOf(QJsonDocument::fromJson(file.readAll()).toVariant());
    }
    bool ok = false;
    const QVariant list = KTPropertyList::fromFile(path, &ok);
    return ok ? entriesOf(list) : QVariantList();
}

QString certificateOf(const QVariantMap& entry) {
    const QString certificate = entry.value(QStringLiteral("certificate")).toString();
    return certificate.isEmpty() ? entry.value(QStringLiteral("serverCertificate")).toString() : certificate;
}

// The first match wins, so a bundled entry hides a deployment entry with the same address. The
// match is exact text: an address ending in "/app" does not find an entry ending in "/app/".
QVariantMap entryFor(const QString& value) {
    for (const QVariant& entry : KOServerEnvironment::environments()) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("value")).toString() == value)
            return map;
    }
    return {};
}

} // namespace

QString KOServerEnvironment::productionServer() {
    return QStringLiteral("https://iot.korvel.com/app");
}

QString KOServerEnvironment::localEnvironmentsFile() {
    return KTPaths::appData() + QStringLiteral("/KOEnv.plist");
}

QString KOServerEnvironment::deploymentEnvironmentsFile() {
    QString path = qEnvironmentVariable("KORVEL_ENV_FILE");
    if (path.isEmpty())
        path = qEnvironmentVariable("KORVEL_TESTBED_ENV");
    return path;
}

QVariantList KOServerEnvironment::environments() {
    QVariantList list = readList(QStringLiteral(":/plists/KOEnv.plist"));
    list.append(readList(localEnvironmentsFile()));
    list.append(readList(deploymentEnvironmentsFile()));
    return list;
}

QString KOServerEnvironment::defaultServer() {
    const QVariantList deployment = readList(deploymentEnvironmentsFile());
    // Only the first entry counts: if it has no "value", later ones are not tried and the
    // production address is used.
    const QString value = deployment.isEmpty()
                              ? QString()
                              : deployment.first().toMap().value(QStringLiteral("value")).toString();
    return value.isEmpty() ? productionServer() : value;
}

QString KOServerEnvironment::currentServer() {
    const QString stored = KTUserDefaults::standard().string(CurrentEnvKey);
    return stored.isEmpty() ? defaultServer() : stored;
}

QString KOServerEnvironment::documentAddress(const QString& key, const QString& fileName) {
    // Lets an address through unchanged if it parses, names a host and is https; QUrl lowercases
    // the scheme, so "HTTPS" passes too.
    auto secure = [](const QString& address) {
        const QUrl url(address);
        return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() ? address
                                                                                                : QString();
    };
    const QString own = currentEnvironment().value(key).toString().trimmed();
    // The entry's own address gets no language query. If it is not https the result is empty; the
    // server's address is not tried instead.
    if (!own.isEmpty())
        return secure(own);
    QString server = currentServer();
    // Leaves exactly one slash at the join: a server ending in "/app//" with the file "a.html"
    // gives "/app/static/docs/a.html".
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    if (server.isEmpty() || fileName.isEmpty())
        return QString();
    // The page in the app's language, as the service's answers are (the "lang" of each request).
    QString address =
        server + QStringLiteral("/static/docs/") + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
    const QString language = KTLocalization::currentLanguage();
    if (!language.isEmpty())
        address += QStringLiteral("?lang=") + QString::fromLatin1(QUrl::toPercentEncoding(language));
    return secure(address);
}

QVariantMap KOServerEnvironment::currentEnvironment() {
    return entryFor(currentServer());
}

// Without a certificate in the entry this is the server's host. An absolute path loses its folder
// and last suffix, so "/etc/tls/my.oven.pem" gives "my.oven"; anything else is taken as a base
// name already.
QString KOServerEnvironment::certificateName() {
    const QString certificate = certificateOf(currentEnvironment());
    if (certificate.isEmpty())
        return QUrl(currentServer()).host();
    if (QDir::isAbsolutePath(certificate))
        return QFileInfo(certificate).completeBaseName();
    return certificate;
}

QString KOServerEnvironment::certificatePath() {
    const QString certificate = certificateOf(currentEnvironment());
    return QDir::isAbsolutePath(certificate) ? certificate : QString();
}

// The production key also serves an address that no list holds, since currentEnvironment() is then
// an empty map.
QString KOServerEnvironment::rsaPublicKey() {
    QString key = currentEnvironment().value(QStringLiteral("rsaPublicKey")).toString();
    if (key.isEmpty())
        key = entryFor(productionServer()).value(QStringLiteral("rsaPublicKey")).toString();
    return key;
}

QString KOServerEnvironment::serviceHotline() {
    QString number = currentEnvironment().value(QStringLiteral("serviceHotline")).toString().trimmed();
    if (number.isEmpty())
        number = entryFor(productionServer()).value(QStringLiteral("serviceHotline")).toString().trimmed();
    return number;
}

void KOServerEnvironment::applyToNetworkModule() {
    KPNetworkConfigure* configure = KPNetworkConfigure::shareInstance();
    configure->setGeneralServer(currentServer());
    const QString path = certificatePath();
    if (!path.isEmpty()) {
        // The HTTP module looks for "<name>.cer" in its certificate folders: the deployment's
        // file is installed under that name in a folder of the app's own, searched first.
        const QString folder = KTPaths::appData() + QStringLiteral("/certificates");
        KTPaths::makePrivatePath(folder);
        const QString installed = QDir(folder).filePath(certificateName() + QStringLiteral(".cer"));
        // QFile::copy() does not overwrite, so a file from an earlier run would make the copy
        // below fail.
        QFile::remove(installed);
        if (QFile::copy(path, installed) && KTPaths::makePrivateFile(installed)) {
            QStringList paths = KPNetworkModule::certificateSearchPaths();
            // Removed before it is put in front, so repeated calls leave the folder listed once.
            paths.removeAll(folder);
            KPNetworkModule::setCertificateSearchPaths(QStringList{folder} + paths);
        }
    }
    // Last, once the certificate file is in place: naming it reloads the trust of every HTTPS
    // client of the app, so a switch to a server with another certificate needs no restart
    // (two environments may well name their files alike).
    configure->setSecurityCerName(certificateName());
}

bool KOServerEnvironment::saveEnvironment(const QString& value, const QString& type,
                                          const std::function<void()>& updateRoot) {
    // With nothing stored this compares with the default address, so choosing the default then
    // returns false and stores nothing.
    if (currentServer() == value)
        return false;
    KTUserDefaults& defaults = KTUserDefaults::standard();
    // Which secret store this machine uses is no part of the environment: forgotten, the next
    // start would ask the keyring again, and a different answer would make the device id anew.
    const QVariant secretStore = defaults.object(KTSecretStore::BackendDefaultsKey);
    defaults.clear();
    if (secretStore.isValid())
        defaults.setObject(KTSecretStore::BackendDefaultsKey, secretStore);
    defaults.synchronize();
    // The language choice went with the defaults; texts fall back to the information file's.
    KTLocalization::reload();
    // The lambda holds the arguments and locals by reference, so it must run before this method
    // returns.
    KOUserInfo::userInfo()->clearInfoCompletion([&]() {
        KPNetworkConfigure::shareInstance()->setGeneralServer(value);
        defaults.setObject(CurrentEnvKey, value);
        // Tests null, not empty: an empty but non-null type word is stored.
        if (type.isNull())
            defaults.removeObject(TypeKey);
        else
            defaults.setObject(TypeKey, type);
        defaults.synchronize();
        applyToNetworkModule();
        if (updateRoot)
            updateRoot();
    });
    return true;
}

/*
 * Works out which server the app talks to and hands its address, certificate name and certificate
 * folders to the network module. The choice lives in the user defaults as an address; its other
 * details are looked up by that address in two property lists, the bundled one and one in the
 * app's data folder. The lookups read both afresh on each call and cache nothing.
 * saveEnvironment() switches servers by wiping the defaults, storing the new address and then
 * calling applyToNetworkModule().
 */
#include "shell/KOServerEnvironment.h"

#include "shell/KOUserInfo.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkModule.h>
#include <KTLocalization.h>
#include <KTPaths.h>
#include <KTPropertyList.h>
#include <KTUserDefaults.h>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

const QString KOServerEnvironment::CurrentEnvKey = QStringLiteral("KOCurrEnv");
const QString KOServerEnvironment::TypeKey = QStringLiteral("KOType");

namespace {

// Yields an empty list when the file can't be read or its top level isn't a list; entries that
// aren't maps are dropped, so entryFor() can treat each one as a map.
QVariantList readList(const QString& path) {
    bool ok = false;
    const QVariant list = KTPropertyList::fromFile(path, &ok);
    if (!ok || list.metaType().id() != QMetaType::QVariantList)
        return {};
    QVariantList entries;
    for (const QVariant& entry : list.toList()) {
        if (entry.metaType().id() == QMetaType::QVariantMap)
            entries.append(entry);
    }
    return entries;
}

QVariantMap entryFor(const QString& value) {
    // Bundled entries come first in the list, so they win over a local entry with the same value.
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

QVariantList KOServerEnvironment::environments() {
    QVariantList list = readList(QStringLiteral(":/plists/KOEnv.plist"));
    list.append(readList(localEnvironmentsFile()));
    return list;
}

QString KOServerEnvironment::currentServer() {
    const QString stored = KTUserDefaults::standard().string(CurrentEnvKey);
    return stored.isEmpty() ? productionServer() : stored;
}

QVariantMap KOServerEnvironment::currentEnvironment() {
    return entryFor(currentServer());
}

QString KOServerEnvironment::certificateName() {
    const QString certificate = currentEnvironment().value(QStringLiteral("certificate")).toString();
    if (certificate.isEmpty())
        return QUrl(currentServer()).host();
    // An absolute path is split in two: /data/certs/test.v2.cer gives the name test.v2 here and
    // the folder /data/certs in certificateFolders().
    if (QDir::isAbsolutePath(certificate))
        return QFileInfo(certificate).completeBaseName();
    return certificate;
}

QStringList KOServerEnvironment::certificateFolders() {
    const QString certificate = currentEnvironment().value(QStringLiteral("certificate")).toString();
    if (!certificate.isEmpty() && QDir::isAbsolutePath(certificate))
        return {QFileInfo(certificate).absolutePath()};
    return {};
}

QString KOServerEnvironment::rsaPublicKey() {
    QString key = currentEnvironment().value(QStringLiteral("rsaPublicKey")).toString();
    if (key.isEmpty())
        key = entryFor(productionServer()).value(QStringLiteral("rsaPublicKey")).toString();
    return key;
}

void KOServerEnvironment::applyToNetworkModule() {
    KPNetworkConfigure* configure = KPNetworkConfigure::shareInstance();
    configure->setGeneralServer(currentServer());
    configure->setSecurityCerName(certificateName());
    const QStringList folders = certificateFolders();
    if (!folders.isEmpty()) {
        QStringList paths = KPNetworkModule::certificateSearchPaths();
        // Removing the folder before putting it in front keeps it from being listed twice when
        // this runs again.
        for (const QString& folder : folders)
            paths.removeAll(folder);
        KPNetworkModule::setCertificateSearchPaths(folders + paths);
    }
}

bool KOServerEnvironment::saveEnvironment(const QString& value, const QString& type,
                                          const std::function<void()>& updateRoot) {
    // With nothing stored, currentServer() is the production server, so choosing that one returns
    // false and wipes nothing.
    if (currentServer() == value)
        return false;
    KTUserDefaults& defaults = KTUserDefaults::standard();
    defaults.clear();
    defaults.synchronize();
    // The language choice went with the defaults; texts fall back to the information file's.
    KTLocalization::reload();
    KOUserInfo::userInfo()->clearInfoCompletion([&]() {
        KPNetworkConfigure::shareInstance()->setGeneralServer(value);
        defaults.setObject(CurrentEnvKey, value);
        if (type.isNull())
            defaults.removeObject(TypeKey);
        else
            defaults.setObject(TypeKey, type);
        defaults.synchronize();
        // currentServer() reads the stored address, so this must follow setObject() above.
        applyToNetworkModule();
        if (updateRoot)
            updateRoot();
    });
    return true;
}

#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

// The REST server environments the app can talk to, and the one in use.
//
// The list is the bundled "KOEnv.plist", then the entries of a local "KOEnv.plist" in the app's
// data folder, then the deployment's entries: a JSON file (one entry object or an array of
// them) named by the process environment variable KORVEL_ENV_FILE (KORVEL_TESTBED_ENV, as the
// local testbed's scripts call it, is read the same way). Each entry is a dictionary of texts:
//   "name"          shown on the environment page
//   "value"         the REST base address, compared as text with the stored choice
//   "type"          the environment's type word, stored beside the address
//   "certificate"   optional: the server certificate, as the base name of a ".cer" file among
//                   the app's resources, or as the absolute path of a certificate file (DER or
//                   PEM); "serverCertificate" is read the same way
//   "rsaPublicKey"  optional: Base64 of the DER SubjectPublicKeyInfo the login text is
//                   encrypted with; entries without one use the production key
//   "serviceHotline" optional: the after-sales number the fault page offers to call, digits
//                   grouped by spaces; entries without one use the production entry's. The
//                   bundled production number is a placeholder until the maker's line is known.
// The choice is stored under "KOCurrEnv" (address) and "KOType" (type word). Without a stored
// choice the deployment's first entry is used, and without a deployment the production address.
class KOServerEnvironment {
public:
    static const QString CurrentEnvKey; // "KOCurrEnv"
    static const QString TypeKey;       // "KOType"

    // The production REST base address (an https address whose path is "/app").
    static QString productionServer();
    // Bundled entries, then local ones, then the deployment's. A missing or unreadable file adds
    // nothing.
    static QVariantList environments();
    static QString localEnvironmentsFile();
    // The deployment's environment file; empty when none is named.
    static QString deploymentEnvironmentsFile();
    // The address used while nothing is stored: the deployment's first entry, else production.
    static QString defaultServer();

    // The stored choice, or the default address.
    static QString currentServer();
    // The first entry whose "value" is the address in use; empty when none is listed.
    static QVariantMap currentEnvironment();
    // The certificate's base name (without ".cer") for the HTTP module's settings.
    static QString certificateName();
    // The certificate file an entry names by path; empty for a bundled certificate.
    static QString certificatePath();
    static QString rsaPublicKey();
    static QString serviceHotline();

    // Where one of the app's documents is read: the address the environment entry gives under
    // key (e.g. "userAgreement"), else the server's "<address>/static/docs/<fileName>?lang=<the
    // app's language>". Only https addresses are given out; anything else yields the empty text.
    static QString documentAddress(const QString& key, const QString& fileName);

    // Saves a choice made on the environment page. When it is the address in use nothing
    // happens and false is returned. Otherwise every stored default goes (session, language,
    // theme, caches, the previous environment), the session is logged out locally, the HTTP
    // module switches to the new server, the choice is stored and updateRoot runs (before this
    // returns); true is returned. A null type stores no "KOType".
    static bool saveEnvironment(const QString& value, const QString& type,
                                const std::function<void()>& updateRoot = {});

    // Points the HTTP module at the environment in use: server and certificate (a certificate
    // named by path is installed among the app's own certificates first). The certificate becomes
    // the trust of every HTTPS client of the app at once, so a switch needs no restart.
    static void applyToNetworkModule();
};

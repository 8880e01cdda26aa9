#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "KTPaths.h"
#include "KTPropertyList.h"
#include "KTSecretStore.h"
#include "KTUserDefaults.h"
#include "TestSupport.h"

TEST(UserDefaultsTest, EveryValueKindSurvivesARestartWithItsType) {
    const QVariantMap dict{{"a", 1}, {"b", QVariantList{true, "x"}}};
    const QByteArray json = QJsonDocument::fromJson(R"({"member_id":"42","n":1})").toJson();
    {
        KTUserDefaults& d = KTUserDefaults::standard();
        d.clear();
        d.setObject("s", QStringLiteral("中文"));
        d.setObject("i", qint64(1) << 40);
        d.setObject("f", 1.5);
        d.setObject("b", true);
        d.setObject("z", false);
        d.setObject("arr", QVariantList{1, "two", 3.0});
        d.setObject("dict", dict);
        d.setObject("data", json);
        d.setObject("gone", 1);
        d.setObject("gone", QVariant()); // an invalid value removes the key
    }
    KTUserDefaults::resetStandard();
    KTUserDefaults& d = KTUserDefaults::standard();
    EXPECT_EQ(d.string("s"), QStringLiteral("中文"));
    EXPECT_EQ(d.integer("i"), qint64(1) << 40);
    EXPECT_DOUBLE_EQ(d.doubleValue("f"), 1.5);
    EXPECT_EQ(d.object("b").typeId(), QMetaType::Bool);
    EXPECT_TRUE(d.boolValue("b"));
    EXPECT_FALSE(d.boolValue("z"));
    EXPECT_TRUE(d.contains("z"));
    EXPECT_EQ(d.array("arr"), (QVariantList{1, "two", 3.0}));
    EXPECT_EQ(d.dictionary("dict"), dict);
    EXPECT_EQ(d.data("data"), json);
    EXPECT_FALSE(d.contains("gone"));
    EXPECT_FALSE(d.contains("never"));
    EXPECT_EQ(d.string("never"), QString());
}

TEST(UserDefaultsTest, CorruptFileStartsEmptyInsteadOfFailing) {
    const QString path = KTPaths::temporary() + "/corrupt.dat";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a defaults file");
    f.close();
    KTUserDefaults d(path);
    EXPECT_TRUE(d.allKeys().isEmpty());
    d.setObject("k", 1);
    EXPECT_EQ(KTUserDefaults(path).integer("k"), 1);
}

TEST(UserDefaultsTest, AValueSetAgainUnchangedIsNotWrittenAgain) {
    const QString path = KTPaths::temporary() + "/unchanged.dat";
    QFile::remove(path);
    KTUserDefaults d(path);
    d.setObject("theme", QStringLiteral("1"));
    // Another writer adds a key: a write of d's map would take it away again.
    KTUserDefaults(path).setObject("marker", true);
    d.setObject("theme", QStringLiteral("1"));
    EXPECT_TRUE(KTUserDefaults(path).contains("marker"));
    // The same text as another type is a change, and so is another value.
    d.setObject("theme", 1);
    EXPECT_FALSE(KTUserDefaults(path).contains("marker"));
    EXPECT_EQ(KTUserDefaults(path).object("theme").typeId(), QMetaType::Int);
    d.setObject("theme", 2);
    EXPECT_EQ(KTUserDefaults(path).integer("theme"), 2);
}

// The defaults hold the phone number and who the member is: the folders and the file are the
// user's alone, also where an earlier version left them open to everyone.
TEST(UserDefaultsTest, DataFoldersAndTheDefaultsFileArePrivateToTheUser) {
    const QFileDevice::Permissions open =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    for (const QString& folder :
         {KTPaths::appData(), KTPaths::documents(), KTPaths::caches(), KTPaths::temporary()}) {
        EXPECT_TRUE(KTTestSupport::isPrivateToTheUser(folder)) << folder.toStdString();
        ASSERT_TRUE(QFile::setPermissions(folder, open));
    }
    for (const QString& folder :
         {KTPaths::appData(), KTPaths::documents(), KTPaths::caches(), KTPaths::temporary()})
        EXPECT_TRUE(KTTestSupport::isPrivateToTheUser(folder)) << "reopened: " << folder.toStdString();

    KTUserDefaults& d = KTUserDefaults::standard();
    d.setObject("userPhone", QStringLiteral("13800000000"));
    const QString file = d.filePath();
    EXPECT_TRUE(KTTestSupport::isPrivateToTheUser(file));
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    d.setObject("userPhone", QStringLiteral("13900000000"));
    EXPECT_TRUE(KTTestSupport::isPrivateToTheUser(file));
    EXPECT_EQ(KTUserDefaults(file).string("userPhone"), "13900000000");
    d.removeObject("userPhone");

    // Folders made on the way down are private too, not only the last one.
    const QString nested = KTPaths::caches() + "/a/b/c";
    EXPECT_TRUE(KTPaths::makePrivatePath(nested));
    EXPECT_TRUE(KTTestSupport::isPrivateToTheUser(KTPaths::caches() + "/a"));
    EXPECT_TRUE(KTTestSupport::isPrivateToTheUser(nested));
    EXPECT_TRUE(KTPaths::makePrivatePath(nested)) << "an existing folder is fine";
    EXPECT_FALSE(KTPaths::makePrivatePath(file)) << "a file is no folder";
}

// The system's temporary folder is shared by every account. The app's folder there is used only
// when it is the user's alone: one another account made first, or a link planted in its place, is
// passed over for a folder in the app's caches, and left exactly as it was: the folder is checked
// before it is made private, so no mode changes through a link or on another account's folder.
TEST(UserDefaultsTest, TheTemporaryFolderIsTheUsersAlone) {
    QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QString sharedTemp = place.filePath("tmp");
    const QString cacheHome = place.filePath("cache");
    ASSERT_TRUE(QDir().mkpath(sharedTemp));
    ASSERT_TRUE(QFile::setPermissions(sharedTemp, QFileDevice::Permissions(0x7777)));
    struct Restore {
        QString root = KTPaths::rootOverride();
        QByteArray tmp = qgetenv("TMPDIR");
        QByteArray cache = qgetenv("XDG_CACHE_HOME");
        ~Restore() {
            KTPaths::setRootOverride(root);
            qputenv("TMPDIR", tmp);
            qputenv("XDG_CACHE_HOME", cache);
        }
    } restore;
    qputenv("TMPDIR", QFile::encodeName(sharedTemp));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome));
    KTPaths::setRootOverride(QString());

    const QString own = KTPaths::temporary();
    EXPECT_EQ(QFileInfo(own).dir().absolutePath(), QDir(sharedTemp).absolutePath());
    EXPECT_TRUE(QFileInfo(own).fileName().startsWith("KorvelOvenApp-"));
    EXPECT_TRUE(KTTestSupport::isPrivateToTheUser(own));
    EXPECT_NE(QFileInfo(own).fileName(), "KorvelOvenApp") << "named after the user";

    // The user's own folder, left open by an earlier version: made private and used.
    const QFileDevice::Permissions open = QFileDevice::Permissions(0x7755);
    ASSERT_TRUE(QFile::setPermissions(own, open));
    EXPECT_EQ(KTPaths::temporary(), own);
    EXPECT_TRUE(KTTestSupport::isPrivateToTheUser(own));

    // A link where the folder would be, to a folder open to all: its mode stays as it was.
    ASSERT_TRUE(QDir(own).removeRecursively());
    const QString elsewhere = place.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::setPermissions(elsewhere, open));
    ASSERT_TRUE(QFile::link(elsewhere, own));
    QString used = KTPaths::temporary();
    EXPECT_TRUE(used.startsWith(cacheHome + "/")) << used.toStdString();
    EXPECT_TRUE(KTTestSupport::isPrivateToTheUser(used));
    EXPECT_EQ(QFile::permissions(elsewhere), open) << "changed through the link";
    EXPECT_TRUE(QFileInfo(own).isSymLink());
    // A link to a file: the file keeps its mode too.
    ASSERT_TRUE(QFile::remove(own));
    const QString file = place.filePath("notes.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QFileDevice::Permissions readable = QFileDevice::Permissions(0x6644);
    ASSERT_TRUE(QFile::setPermissions(file, readable));
    ASSERT_TRUE(QFile::link(file, own));
    used = KTPaths::temporary();
    EXPECT_TRUE(used.startsWith(cacheHome + "/")) << used.toStdString();
    EXPECT_EQ(QFile::permissions(file), readable) << "changed through the link";
    ASSERT_TRUE(QFile::remove(own));

    // A folder another account made first, open to all (only root can make one here).
    if (::geteuid() == 0) {
        ASSERT_TRUE(QDir().mkdir(own));
        ASSERT_TRUE(QFile::setPermissions(own, QFileDevice::Permissions(0x7777)));
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
        used = KTPaths::temporary();
        EXPECT_TRUE(used.startsWith(cacheHome + "/")) << used.toStdString();
        EXPECT_EQ(QFile::permissions(own), QFileDevice::Permissions(0x7777))
            << "another account's folder changed";
    }
}

TEST(SecretStoreTest, FileBackendRoundTripIsPrivateToTheUser) {
    KTSecretStore::setBackend(KTSecretStore::BackendFile);
    EXPECT_TRUE(KTSecretStore::set("Rudev_Edod", "Rudev_Edod_ID", "abc\0def"));
    EXPECT_TRUE(KTSecretStore::set("svc", "token", "t1"));
    bool found = false;
    EXPECT_EQ(KTSecretStore::get("Rudev_Edod", "Rudev_Edod_ID", &found), QByteArray("abc\0def"));
    EXPECT_TRUE(found);
    EXPECT_EQ(KTSecretStore::get("svc", "token"), "t1");
    EXPECT_TRUE(KTSecretStore::remove("svc", "token"));
    EXPECT_EQ(KTSecretStore::get("svc", "token", &found), QByteArray());
    EXPECT_FALSE(found);
    EXPECT_TRUE(QFile::permissions(KTSecretStore::filePath()) & QFileDevice::ReadOwner);
    EXPECT_TRUE(KTTestSupport::isPrivateToTheUser(KTSecretStore::filePath()));
    KTSecretStore::setBackend(KTSecretStore::BackendAuto);
}

// A run without a keyring keeps the private file for later runs, and a later run takes the kept
// choice as it stands: without a session bus a probe would refuse the keyring.
TEST(SecretStoreTest, TheAutomaticChoiceIsKeptForLaterRuns) {
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const auto keep = [](const QString& name) {
        KTUserDefaults::standard().setObject(KTSecretStore::BackendDefaultsKey,
                                             name.isEmpty() ? QVariant() : name);
        KTUserDefaults::standard().synchronize();
        KTUserDefaults::resetStandard();
    };
    keep(QString());

    KTSecretStore::setBackend(KTSecretStore::BackendAuto);
    EXPECT_EQ(KTSecretStore::activeBackend(), KTSecretStore::BackendFile);
    KTUserDefaults::resetStandard();
    EXPECT_EQ(KTUserDefaults::standard().string(KTSecretStore::BackendDefaultsKey), QStringLiteral("file"));

    keep(QStringLiteral("keyring"));
    KTSecretStore::setBackend(KTSecretStore::BackendAuto);
    EXPECT_EQ(KTSecretStore::activeBackend(), KTSecretStore::BackendKeyring);

    keep(QString());
    KTSecretStore::setBackend(KTSecretStore::BackendFile);
    if (!bus.isNull())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

TEST(PropertyListTest, ReadsXmlIntoVariantTreesAndWritesItBack) {
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>name</key><string>生产</string>
  <key>port</key><integer>8883</integer>
  <key>ratio</key><real>0.5</real>
  <key>tls</key><true/>
  <key>hosts</key><array><string>a</string><string>b</string></array>
</dict></plist>)";
    bool ok = false;
    const QVariantMap m = KTPropertyList::fromData(xml, &ok).toMap();
    ASSERT_TRUE(ok);
    EXPECT_EQ(m.value("name").toString(), QStringLiteral("生产"));
    EXPECT_EQ(m.value("port").toLongLong(), 8883);
    EXPECT_DOUBLE_EQ(m.value("ratio").toDouble(), 0.5);
    EXPECT_EQ(m.value("tls").typeId(), QMetaType::Bool);
    EXPECT_EQ(m.value("hosts").toList(), (QVariantList{"a", "b"}));
    EXPECT_EQ(KTPropertyList::fromData(KTPropertyList::toXml(m)).toMap(), m);
    KTPropertyList::fromData("garbage", &ok);
    EXPECT_FALSE(ok);
}

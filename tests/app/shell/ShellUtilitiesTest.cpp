/*
 * Checks the app's small helpers (digests, number, duration and date texts, sign-in validation,
 * RSA encryption) and the wording of its language tables. The table tests take two routes:
 * KOLocalized gives the text for the language set at that moment, so setLanguage has to come
 * first, while TextTable::of reads one language's table directly. Language, default QLocale,
 * scheduler and URL handlers are process-wide state, so tests that change them put them back for
 * the tests that follow. The RSA tests use one key pair built on first use, or write a short-lived
 * certificate or PKCS#12 file to the temp directory where RSAUtil reads by path.
 */
#include "session/KODateText.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOLoginUtil.h"
#include "session/KOStringUtil.h"
#include "session/KRVConstant.h"
#include "session/RSAUtil.h"

#include "TestTextCheck.h"

#include <KPNetworkError.h>
#include <KPNetworkResponse.h>
#include <KPNetworkURLRequest.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTSecretStore.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace {

// One RSA key in the four spellings RSAUtil is given here. The bare and PEM forms are made from
// the same DER bytes, so a text encrypted with either public form can be decrypted with either
// private form.
struct KeyPair {
    QString publicBase64;  // SubjectPublicKeyInfo, one line
    QString publicPem;     // the same in PEM with 64-character lines
    QString privateBase64; // PKCS#8 PrivateKeyInfo
    QString privatePem;    // the same wrapped as "RSA PRIVATE KEY"
};

// Wraps DER in PEM markers by cutting its base64 into 64-character lines; the last line may be
// shorter. The 294-byte public key of a 2048-bit pair gives 392 characters, so six full lines and
// one of 8.
QString pem(const QString& label, const QByteArray& der) {
    const QString body = QString::fromLatin1(der.toBase64());
    QString text = QStringLiteral("-----BEGIN %1-----\n").arg(label);
    for (qsizetype i = 0; i < body.size(); i += 64)
        text += body.mid(i, 64) + QLatin1Char('\n');
    return text + QStringLiteral("-----END %1-----\n").arg(label);
}

// A fresh 2048-bit key, made once per run.
const KeyPair& testKey() {
    // The static local runs the lambda on the first call only. Generating a 2048-bit key is slow,
    // and sharing it lets each RSA test that calls testKey reuse the same pair.
    static const KeyPair pair = []() {
        EVP_PKEY* key = EVP_RSA_gen(2048);
        KeyPair p;
        unsigned char* buffer = nullptr;
        // With a null buffer, i2d_PUBKEY allocates the output itself and returns its length. The
        // bytes are copied into a QByteArray before OPENSSL_free gives the buffer back.
        int length = i2d_PUBKEY(key, &buffer);
        const QByteArray spki(reinterpret_cast<const char*>(buffer), length);
        OPENSSL_free(buffer);
        // Has to be null again before the next i2d call: a non-null pointer tells OpenSSL to write
        // into that memory, which has just been freed.
        buffer = nullptr;
        PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
        length = i2d_PKCS8_PRIV_KEY_INFO(info, &buffer);
        const QByteArray pkcs8(reinterpret_cast<const char*>(buffer), length);
        OPENSSL_free(buffer);
        // The PKCS#8 structure is an object of its own beside the key, so both are released, and
        // only after their DER has been copied out.
        PKCS8_PRIV_KEY_INFO_free(info);
        EVP_PKEY_free(key);
        p.publicBase64 = QString::fromLatin1(spki.toBase64());
        p.publicPem = pem(QStringLiteral("PUBLIC KEY"), spki);
        p.privateBase64 = QString::fromLatin1(pkcs8.toBase64());
        p.privatePem = pem(QStringLiteral("RSA PRIVATE KEY"), pkcs8);
        return p;
    }();
    return pair;
}

// A certificate for key, signed by itself, valid for an hour.
X509* selfSignedCertificate(EVP_PKEY* key, const char* commonName) {
    // The caller owns the returned certificate and frees it with X509_free. The key stays the
    // caller's too, because X509_set_pubkey takes its own reference.
    X509* certificate = X509_new();
    // The version field counts from zero, so 2 means X.509 v3.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Both times are offsets in seconds from now, which keeps the certificate current whenever the
    // test runs.
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    // This pointer belongs to the certificate, so adding the CN entry edits the subject in place
    // and nothing has to be freed here.
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    // Using the subject as issuer too is what makes the certificate self-issued. It comes after
    // the CN entry because the name is copied as it stands at this point.
    X509_set_issuer_name(certificate, name);
    // Signing comes last, since the signature covers the fields set above and a later change would
    // invalidate it.
    X509_sign(certificate, key, EVP_sha256());
    return certificate;
}

} // namespace

// Stands in for the desktop's URL handler, so a test sees what the app asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
    // QDesktopServices calls this slot by its name through the meta-object, so it needs
    // Q_INVOKABLE and Q_OBJECT, and the name must match the "open" string given to setUrlHandler.
    Q_INVOKABLE void open(const QUrl& url) { opened.append(url); }
};

TEST(ShellStringUtil, Md5IsLowerCaseHex) {
    EXPECT_EQ(KOStringUtil::md5String(QStringLiteral("")),
              QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(KOStringUtil::md5String(QStringLiteral("abc")),
              QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // The anchored pattern fixes both length and case: 32 characters, with no upper-case A to F.
    // It is tried on text outside ASCII, where the digest depends on how the string is turned into
    // bytes.
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    EXPECT_TRUE(hex.match(KOStringUtil::md5String(QStringLiteral("你好 oven"))).hasMatch());
}

TEST(ShellStringUtil, UrlDecoding) {
    EXPECT_EQ(KOStringUtil::URLDecodedString(QStringLiteral("a%20b")), QStringLiteral("a b"));
    // A plus sign is left alone: this is plain percent decoding, not form decoding, where "+"
    // would become a space.
    EXPECT_EQ(KOStringUtil::URLDecodedString(QStringLiteral("a+b")), QStringLiteral("a+b"));
    EXPECT_EQ(KOStringUtil::URLDecodedString(QStringLiteral("%E4%BD%A0")), QString(QChar(0x4F60)));
    // E4 BD is only the first two bytes of the three-byte character above, and FF never occurs in
    // UTF-8. Bytes that do not form valid UTF-8 give a null string rather than replacement
    // characters.
    EXPECT_TRUE(KOStringUtil::URLDecodedString(QStringLiteral("%E4%BD")).isNull());
    EXPECT_TRUE(KOStringUtil::URLDecodedString(QStringLiteral("%FF")).isNull());
}

TEST(ShellStringUtil, DecimalTexts) {
    // The decimal separator follows the default QLocale, so it is pinned before the cases are
    // compared with point-separated texts.
    QLocale::setDefault(QLocale::c());
    struct Case {
        double value;
        int length;
        const char* expected;
    };
    // The length is the most decimals shown: trailing zeros go (2.0 gives "2", 0.04 at one place
    // gives "0") and thousands are not grouped. Ties round to the even digit, so 0.25 gives "0.2"
    // and 1.5 at no places gives "2". 0.35 gives "0.4" although its double lies slightly below
    // 0.35, so the tie is judged on the decimal value and not on the binary one.
    const Case cases[] = {{2.5, 1, "2.5"},      {2.0, 1, "2"},      {0.25, 1, "0.2"}, {0.35, 1, "0.4"},
                          {3.14159, 2, "3.14"}, {9.99, 1, "10"},    {0.5, 0, "0"},    {1.5, 0, "2"},
                          {12.0, 3, "12"},      {-2.25, 1, "-2.2"}, {0.04, 1, "0"},   {1234.5, 1, "1234.5"}};
    for (const Case& c : cases)
        EXPECT_EQ(KOStringUtil::stringWithDecimal(c.value, c.length), QString::fromLatin1(c.expected))
            << c.value << " length " << c.length;
    // Under a German default the same call has to print a comma. The C locale is put back
    // afterwards so that later number checks do not see German texts.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(KOStringUtil::stringWithDecimal(2.5, 1), QStringLiteral("2,5"));
    QLocale::setDefault(QLocale::c());
}

TEST(ShellStringUtil, DeviceIdentifierIsStoredOnceAndDigested) {
    // Clears any identifier left by an earlier run, so the first call has to create and store one
    // and the second has to read it back.
    KTSecretStore::remove(KOStringUtil::DeviceIdentifierService, KOStringUtil::DeviceIdentifierAccount);
    const QString first = KOStringUtil::uniqueDeviceIdentifier();
    const QString second = KOStringUtil::uniqueDeviceIdentifier();
    EXPECT_EQ(first.size(), 32);
    EXPECT_EQ(first, second);
    bool found = false;
    const QByteArray stored = KTSecretStore::get(KOStringUtil::DeviceIdentifierService,
                                                 KOStringUtil::DeviceIdentifierAccount, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(stored.size(), 36); // the UUID text itself, not its digest
    // Ties the two forms together: the secret store keeps the UUID text, and callers get its MD5,
    // which is why the identifier has 32 characters and the stored value 36.
    EXPECT_EQ(KOStringUtil::md5String(QString::fromUtf8(stored)), first);
}

TEST(ShellDateText, DurationTexts) {
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
    // Seconds are cut, not rounded, so 59 still shows 0 minutes. Zero minutes are left out once
    // there is an hour (3600), but shown when there is none (0). Hours are not carried into days:
    // 90000 / 3600 = 25. A negative span keeps its sign, so -120 reads as minus two minutes.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0分钟"},          {59, "0分钟"},     {3600, "1小时"}, {3660, "1小时1分钟"},
        {5400, "1小时30分钟"}, {90000, "25小时"}, {-120, "-2分钟"}};
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(KODateText::showTimeFromSecond(seconds), QString::fromUtf8(expected)) << seconds;
    // The language is looked up on each call, so switching it changes the unit words at once while
    // the arithmetic stays the same: 3660 s is 1 h and 60 s.
    KTLocalization::setLanguage(QStringLiteral("en_US"));
    EXPECT_EQ(KODateText::showTimeFromSecond(3660), QStringLiteral("1 h 1 min"));
    EXPECT_EQ(KODateText::showTimeFromSecond(7200), QStringLiteral("2 h"));
    KTLocalization::setLanguage(QStringLiteral("zh_TW"));
    EXPECT_EQ(KODateText::showTimeFromSecond(5400), QStringLiteral("1小時30分鐘"));
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

// The Spanish texts speak to the user one way, as "usted", on every page: the start page's
// "your oven is connected", the sign-in forms and the fault sheets alike.
TEST(ShellLanguageTables, SpanishAddressesTheUserAsUstedThroughout) {
    KTLocalization::setLanguage(QStringLiteral("es_US"));
    EXPECT_EQ(KOLocalized(QStringLiteral("已经连接您的烤箱")), QStringLiteral("Su horno está conectado"));
    EXPECT_EQ(KOLocalized(QStringLiteral("请检查烤箱的网络连接是否正常。")),
              QStringLiteral("Revise la conexión de red del horno."));
    const KTTestSupport::TextTable& table = KTTestSupport::TextTable::of(QStringLiteral("es_US"));
    // Without this floor an empty or unloaded table would let the loop below pass without checking
    // a single text.
    ASSERT_GT(table.translations.size(), 300);
    for (auto it = table.translations.cbegin(); it != table.translations.cend(); ++it) {
        // Goes through KOLocalized instead of reading the table's value, so the check sees the
        // text the app would show for that key.
        const QString shown = KOLocalized(it.key());
        EXPECT_EQ(KTTestSupport::informalSpanishWords(shown), QStringList())
            << it.key().toStdString() << " -> " << shown.toStdString();
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

// The languages that the glossary and link-word tests below run through.
const QStringList kTableLanguages{QStringLiteral("zh_CN"), QStringLiteral("zh_TW"), QStringLiteral("en_US"),
                                  QStringLiteral("es_US")};

// Each thing has one name in a table, the table's own: recipes are "食譜" in Traditional Chinese as
// on their tab, Proof is "Fermentar" on its tile, title, button and warning, and so on, in every
// text the app shows.
TEST(ShellLanguageTables, EveryTextNamesEachThingAsItsTableDoes) {
    // The guard puts Chinese back on every way out, including the early return of a failing
    // ASSERT, so the next test does not start in the last language tried.
    const auto restore = qScopeGuard([] { KTLocalization::setLanguage(QStringLiteral("zh_CN")); });
    // One expected name: source is the Chinese key and shown is the text it must give in that
    // language.
    struct Name {
        const char* language;
        const char* source;
        const char* shown;
    };
    // The table's own names the check holds every other text to.
    const Name names[] = {
        {"zh_TW", "菜谱", "食譜"},
        {"zh_TW", "翻热", "復熱"},
        {"zh_TW", "历史搜索", "搜尋記錄"},
        {"zh_TW", "关于应用", "關於App"},
        {"zh_CN", "菜谱", "菜谱"},
        {"es_US", "发酵", "Fermentar"},
        {"es_US", "开始发酵", "Iniciar: fermentar"},
        {"es_US", "空气炸", "Freír con aire"},
        {"es_US", "开始空气炸", "Iniciar: freír con aire"},
        {"es_US", "保温", "Mantener caliente"},
        {"es_US", "开始保温", "Iniciar: mantener caliente"},
        {"en_US", "空气炸", "Air fry"},
        // The oven's live picture, on the camera page's title and in its tip.
        {"zh_CN", "视频", "视频"},
        {"zh_TW", "视频", "即時影像"},
        {"zh_TW", "其他用户正在观看直播，请稍后再试", "其他使用者正在觀看即時影像，請稍後再試"},
        {"en_US", "视频", "Video"},
        {"es_US", "视频", "Video"},
        // The oven's reminders, in the message centre and on the reminder switches.
        {"zh_CN", "设备提醒", "设备提醒"},
        {"zh_TW", "设备提醒", "裝置提醒"},
        {"zh_TW", "接受设备提醒", "接收裝置提醒"},
        {"en_US", "设备提醒", "Oven reminders"},
        {"en_US", "接受设备提醒", "Oven reminders"},
        {"en_US", "系统提醒", "System reminders"},
        {"en_US", "接收系统提醒", "System reminders"},
        {"es_US", "设备提醒", "Avisos del horno"},
        {"es_US", "接受设备提醒", "Avisos del horno"},
        // The preheating card says what the oven is doing.
        {"zh_CN", "预热至", "预热至"},
        {"zh_TW", "预热至", "預熱至"},
        {"en_US", "预热至", "Preheating to"},
        {"en_US", "降温至", "Cooling to"},
        {"es_US", "预热至", "Precalentando a"},
        {"es_US", "降温至", "Enfriando a"},
        // The account's tab.
        {"zh_TW", "我的", "我的"},
        {"en_US", "我的", "Me"},
        {"es_US", "我的", "Perfil"},
        {"es_US", "我的账号", "Mi cuenta"},
        // The consent sentence's link words.
        {"zh_CN", "用户协议", "用户协议"},
        {"zh_CN", "隐私政策", "隐私政策"},
        {"zh_TW", "用户协议", "使用者協議"},
        {"zh_TW", "隐私政策", "隱私政策"},
        {"en_US", "用户协议", "User Agreement"},
        {"en_US", "隐私政策", "Privacy Policy"},
        {"es_US", "用户协议", "Acuerdo de usuario"},
        {"es_US", "隐私政策", "Política de privacidad"},
    };
    // First pins the names themselves, one by one; the loop after it then holds whole tables to
    // the glossary. A changed translation of a listed name therefore fails here with its language
    // printed.
    for (const Name& n : names) {
        KTLocalization::setLanguage(QString::fromLatin1(n.language));
        EXPECT_EQ(KOLocalized(QString::fromUtf8(n.source)), QString::fromUtf8(n.shown)) << n.language;
    }
    for (const QString& language : kTableLanguages) {
        KTLocalization::setLanguage(language);
        const KTTestSupport::TextTable& table = KTTestSupport::TextTable::of(language);
        ASSERT_GT(table.translations.size(), 300) << language.toStdString();
        for (auto it = table.translations.cbegin(); it != table.translations.cend(); ++it) {
            const QString shown = KOLocalized(it.key());
            // offGlossaryWords returns the words that stray from the language's glossary, so
            // comparing with an empty list makes a failure print the offending words as well as
            // the key and text.
            EXPECT_EQ(KTTestSupport::offGlossaryWords(shown, language), QStringList())
                << language.toStdString() << ": " << it.key().toStdString() << " -> " << shown.toStdString();
        }
    }
}

// A sentence with link words: the words are found in the sentence as it is shown, in every table,
// or the link cannot be tapped. The sentence is filled as its page fills it.
TEST(ShellLanguageTables, EveryLinkWordOccursInItsSentence) {
    // The link words are Chinese keys as well, so sentence and links are each translated before
    // they are compared.
    struct Sentence {
        const char* sentence;
        std::vector<const char*> links;
    };
    const Sentence sentences[] = {
        {"注册即代表您同意“科维尔”App的用户协议及隐私政策", {"用户协议", "隐私政策"}},
        {"%@   |   %@", {"用户协议", "隐私政策"}},
        {"%@   |   %@", {"科维尔App《用户协议》", "科维尔App《隐私政策》"}},
    };
    const auto restore = qScopeGuard([] { KTLocalization::setLanguage(QStringLiteral("zh_CN")); });
    for (const QString& language : kTableLanguages) {
        KTLocalization::setLanguage(language);
        for (const Sentence& s : sentences) {
            QVariantList words;
            for (const char* link : s.links)
                words << KOLocalized(QString::fromUtf8(link));
            // The first sentence has no placeholder in its key, so its translation must already
            // contain the words exactly as they are translated on their own. The other two take
            // them through %@, so there the check fails if a translation loses a placeholder.
            const QString shown = KTFormat::string(KOLocalized(QString::fromUtf8(s.sentence)), words);
            for (const QVariant& word : words)
                EXPECT_TRUE(shown.contains(word.toString()))
                    << language.toStdString() << ": \"" << word.toString().toStdString() << "\" is not in \""
                    << shown.toStdString() << "\"";
        }
    }
}

// Traditional Chinese as read in Taiwan: none of the mainland's words where Taiwan says it
// otherwise, one word for one thing, and the corner brackets for quotes.
TEST(ShellLanguageTables, TraditionalTableReadsAsTaiwanUsage) {
    // The words themselves (Taiwan's, not the Mainland's) are the text check's glossary, which
    // EveryTextNamesEachThingAsItsTableDoes holds every text of the table to.
    const KTTestSupport::TextTable& table = KTTestSupport::TextTable::of(QStringLiteral("zh_TW"));
    // This test reads the table's values directly, so it needs no language switch and no restore.
    ASSERT_GT(table.translations.size(), 300);
    // Signed in elsewhere: one wording on both pages that say it.
    EXPECT_TRUE(table.translations.value(QStringLiteral("您的账号已在其他设备登录，是否切换至本设备登录？"))
                    .startsWith(table.translations.value(QStringLiteral("您的账号已在其它设备登录"))));
    // The completion button names the mode as its tile does.
    EXPECT_TRUE(table.translations.value(QStringLiteral("继续空气炸"))
                    .endsWith(table.translations.value(QStringLiteral("空气炸"))));
}

// A failure the network module names by its Chinese text reaches the user in the app's language.
TEST(ShellLanguageTables, NetworkFailuresReadInTheAppsLanguage) {
    const auto restore = qScopeGuard([] { KTLocalization::setLanguage(QStringLiteral("zh_CN")); });
    // Two kinds of failure: this one carries a KPNetworkError with a Chinese text, the next has an
    // empty body and no error object. Both are built before any language is set, so the
    // translation has to happen when failureMessage is called.
    const KPNetworkResponse offline(1, KPNetworkURLRequest(), QByteArray(),
                                    KPNetworkError(QStringLiteral("网络连接失败"), -1009), QString());
    const KPNetworkResponse empty(2, KPNetworkURLRequest(), QByteArray(), 500, QString());
    // Null texts mark languages whose exact wording is not pinned. For those the test only asks
    // that no Chinese characters show through.
    const struct {
        const char* language;
        const char* offline;
        const char* empty;
    } cases[] = {{"zh_CN", "网络连接失败", "服务器返回数据格式错误"},
                 {"zh_TW", "網路連線失敗", "伺服器傳回資料格式錯誤"},
                 {"en_US", nullptr, nullptr},
                 {"es_US", nullptr, nullptr}};
    for (const auto& c : cases) {
        KTLocalization::setLanguage(QString::fromLatin1(c.language));
        const QString shownOffline = KOLoginModViewModel::failureMessage(offline);
        const QString shownEmpty = KOLoginModViewModel::failureMessage(empty);
        if (c.offline) {
            EXPECT_EQ(shownOffline, QString::fromUtf8(c.offline)) << c.language;
            EXPECT_EQ(shownEmpty, QString::fromUtf8(c.empty)) << c.language;
        } else {
            // hanRuns lists the stretches of Chinese characters in a text, so an empty result
            // means the network module's own wording was translated and not passed on.
            EXPECT_TRUE(KTTestSupport::hanRuns(shownOffline).isEmpty())
                << c.language << shownOffline.toStdString();
            EXPECT_FALSE(shownOffline.isEmpty()) << c.language;
            EXPECT_TRUE(KTTestSupport::hanRuns(shownEmpty).isEmpty())
                << c.language << shownEmpty.toStdString();
        }
    }
}

// Every mode's start button says "start" and the mode, as the others do. In Spanish it is
// "Iniciar: " and the mode as its tile names it, as its "Seguir: " button is: never the tile's
// name alone, which reads as the page's title again, nor another word for the mode.
TEST(ShellLanguageTables, EveryStartButtonStartsItsMode) {
    // Each key is the two characters for "start" followed by the mode's own key. The code below
    // relies on that shape to reach the tile's name.
    const char* keys[] = {"开始空气炸", "开始烘焙", "开始烘烤", "开始炙烤", "开始烤吐司",
                          "开始翻热",   "开始慢炖", "开始烘干", "开始保温", "开始发酵"};
    const auto& english = KTTestSupport::TextTable::of(QStringLiteral("en_US")).translations;
    const auto& spanish = KTTestSupport::TextTable::of(QStringLiteral("es_US")).translations;
    for (const char* key : keys) {
        const QString k = QString::fromUtf8(key);
        EXPECT_TRUE(english.value(k).startsWith(QStringLiteral("Start ")))
            << key << english.value(k).toStdString();
        // Dropping the first two characters turns the button's key into the tile's key: 开始空气炸
        // becomes 空气炸, whose Spanish is "Freír con aire".
        const QString mode = spanish.value(k.mid(2)); // the tile's name of the mode
        // Stops here if the tile has no Spanish name, because the expected text on the next line
        // is built from it.
        ASSERT_FALSE(mode.isEmpty()) << key;
        // Only the first letter is lowered, since the name now follows a colon: "Freír con aire"
        // gives "Iniciar: freír con aire".
        EXPECT_EQ(spanish.value(k), QStringLiteral("Iniciar: ") + mode.left(1).toLower() + mode.mid(1))
            << key;
    }
    // The buttons and titles of a mode's end name it as its tile does, cleaning's too.
    QStringList modes{QStringLiteral("清洁")};
    // Cleaning is put in by hand because it has no entry among the start keys; the other modes are
    // cut from those keys as above.
    for (const char* key : keys)
        modes << QString::fromUtf8(key).mid(2);
    for (const QString& m : std::as_const(modes)) {
        const QString mode = spanish.value(m);
        // The continue text follows the start button's rule with another prefix, for instance
        // "Seguir: freír con aire".
        EXPECT_EQ(spanish.value(QStringLiteral("继续") + m),
                  QStringLiteral("Seguir: ") + mode.left(1).toLower() + mode.mid(1))
            << m.toStdString();
        // Here the name opens the text, so it keeps its capital: "Freír con aire: terminado".
        EXPECT_EQ(spanish.value(m + QStringLiteral("已完成")), mode + QStringLiteral(": terminado"))
            << m.toStdString();
    }
}

// English names the oven's binding "pair" and an account's or a phone number's "link", each the
// same way on every page; the about page says its copyright once.
TEST(ShellLanguageTables, EnglishNamesEachBindingOneWay) {
    const auto& english = KTTestSupport::TextTable::of(QStringLiteral("en_US")).translations;
    // The match is case-sensitive, so "Paired" and "paired" are different demands. Keys ending in
    // _三方账号 are separate entries for the same Chinese words, which lets English say "unpaired" for
    // the oven and "Unlinked" for an account.
    const struct {
        const char* key;
        const char* word;
    } terms[] = {
        {"设备解绑", "Unpair"},
        {"解绑成功", "unpaired"},
        {"正在绑定", "Pairing"},
        {"绑定成功", "Paired"},
        {"绑定失败", "Pairing"},
        {"扫码绑定", "Pair"},
        {"新设备绑定", "paired"},
        {"解绑成功_三方账号", "Unlinked"},
        {"绑定成功_三方账号", "linked"},
        {"绑定手机号", "Link"},
        {"手机号已绑定其他账号，请登录该账号解绑后重试", "linked"},
    };
    for (const auto& t : terms)
        EXPECT_TRUE(english.value(QString::fromUtf8(t.key)).contains(QString::fromUtf8(t.word)))
            << t.key << " -> " << english.value(QString::fromUtf8(t.key)).toStdString();
    // Anchored only at the start of a word, so it also catches longer forms such as "binding" and
    // "unbound". Every English text is held to it, not just the terms listed above.
    static const QRegularExpression otherWords(QStringLiteral("\\b(un)?(bind|bound)"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        EXPECT_FALSE(otherWords.match(it.value()).hasMatch()) << it.value().toStdString();
    // The key itself spans two lines, Chinese and then English. A translation copied from it would
    // name the company twice or keep the line break, which is what the checks below look for.
    const QString copyright = QStringLiteral("科维尔公司 版权所有\nCopyright © Korvel. All Rights Reserved.");
    for (const QString& language : {QStringLiteral("en_US"), QStringLiteral("es_US")}) {
        const QString shown = KTTestSupport::TextTable::of(language).translations.value(copyright);
        EXPECT_EQ(shown.count(QStringLiteral("Korvel")), 1) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1Char('\n'))) << shown.toStdString();
    }
    // The Traditional about page ends in its own language, the company named once.
    const QString traditional =
        KTTestSupport::TextTable::of(QStringLiteral("zh_TW")).translations.value(copyright);
    EXPECT_TRUE(traditional.contains(QStringLiteral("版權所有"))) << traditional.toStdString();
    EXPECT_FALSE(traditional.contains(QStringLiteral("Reserved"))) << traditional.toStdString();
    EXPECT_FALSE(traditional.contains(QLatin1Char('\n'))) << traditional.toStdString();
}

// Spanish gives each thing its one word: "Listo" is the button that ends a task (完成); a cook that
// has finished, an oven that is ready, a form that is all set say so in words of their own.
TEST(ShellTexts, SpanishSaysListoOnlyForDone) {
    const auto& spanish = KTTestSupport::TextTable::of(QStringLiteral("es_US")).translations;
    // Matches listo, lista, listos and listas as whole words. The Unicode option makes accented
    // letters count as word characters, so \b does not see a word edge in the middle of a Spanish
    // word.
    static const QRegularExpression listo(QStringLiteral("\\blist[oa]s?\\b"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::UseUnicodePropertiesOption);
    QStringList saying;
    for (auto it = spanish.cbegin(); it != spanish.cend(); ++it)
        if (listo.match(it.value()).hasMatch())
            saying << it.key();
    // Comparing the whole list of keys works both ways: it fails when another text uses the word
    // and also when the button itself stops using it.
    EXPECT_EQ(saying, QStringList{QStringLiteral("完成")}) << saying.join(QLatin1Char('|')).toStdString();
}

TEST(ShellDateText, DateTextsAndTimestamps) {
    const QDateTime newYearsEve(QDate(2023, 12, 31), QTime(23, 59, 58));
    // The two moments lie either side of the turn of the year, so a wrong year, a 12-hour clock or
    // a missing leading zero would show.
    EXPECT_EQ(KODateText::kp_timeStringWithDate(newYearsEve), QStringLiteral("2023-12-31 23:59:58"));
    EXPECT_EQ(KODateText::kp_timeStringWithDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 1))),
              QStringLiteral("2024-01-01 00:00:01"));
    // This overload takes a text in the default format and prints it in the one given, here
    // dropping the seconds. A text in another format gives a null string.
    EXPECT_EQ(KODateText::kp_timeStringWithDate(QStringLiteral("2024-03-09 14:05:07"),
                                                QStringLiteral("yyyy-MM-dd HH:mm")),
              QStringLiteral("2024-03-09 14:05"));
    EXPECT_TRUE(
        KODateText::kp_timeStringWithDate(QStringLiteral("09/03/2024"), QStringLiteral("yyyy")).isNull());

    // The manual clock moves only when told to. With the wall clock 750 ms into a second, the step
    // below is 1200 - 750 = 450 ms, which lands 200 ms into the next; the step is never zero or
    // negative.
    auto clock = KTManualScheduler::installNew();
    // Move to 200 ms past a whole second: another 500 ms stays within that second.
    clock->advance(1200 - clock->wallNow() % 1000);
    const QString stamp = KODateText::mk_currentTimeStampInMiliseconds();
    // The stamp is in milliseconds but cut to the whole second: dividing by 1000 and multiplying
    // back turns ...5200 into ...5000.
    EXPECT_EQ(stamp, QString::number(clock->wallNow() / 1000 * 1000));
    EXPECT_TRUE(stamp.endsWith(QStringLiteral("000")));
    // From 200 ms this goes to 700 ms, still the same second. The next 500 ms reach 1200 ms and
    // cross into a new one, so the stamp has to change there.
    clock->advance(500);
    EXPECT_EQ(KODateText::mk_currentTimeStampInMiliseconds(), stamp);
    clock->advance(500);
    EXPECT_NE(KODateText::mk_currentTimeStampInMiliseconds(), stamp);
    // Takes the manual clock out again, so that later tests do not run on a clock that stands
    // still.
    KTScheduler::install(nullptr);
}

TEST(ShellLoginUtil, ValidatorsAndMasking) {
    // Eleven digits starting with 1 are accepted. The next three numbers each break one part of
    // that: a wrong first digit, one digit too few, and a letter in last place.
    EXPECT_TRUE(KOLoginUtil::validateTelNumber(QStringLiteral("13812345678")));
    EXPECT_FALSE(KOLoginUtil::validateTelNumber(QStringLiteral("23812345678")));
    EXPECT_FALSE(KOLoginUtil::validateTelNumber(QStringLiteral("1381234567")));
    EXPECT_FALSE(KOLoginUtil::validateTelNumber(QStringLiteral("1381234567a")));
    EXPECT_FALSE(KOLoginUtil::validateTelNumber(QStringLiteral("   ")));
    EXPECT_FALSE(KOLoginUtil::validateTelNumber(QString()));

    // Keeps the first three and last four digits and hides the four between them.
    EXPECT_EQ(KOLoginUtil::transPhoneNumWithString(QStringLiteral("13812345678")),
              QStringLiteral("138****5678"));
    EXPECT_EQ(KOLoginUtil::transPhoneNumWithString(QStringLiteral("1381234567")), QStringLiteral(""));
    EXPECT_EQ(KOLoginUtil::transPhoneNumWithString(QString()), QStringLiteral(""));

    // The flag decides whether white space counts as content: with true a text of blanks is empty,
    // with false it is not. A null string is empty even with false, and a text with a letter in it
    // is never empty.
    EXPECT_TRUE(KOLoginUtil::empytOrNullRemind(QStringLiteral("  \n"), true));
    EXPECT_FALSE(KOLoginUtil::empytOrNullRemind(QStringLiteral("  \n"), false));
    EXPECT_TRUE(KOLoginUtil::empytOrNullRemind(QString(), false));
    EXPECT_FALSE(KOLoginUtil::empytOrNullRemind(QStringLiteral(" a "), true));
}

// The result is the second argument minus the first, sign kept: 70 - 100 = -30. The large value is
// 2^32 + 100, so arithmetic cut to 32 bits would print 100 instead.
TEST(ShellLoginUtil, SecondCountsAre64Bit) {
    EXPECT_EQ(KOLoginUtil::getSecondWithStartTime(QStringLiteral("100"), QStringLiteral("70")),
              QStringLiteral("-30"));
    // A span past 2^31 seconds is printed whole, not wrapped.
    EXPECT_EQ(KOLoginUtil::getSecondWithStartTime(QStringLiteral("0"), QStringLiteral("4294967396")),
              QStringLiteral("4294967396"));
    auto clock = KTManualScheduler::installNew();
    // The scheduler's wall clock counts milliseconds, so whole seconds are the value divided by
    // 1000 with the remainder dropped. Using the manual clock keeps both sides of the comparison
    // on the same instant.
    EXPECT_EQ(KOLoginUtil::getNSDateToSecond(), QString::number(clock->wallNow() / 1000));
    KTScheduler::install(nullptr);
}

TEST(ShellLoginUtil, PasswordEncryptionUsesTheLoginKey) {
    EXPECT_EQ(KOLoginUtil::encryptPassword(QStringLiteral("")), QStringLiteral(""));
    const QString key = KRVConstant::RSA_PUBLIC_KEY();
    // 392 base64 characters hold 294 bytes, the size of a 2048-bit RSA key in its
    // SubjectPublicKeyInfo wrapper. The next check confirms that the wrapper can be parsed.
    EXPECT_EQ(key.size(), 392);
    EXPECT_FALSE(RSAUtil::stripPublicKeyHeader(QByteArray::fromBase64(key.toLatin1())).isEmpty());
    const QString first = KOLoginUtil::encryptPassword(QStringLiteral("secret1"));
    const QString second = KOLoginUtil::encryptPassword(QStringLiteral("secret1"));
    // One 256-byte RSA block takes 344 base64 characters. The same password must not give the same
    // text twice, because random padding goes into each block.
    EXPECT_EQ(first.size(), 344);
    EXPECT_NE(first, second);
}

TEST(ShellLoginUtil, OnlyHttpsUpdateAddressesOpen) {
    // Catching http and file as well as https means that an address wrongly let through is
    // recorded here instead of being opened on the machine running the test.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    EXPECT_FALSE(KOLoginUtil::openAppStore(QStringLiteral("http://example.com/app")));
    EXPECT_FALSE(KOLoginUtil::openAppStore(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(KOLoginUtil::openAppStore(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(KOLoginUtil::openAppStore(QString()));
    EXPECT_TRUE(KOLoginUtil::openAppStore(QStringLiteral("https://apps.example.com/korvel")));
    // Exactly one entry shows that the refused addresses never reached the handler, whatever
    // openAppStore returned for them. It also makes first() below valid.
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.first().toString(), QStringLiteral("https://apps.example.com/korvel"));
    // The handlers are registered for the whole process and point at a local object, so each
    // scheme is released before the catcher goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST(ShellRsa, RoundTripWithBareAndPemKeys) {
    const KeyPair& key = testKey();
    // Mixes Chinese and ASCII, so the round trip also covers the conversion of text to bytes and
    // back.
    const QString plain = QStringLiteral("密码123,1700000000000");
    const QString fromBare = RSAUtil::encryptString(plain, key.publicBase64);
    const QString fromPem = RSAUtil::encryptString(plain, key.publicPem);
    ASSERT_FALSE(fromBare.isEmpty());
    ASSERT_FALSE(fromPem.isEmpty());
    EXPECT_NE(fromBare, fromPem); // PKCS#1 v1.5 padding is random
    EXPECT_EQ(RSAUtil::decryptString(fromBare, key.privateBase64), plain);
    EXPECT_EQ(RSAUtil::decryptString(fromPem, key.privatePem), plain);
}

TEST(ShellRsa, BlockSizesAndBase64Lengths) {
    const KeyPair& key = testKey();
    const QString twenty(20, QLatin1Char('x'));
    // A short text still fills a whole 256-byte block. 256 is 3 × 85 + 1, so the base64 ends in
    // two equals signs and is 86 × 4 = 344 long.
    const QString cipher20 = RSAUtil::encryptString(twenty, key.publicBase64);
    EXPECT_EQ(cipher20.size(), 344);
    EXPECT_TRUE(cipher20.endsWith(QStringLiteral("==")));

    // PKCS#1 v1.5 padding takes at least 11 bytes, so a 256-byte block carries 245 at most. 300
    // bytes therefore need two blocks, 512 bytes in all, which decryptData has to split and join
    // again.
    const QByteArray threeHundred(300, 'y');
    const QByteArray cipher300 = RSAUtil::encryptData(threeHundred, key.publicBase64);
    EXPECT_EQ(cipher300.size(), 512);
    const QString base64 = QString::fromLatin1(cipher300.toBase64());
    // The blocks are joined before encoding: 512 is 3 × 170 + 2, so there is one equals sign and
    // 171 × 4 = 684 characters. Encoding each block separately would give 688.
    EXPECT_EQ(base64.size(), 684);
    EXPECT_TRUE(base64.endsWith(QLatin1Char('=')) && !base64.endsWith(QStringLiteral("==")));
    EXPECT_EQ(RSAUtil::decryptData(cipher300, key.privateBase64), threeHundred);

    EXPECT_EQ(RSAUtil::encryptString(QStringLiteral(""), key.publicBase64), QStringLiteral(""));
    EXPECT_FALSE(RSAUtil::encryptString(QStringLiteral(""), key.publicBase64).isNull());
}

TEST(ShellRsa, ZeroBytesSurviveDecryption) {
    const KeyPair& key = testKey();
    // The length is given because the constructor would otherwise stop at the first zero byte. One
    // zero lies inside the data and one at its end, so code treating the result as a C string
    // would lose bytes.
    const QByteArray plain("ab\0cd\0", 6);
    EXPECT_EQ(RSAUtil::decryptData(RSAUtil::encryptData(plain, key.publicBase64), key.privateBase64), plain);
}

TEST(ShellRsa, MalformedKeysAndCiphers) {
    const KeyPair& key = testKey();
    // Only the begin marker: the marker stays in the text and spoils the key.
    const QString halfPem = key.publicPem.section(QStringLiteral("-----END"), 0, 0);
    EXPECT_FALSE(RSAUtil::addPublicKey(halfPem));
    // Failure is reported as a null string, both for a spoiled key and for a missing one.
    EXPECT_TRUE(RSAUtil::encryptString(QStringLiteral("x"), halfPem).isNull());
    EXPECT_TRUE(RSAUtil::encryptString(QStringLiteral("x"), QString()).isNull());

    // A bare RSAPublicKey (no SubjectPublicKeyInfo wrapper) is refused.
    const QByteArray spki = QByteArray::fromBase64(key.publicBase64.toLatin1());
    // Stripping the SubjectPublicKeyInfo wrapper leaves the inner RSAPublicKey, which is itself a
    // DER SEQUENCE and so still starts with 0x30. Only the full structure tells them apart, which
    // is why stripping it a second time has to fail.
    const QByteArray rsaPublicKey = RSAUtil::stripPublicKeyHeader(spki);
    ASSERT_FALSE(rsaPublicKey.isEmpty());
    EXPECT_EQ(quint8(rsaPublicKey.at(0)), 0x30);
    EXPECT_TRUE(RSAUtil::stripPublicKeyHeader(rsaPublicKey).isEmpty());
    // Truncated and empty inputs must be refused without reading past their end.
    EXPECT_TRUE(RSAUtil::stripPublicKeyHeader(spki.left(10)).isEmpty());
    EXPECT_TRUE(RSAUtil::stripPublicKeyHeader(QByteArray()).isEmpty());

    QByteArray pkcs8 = QByteArray::fromBase64(key.privateBase64.toLatin1());
    EXPECT_FALSE(RSAUtil::stripPrivateKeyHeader(pkcs8).isEmpty());
    // In the PKCS#8 form of a 2048-bit key, the outer header (4 bytes), version (3) and algorithm
    // (15) fill the first 22 bytes. Offset 22 is thus the OCTET STRING tag 0x04 in front of the
    // inner key, and any other tag has to be refused.
    pkcs8[22] = 0x05;
    EXPECT_TRUE(RSAUtil::stripPrivateKeyHeader(pkcs8).isEmpty());
    // 20 bytes end inside the algorithm identifier, before the inner key's tag is reached.
    EXPECT_TRUE(RSAUtil::stripPrivateKeyHeader(pkcs8.left(20)).isEmpty());

    // A cipher made for another key, or tampered with, does not decrypt to garbage.
    const QString cipher = RSAUtil::encryptString(QStringLiteral("hello"), key.publicBase64);
    QByteArray bytes = QByteArray::fromBase64(cipher.toLatin1());
    // XOR with a non-zero value is sure to change the byte, whatever the random padding made it.
    bytes[10] = char(bytes[10] ^ 0x5a);
    EXPECT_TRUE(RSAUtil::decryptData(bytes, key.privateBase64).isNull());
}

TEST(ShellRsa, CertificateKeysNeedTrust) {
    // A self-signed certificate is not trusted by the system, so it supplies no key.
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* certificate = selfSignedCertificate(key, "selfsigned");
    unsigned char* buffer = nullptr;
    const int length = i2d_X509(certificate, &buffer);
    const QString path = QDir::temp().filePath(QStringLiteral("shell-selfsigned.cer"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(buffer), length);
    // Closing flushes the bytes to disk, which has to happen before RSAUtil opens the same path.
    file.close();
    OPENSSL_free(buffer);
    X509_free(certificate);
    EVP_PKEY_free(key);
    // The file is well-formed and within its dates, so the refusal comes from trust and not from
    // parsing. Encrypting with it then gives a null string, and a missing file is refused in the
    // same way.
    EXPECT_FALSE(RSAUtil::getPublicKeyRefWithContentsOfFile(path));
    EXPECT_TRUE(RSAUtil::encryptStringWithContentsOfFile(QStringLiteral("x"), path).isNull());
    EXPECT_FALSE(RSAUtil::getPublicKeyRefWithContentsOfFile(QStringLiteral("/nonexistent.cer")));
    QFile::remove(path);
}

#include "ShellUtilitiesTest.moc"

TEST(ShellRsa, PrivateKeyFromAPkcs12File) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* certificate = selfSignedCertificate(key, "client");
    // The key and its certificate go in together under the password. The null pointer means no
    // further CA certificates, and the zeros leave algorithms and iteration counts to OpenSSL's
    // defaults.
    PKCS12* bundle = PKCS12_create("right-pass", "client", key, certificate, nullptr, 0, 0, 0, 0, 0);
    ASSERT_TRUE(bundle);
    unsigned char* buffer = nullptr;
    const int length = i2d_PKCS12(bundle, &buffer);
    const QString path = QDir::temp().filePath(QStringLiteral("shell-client.p12"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(buffer), length);
    file.close();
    OPENSSL_free(buffer);
    unsigned char* spki = nullptr;
    // The public half is exported while the key still exists, in the bare base64 form
    // encryptString accepts.
    const int spkiLength = i2d_PUBKEY(key, &spki);
    const QString publicKey =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(spki), spkiLength).toBase64());
    OPENSSL_free(spki);
    PKCS12_free(bundle);
    X509_free(certificate);
    // From here on the private key exists only in the file, so a successful decryption below
    // proves that it was read from there.
    EVP_PKEY_free(key);

    const QString cipher = RSAUtil::encryptString(QStringLiteral("from the file"), publicKey);
    // The right password opens the bundle and gives the text back. A wrong password or a missing
    // file gives a null string, so callers can tell failure from a decrypted text.
    EXPECT_EQ(RSAUtil::decryptStringWithContentsOfFile(cipher, path, QStringLiteral("right-pass")),
              QStringLiteral("from the file"));
    EXPECT_TRUE(
        RSAUtil::decryptStringWithContentsOfFile(cipher, path, QStringLiteral("wrong-pass")).isNull());
    EXPECT_TRUE(
        RSAUtil::decryptStringWithContentsOfFile(cipher, QStringLiteral("/nonexistent.p12"), QString())
            .isNull());
    // The file holds a private key, so it is removed once the last check has used it.
    QFile::remove(path);
}

/*
 * Holds the input checks of the login pages, the password encryption and the update check. The
 * update check runs as a chain: checkVersion sends the request and turns the answer into a mode
 * and texts, showAlerView picks the dialogs for the mode, and their update buttons lead to
 * openAppStore. CheckVersionFinishNotification marks the end of the check on each path except the
 * forced update, so code that waits for it stays held back while mode 0 applies.
 */
#include "session/KOLoginUtil.h"

#include "session/KOAccountRequests.h"
#include "session/KODateText.h"
#include "session/KOObjectMapper.h"
#include "session/KOShellPresenter.h"
#include "session/KRVConstant.h"
#include "session/RSAUtil.h"

#include <KTFont.h>
#include <KTJson.h>
#include <KTLocalization.h>
#include <KTLog.h>
#include <KTNotificationCenter.h>
#include <KTScheduler.h>

#include <QDesktopServices>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

const QString KOLoginUtil::CheckVersionFinishNotification = QStringLiteral("kCheckVersionFinishNotification");

namespace {

// Posted with the name alone, so an observer cannot tell a failed check from one that needed no
// update.
void postFinished() {
    KTNotificationCenter::defaultCenter().post(KOLoginUtil::CheckVersionFinishNotification);
}

} // namespace

QString KOLoginUtil::getNSDateToSecond() {
    // The integer division drops the milliseconds: 1999 gives "1".
    return QString::number(KTScheduler::shared().wallNow() / 1000);
}

QString KOLoginUtil::getSecondWithStartTime(const QString& start, const QString& end) {
    // A text without leading digits counts as 0, so "100" and "160" give "60", while an empty
    // start gives the whole end value. An end before the start gives a negative number.
    const qint64 difference = KOObjectMapper::integerValue(end) - KOObjectMapper::integerValue(start);
    return QString::number(difference);
}

bool KOLoginUtil::empytOrNullRemind(const QString& text, bool trim) {
    if (text.isNull())
        return true;
    if (trim)
        return text.trimmed().isEmpty();
    // Without trim only a null text is reported; an empty or blank one passes.
    return false;
}

bool KOLoginUtil::validateTelNumber(const QString& text) {
    if (empytOrNullRemind(text, true))
        return false;
    // The text is matched as given, so a space before the digits fails it even though the check
    // above trims.
    static const QRegularExpression pattern(QStringLiteral("^((1[0-9]))\\d{9}$"));
    return pattern.match(text).hasMatch();
}

QString KOLoginUtil::transPhoneNumWithString(const QString& text) {
    if (text.size() != 11)
        return QStringLiteral("");
    // Drops the four characters at index 3 to 6; nothing checks that the text is made of digits.
    return text.left(3) + QStringLiteral("****") + text.mid(7);
}

QString KOLoginUtil::encryptPassword(const QString& password) {
    // Without this an empty password would be encrypted as a comma and the time, and look like a
    // real one.
    if (password.isEmpty())
        return QStringLiteral("");
    // Both places are filled in one pass, so a password that itself contains "%2" is kept as
    // typed.
    const QString plain =
        QStringLiteral("%1,%2").arg(password, KODateText::mk_currentTimeStampInMiliseconds());
    return RSAUtil::encryptString(plain, KRVConstant::RSA_PUBLIC_KEY());
}

void KOLoginUtil::checkVersion(const std::function<void(const QVariant&)>&) {
    auto request = std::make_shared<KRVCheckVersionRequest>();
    KONetworkBaseRequest::send(request, [](const KPNetworkResponse& response) {
        if (!response.isSuccess()) {
            // A failed check shows no prompt but still reports its end, or observers would wait
            // for good.
            postFinished();
            return;
        }
        const QJsonObject data = response.data().toObject();
        // A null or non-numeric mode (a truth value included) counts as none: read as 0 it would
        // demand the forced update, whose dialog never lets the oven's messages in.
        const QJsonValue modeValue = data.value(QStringLiteral("upgrade_mode"));
        // The fallback is 1, the offered update, which can be declined; a mode of true therefore
        // becomes 1 without being read as a number.
        const qint64 mode = (modeValue.isBool() ? std::nullopt : KTJson::integer(modeValue)).value_or(1);
        const QJsonValue promptValue = data.value(QStringLiteral("upgrade_prompt"));
        const QString prompt = promptValue.isString() ? promptValue.toString() : QString();
        QString title;
        QString content;
        // Other modes leave both texts empty, which does no harm because showAlerView opens no
        // dialog for them.
        if (mode == 0) {
            title = QStringLiteral("App当前版本过低");
            content = QStringLiteral("为体验完整的App功能，请先进行版本更新");
        } else if (mode == 1) {
            title = QStringLiteral("发现新版本");
            content = QStringLiteral("App当前版本较低，可能会影响某些功能使用，是否立即更新");
        }
        if (!prompt.isEmpty())
            content = prompt;
        // A missing url becomes an empty text, which openAppStore refuses.
        showAlerView(mode, title, content, data.value(QStringLiteral("url")).toVariant().toString());
    });
}

void KOLoginUtil::showAlerView(qint64 mode, const QString& title, const QString& content,
                               const QString& url) {
    KOShellPresenter& presenter = KOShellPresenter::shared();
    if (mode == 0) {
        // The button only opens the store and posts nothing, which is what keeps the notification
        // back.
        presenter.showStatusAlert(QString(), KOLocalized(title), KOLocalized(content),
                                  KOLocalized(QStringLiteral("立即更新")), [url]() { openAppStore(url); });
        return;
    }
    if (mode != 1) {
        // Only a forced update keeps the oven's messages out; an answer that needs no dialog
        // lets them in at once.
        postFinished();
        return;
    }
    // Both dialogs are requested here without waiting for an answer, and each posts when answered,
    // so observers must accept the notification more than once.
    presenter.showStatusAlert(QString(), KOLocalized(title), KOLocalized(content),
                              KOLocalized(QStringLiteral("知道了")), []() { postFinished(); });
    // The order matters: the callback below takes index 1 as the update button.
    const QList<KOPromptButton> buttons{{QStringLiteral("暂不更新"), QColor(Qt::black), KTFont::regular(16)},
                                        {QStringLiteral("立即更新"), QColor(255, 63, 0), KTFont::medium(16)}};
    presenter.showOptionAlert(title, content, buttons, [url](int index) {
        // Posted before the index is looked at, so declining ends the check too.
        postFinished();
        if (index == 1)
            openAppStore(url);
    });
}

bool KOLoginUtil::openAppStore(const QString& url) {
    const QUrl address(url, QUrl::StrictMode);
    // The address comes from the server's answer: only a secure web address is opened, never a
    // local file or another app's scheme.
    if (!address.isValid() || address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        address.host().isEmpty()) {
        KTLog::warning(QStringLiteral("version"),
                       QStringLiteral("update address refused: not an https address"));
        return false;
    }
    return QDesktopServices::openUrl(address);
}

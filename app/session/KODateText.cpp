/*
 * Turns dates, timestamps and durations into text without keeping state; one fixed pattern both
 * prints local times and parses them back, so the first conversion's output can feed the second.
 */
#include "session/KODateText.h"

#include <KTLocalization.h>
#include <KTScheduler.h>

namespace {
const QString kFixedFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QString KODateText::kp_timeStringWithDate(const QDateTime& date) {
    return date.toLocalTime().toString(kFixedFormat);
}

QString KODateText::kp_timeStringWithDate(const QString& text, const QString& format) {
    const QDateTime date = QDateTime::fromString(text, kFixedFormat);
    if (!date.isValid())
        return QString();
    return date.toString(format);
}

QString KODateText::mk_currentTimeStampInMiliseconds() {
    const qint64 seconds = KTScheduler::shared().wallNow() / 1000;
    return QString::number(seconds * 1000);
}

// 3725 gives 1 hour and 2 minutes, 7200 takes the hours-only form, and 59 gives 0 minutes rather
// than an empty text.
QString KODateText::showTimeFromSecond(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds - hours * 3600) / 60;
    if (hours == 0)
        return KTFormat::string(KOLocalized(QStringLiteral("%d分钟")), {minutes});
    if (minutes != 0)
        return KTFormat::string(KOLocalized(QStringLiteral("%d小时%d分钟")), {hours, minutes});
    return KTFormat::string(KOLocalized(QStringLiteral("%d小时")), {hours});
}

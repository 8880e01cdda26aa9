#pragma once

#include <QDateTime>
#include <QString>

// Dates, timestamps and durations as the app shows or sends them.
class KODateText {
public:
    // "yyyy-MM-dd HH:mm:ss" in the device's time zone.
    static QString kp_timeStringWithDate(const QDateTime& date);
    // A "yyyy-MM-dd HH:mm:ss" text printed again with another pattern (date-format pattern
    // letters: yyyy MM dd HH mm ss ...); null when the text is not in that form.
    static QString kp_timeStringWithDate(const QString& text, const QString& format);
    // Milliseconds since 1970 at whole-second precision, so always ending in "000".
    static QString mk_currentTimeStampInMiliseconds();
    // "%d小时%d分钟", "%d小时" or "%d分钟", localised; seconds below a minute are dropped.
    static QString showTimeFromSecond(qint64 seconds);
};

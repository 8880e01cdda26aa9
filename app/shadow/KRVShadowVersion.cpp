/*
 * Orders versions by their trailing digits: 123456 becomes "23456", then 23456, before the
 * comparison.
 */
#include "shadow/KRVShadowVersion.h"

#include <QString>

namespace {

int lastFiveDigits(qint64 version) {
    return QString::number(version).right(5).toInt();
}

} // namespace

bool KRVShadowVersion::checkVersionWithVersion(qint64 version, qint64 newVersion) {
    return lastFiveDigits(version) < lastFiveDigits(newVersion);
}

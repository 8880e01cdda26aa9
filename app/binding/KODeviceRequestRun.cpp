/*
 * Turns a failed response into a KTError, using its message and code 0 when no valid error exists.
 */
#include "binding/KODeviceRequestRun.h"

#include <KPNetworkError.h>

KTError KODeviceRequestRun::errorOf(const KPNetworkResponse& response) {
    const KPNetworkError error = response.error();
    QString domain = error.isValid() ? error.domain() : response.message();
    qint64 code = error.isValid() ? error.code() : 0;
    return KTError{int(code), domain, domain};
}

/*
 * Builds error records and reads their optional texts out of userInfo under fixed keys.
 */
#include "KPNetworkError.h"

const char* const KPNetworkError::DescriptionKey = "NSLocalizedDescription";
const char* const KPNetworkError::FailureReasonKey = "NSLocalizedFailureReason";
const char* const KPNetworkError::RecoverySuggestionKey = "NSLocalizedRecoverySuggestion";
const char* const KPNetworkError::FailingURLKey = "NSErrorFailingURLStringKey";
const char* const KPNetworkError::URLErrorDomain = "NSURLErrorDomain";

// Marks the record as an error whatever the arguments, even an empty domain with code 0.
KPNetworkError::KPNetworkError(const QString& domain, qint64 code, const QVariantMap& userInfo)
    : m_domain(domain), m_code(code), m_userInfo(userInfo), m_valid(true) {}

QString KPNetworkError::localizedDescription() const {
    // A missing key yields an invalid QVariant, which toString() turns into an empty string.
    return m_userInfo.value(QLatin1String(DescriptionKey)).toString();
}

QString KPNetworkError::localizedFailureReason() const {
    return m_userInfo.value(QLatin1String(FailureReasonKey)).toString();
}

QString KPNetworkError::localizedRecoverySuggestion() const {
    return m_userInfo.value(QLatin1String(RecoverySuggestionKey)).toString();
}

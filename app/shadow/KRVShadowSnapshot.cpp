/*
 * Pairs a report's dictionary with the model read from it.
 */
#include "shadow/KRVShadowSnapshot.h"

namespace {

// The static is built once, on first use, so all null snapshots share one model and compare equal
// by pointer.
std::shared_ptr<const KRVShadow> emptyShadow() {
    static const std::shared_ptr<const KRVShadow> shadow =
        std::make_shared<const KRVShadow>(KRVShadow().upDateShadowWithDict(QJsonObject()));
    return shadow;
}

} // namespace

KRVShadowSnapshot::KRVShadowSnapshot() : m_shadow(emptyShadow()) {}

KRVShadowSnapshot::KRVShadowSnapshot(const QJsonObject& dict)
    : m_dict(dict), m_shadow(std::make_shared<const KRVShadow>(KRVShadow().upDateShadowWithDict(dict))),
      m_null(false) {}

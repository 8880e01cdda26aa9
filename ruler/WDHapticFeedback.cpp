/*
 * Holds one process-wide haptics object that callers reach through shared() and replace through
 * install(). Each instance remembers its own model check, so installing another one starts that
 * check afresh.
 */
#include "WDHapticFeedback.h"

#include <QSet>

namespace {
std::shared_ptr<WDHapticFeedback>& current() {
    static std::shared_ptr<WDHapticFeedback> feedback = std::make_shared<WDHapticFeedback>();
    return feedback;
}
} // namespace

// The reference lasts only while the instance stays installed or has another owner, so fetch it
// again after install().
WDHapticFeedback& WDHapticFeedback::shared() {
    return *current();
}

void WDHapticFeedback::install(std::shared_ptr<WDHapticFeedback> feedback) {
    current() = feedback ? std::move(feedback) : std::make_shared<WDHapticFeedback>();
}

bool WDHapticFeedback::isPhone7OrterLater() {
    // -1 means not yet worked out. An empty identifier is stored as 0, so it is not asked for
    // again either.
    if (m_isPhone7OrLater < 0) {
        // Models from which the selection feedback generator gives a real tap.
        static const QSet<QString> models = {
            QStringLiteral("iPhone9,1"),  QStringLiteral("iPhone9,2"),  QStringLiteral("iPhone9,3"),
            QStringLiteral("iPhone9,4"),  QStringLiteral("iPhone10,1"), QStringLiteral("iPhone10,2"),
            QStringLiteral("iPhone10,3"), QStringLiteral("iPhone10,4"), QStringLiteral("iPhone10,5"),
            QStringLiteral("iPhone10,6"), QStringLiteral("iPhone11,2"), QStringLiteral("iPhone11,4"),
            QStringLiteral("iPhone11,6"), QStringLiteral("iPhone11,8"), QStringLiteral("iPhone12,1"),
            QStringLiteral("iPhone12,3"), QStringLiteral("iPhone12,5"),
        };
        const QString model = deviceModel();
        m_isPhone7OrLater = (!model.isEmpty() && models.contains(model)) ? 1 : 0;
    }
    return m_isPhone7OrLater == 1;
}

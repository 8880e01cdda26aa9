#include "devicelink/KRVOwedViewerRelease.h"

#include "shadow/KRVControl.h"

#include <KTUserDefaults.h>

#include <QVariantMap>
#include <utility>

const QString KRVOwedViewerRelease::DefaultsKey = QStringLiteral("KRVOwedViewerRelease");

namespace {
const QString kMember = QStringLiteral("member");
const QString kConfirmed = QStringLiteral("confirmed");
} // namespace

KRVOwedViewerRelease::KRVOwedViewerRelease(std::function<KTUserDefaults&()> defaults)
    : m_defaults(std::move(defaults)) {
    // Made before this run registers anything: whatever is held then was left by an earlier run.
    const QVariantMap stored = m_defaults().dictionary(DefaultsKey);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const QVariantMap entry = it.value().toMap();
        const QString member = entry.value(kMember).toString();
        if (it.key().isEmpty() || member.isEmpty())
            continue;
        m_holds.insert(it.key(), Hold{member, entry.value(kConfirmed).toBool()});
        m_fromEarlierRun.insert(it.key());
    }
}

void KRVOwedViewerRelease::save() {
    QVariantMap stored;
    for (auto it = m_holds.cbegin(); it != m_holds.cend(); ++it)
        stored.insert(it.key(), QVariantMap{{kMember, it->member}, {kConfirmed, it->confirmed}});
    // Written through at once (the defaults sync each write to disk): a kill right after the
    // registration goes out must find it.
    if (stored.isEmpty())
        m_defaults().removeObject(DefaultsKey);
    else
        m_defaults().setObject(DefaultsKey, stored);
}

void KRVOwedViewerRelease::registering(const QString& did, const QString& memberId) {
    if (did.isEmpty() || memberId.isEmpty())
        return;
    // A viewing of this run: the oven tab ends it as the user leaves the camera, and nothing of an
    // earlier run is owed for this oven any more.
    m_fromEarlierRun.remove(did);
    m_sentOnThisLink.remove(did);
    const auto it = m_holds.constFind(did);
    if (it != m_holds.cend() && it->member == memberId)
        return;
    m_holds.insert(did, Hold{memberId, false});
    save();
}

bool KRVOwedViewerRelease::reported(const QString& did, const QString& memberId,
                                    const QString& pullLiveUser) {
    const auto it = m_holds.find(did);
    // Only what this phone registered is its own to release: the same account watching on
    // another phone is named the same way.
    if (it == m_holds.end())
        return false;
    const bool earlier = m_fromEarlierRun.contains(did);
    if (KRVControl::isViewer(pullLiveUser, it->member)) {
        if (earlier) {
            // Sent as the account it is owed for, once for each time the link comes up: an oven
            // that refuses commands (remote control off) hears it at the next start.
            if (it->member != memberId || m_sentOnThisLink.contains(did))
                return false;
            m_sentOnThisLink.insert(did);
            return true;
        }
        if (!it->confirmed) {
            it->confirmed = true;
            save();
        }
        return false;
    }
    // Another viewer or none. A registration of this run the oven has not named yet may still
    // be on its way to it.
    if (!earlier && !it->confirmed)
        return false;
    m_holds.erase(it);
    m_fromEarlierRun.remove(did);
    m_sentOnThisLink.remove(did);
    save();
    return false;
}

void KRVOwedViewerRelease::linkUp() {
    m_sentOnThisLink.clear();
}

bool KRVOwedViewerRelease::isHeld(const QString& did, const QString& memberId) const {
    const auto it = m_holds.constFind(did);
    return it != m_holds.cend() && it->member == memberId;
}

bool KRVOwedViewerRelease::isOwed(const QString& did, const QString& memberId) const {
    return isHeld(did, memberId) && m_fromEarlierRun.contains(did);
}

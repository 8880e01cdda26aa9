#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

class KTUserDefaults;

// The ovens whose camera may still be held for this phone's account, kept on disk so that a hold
// outlives whatever ends the app: a quit whose release the broker never took, a kill, a crash, a
// power loss. An oven names one viewer at a time, so another account is locked out of its camera
// for as long as it names this one.
//
// A registration is written down before it goes out, and the oven's reports settle it: one that
// names this account confirms the hold, one that names another viewer or none ends it (a report
// that names none before the oven has taken a registration of this run only means it has not
// caught up). What is still held when the app starts again was left by an earlier run: its
// release is owed, and goes to the oven at the first report that still names the account, once
// for each time the link comes up, until a report names another viewer or none.
//
// The gateway keeps one; main thread only.
class KRVOwedViewerRelease {
public:
    // Kept under this key of the given defaults: oven id -> {"member": id, "confirmed": bool}.
    static const QString DefaultsKey;

    // Reads what is held; made before this run registers anything. The defaults are asked for at
    // each write, so a store that is loaded again is the one written.
    explicit KRVOwedViewerRelease(std::function<KTUserDefaults&()> defaults);

    // A registration of memberId as did's camera viewer is about to go out.
    void registering(const QString& did, const QString& memberId);
    // An accepted report of did, to the link that speaks for memberId, naming pullLiveUser
    // ("<member id>$<name>", or empty for none). True when the owed release is to go now.
    bool reported(const QString& did, const QString& memberId, const QString& pullLiveUser);
    // The link came up (again): an owed release goes once more at its first report.
    void linkUp();

    // Whether a hold of did by memberId is written down, and whether it is owed by an earlier run.
    bool isHeld(const QString& did, const QString& memberId) const;
    bool isOwed(const QString& did, const QString& memberId) const;

private:
    struct Hold {
        QString member;
        bool confirmed = false;
    };
    void save();

    std::function<KTUserDefaults&()> m_defaults;
    QHash<QString, Hold> m_holds;
    // Held when this run began, and not registered again since.
    QSet<QString> m_fromEarlierRun;
    // Owed releases already sent since the link last came up.
    QSet<QString> m_sentOnThisLink;
};

#pragma once

#include "messages/KOMessageListsControllerDelegate.h"
#include "recipes/KOCollectController.h"

#include <KTIndexPath.h>
#include <KTTableView.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <algorithm>

class KTNavigationController;
class KTViewController;

// What the personal centre reports: the selected menu entry (its section is the MineMenuIndex).
class KOMineViewControllerDelegate {
public:
    virtual ~KOMineViewControllerDelegate() = default;
    virtual void didSelecteMenuIndexPath(const KTIndexPath& indexPath, const QVariant& parameters) = 0;
};

// Keeps navigation out of the personal centre and its lists: turns a menu selection into the
// page to open and removes deleted rows from a list. Every page it opens is pushed onto the
// navigation controller its root page sat in when the coordinator was made.
class KOMineCoordinator : public QObject,
                          public KOMineViewControllerDelegate,
                          public KOCollectControllerDelegate,
                          public KOMessageListsControllerDelegate {
    Q_OBJECT
public:
    explicit KOMineCoordinator(KTViewController* root, QObject* parent = nullptr);

    KTNavigationController* navigationController() const;

    // A new message centre that hands delegate on to the lists it opens.
    KTViewController*
    instantiateMessageListControllerWithDelegate(KOMessageListsControllerDelegate* delegate);

    // A new favourites page whose delegate is delegate (no screen opens one yet).
    KOCollectController* instantiateCollectControllerWithDelegate(KOCollectControllerDelegate* delegate);

    void didSelecteMenuIndexPath(const KTIndexPath& indexPath, const QVariant& parameters) override;

    // A favourite chosen in the favourites list: its recipe page, opened as a favourite for the
    // bound oven.
    void didSelecteCollectIndexPath(const KTIndexPath& indexPath,
                                    const KOCollectModelPtr& parameters) override;
    // The same from the row model's name, recipe id and cooking time.
    void didSelecteCollect(const QString& name, const QString& cookId, const QString& cookTime);
    // Removed favourites leave the list and the table; their rows slide out to the left.
    void deleteCollect(KTTableView* table, QList<KOCollectModelPtr>& source,
                       const QList<KTIndexPath>& selectRows) override;
    void deleteCenter(KTTableView* table, KOMessageList& source,
                      const QList<KTIndexPath>& selectRows) override;

    // The clean-up after a delete on a list with one row model per section: removes the
    // deleted sections from source, largest first, so the others keep their numbers; sections
    // past the end are skipped. Returns the removed sections in the order they were removed.
    template <class T>
    static QList<int> removeSections(QList<T>& source, const QList<KTIndexPath>& selectRows) {
        QList<int> sections;
        for (const KTIndexPath& ip : selectRows)
            sections.append(ip.section);
        std::sort(sections.begin(), sections.end(), std::greater<int>());
        sections.erase(std::unique(sections.begin(), sections.end()), sections.end());
        QList<int> removed;
        for (int section : sections) {
            if (section >= 0 && section < source.size()) {
                source.removeAt(section);
                removed.append(section);
            }
        }
        return removed;
    }

private:
    void push(KTViewController* page);
    // The table's part of the clean-up: the removed sections leave it.
    void removeRows(KTTableView* table, const QList<int>& removed);
    QPointer<KTNavigationController> m_navigationController;
};

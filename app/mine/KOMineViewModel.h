#pragma once

#include "mine/KOMineModel.h"

#include <KTCommand.h>
#include <KTDisposable.h>

#include <QJsonObject>
#include <QList>
#include <memory>

using KOAssociatedInfos = QList<QJsonObject>;

// The personal centre's view model: mirrors its model's user fields and menu for the page and
// refreshes them from the session; for the linked-accounts page it fetches the outside
// accounts linked to the user and unlinks one.
class KOMineViewModel {
public:
    // Without a model: only the two account commands are meant to be used.
    KOMineViewModel();
    explicit KOMineViewModel(std::shared_ptr<KOMineModel> model);
    ~KOMineViewModel();

    KTObservable<QString> userImage;
    KTObservable<QString> userPlaceholderImage;
    KTObservable<QString> userName;
    KTObservable<QString> userPhone;
    KTObservable<KOMineMenuList> menus;

    std::shared_ptr<KOMineModel> model() const { return m_model; }

    // The linked accounts sorted by "third_type"; absent until the first successful fetch. The
    // linked-accounts page removes an unlinked entry from it directly.
    bool hasAssociatedInfos() const { return m_hasAssociatedInfos; }
    KOAssociatedInfos& associatedInfos() { return m_associatedInfos; }

    // Input ignored; sends whether a session exists, after the user fields are refreshed.
    KTCommand<bool, bool>& updateUserInfoCommand();
    // Input ignored; sends false (nothing) once the list is stored.
    KTCommand<bool, bool>& associatedInfoCommand();
    // Input: the "third_type" of the account to unlink (the row); sends it back on success.
    KTCommand<int, int>& unassociatedInfoCommand();

    // Takes a list answer into associatedInfos (a non-object content keeps the previous list).
    void takeAssociatedInfos(const QJsonValue& content);

private:
    std::shared_ptr<KOMineModel> m_model;
    KOAssociatedInfos m_associatedInfos;
    bool m_hasAssociatedInfos = false;
    std::unique_ptr<KTCommand<bool, bool>> m_updateUserInfoCommand;
    std::unique_ptr<KTCommand<bool, bool>> m_associatedInfoCommand;
    std::unique_ptr<KTCommand<int, int>> m_unassociatedInfoCommand;
    KTDisposeBag m_bag;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

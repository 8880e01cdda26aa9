#pragma once

#include "recipes/KOMenuModel.h"
#include "recipes/KOMenuRequests.h"

#include <KPNetworkResponse.h>
#include <KTCommand.h>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class KTButton;
class KORequestSender;

// Posted after a favourite was added or removed. The payload (userInfo "object") is a list of
// maps {"cookId": id text, "favorite": bool, "favId": ""}.
extern const QString KOFavoriteListNotification; // "cloudcookbook_favoritelist"
// Posted by the favourites list after removals; userInfo "object" holds the removed ids (a
// QStringList), empty after everything was removed.
extern const QString CollectListEmptyNotification; // "CollectListEmptyNotification"

// The recipe list of one page (the recipes tab, the search page), loaded page by page; plus the
// favourite calls the cards and the detail page use, and the builder of a recipe start command.
class KOMenuViewModel : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const KPNetworkResponse&)>;

    // Loads go through sender (the shared HTTP module when null).
    explicit KOMenuViewModel(KORequestSender* sender = nullptr);
    ~KOMenuViewModel() override;

    QList<KOMenuModelPtr>& dataSourceArray() { return m_dataSourceArray; }
    const QList<KOMenuModelPtr>& dataSourceArray() const { return m_dataSourceArray; }
    bool isShowAllPage() const { return m_isShowAllPage; }
    KOMenuRequest* menuRequest();
    // One list load per execution (input ignored); one value on success, an error otherwise.
    KTCommand<QVariant, QVariant>& menuCommand();

    // The page of the last load that succeeded (0 before any): loading more asks for the one after
    // it, so a failed or refused load never makes the list skip a page.
    // A load for another search text starts again from its first page.
    qint64 loadedPageNo() const;

    // Each favourite call goes through sender (the shared HTTP module when null). An addition
    // without a recipe or an oven, and a removal of no recipes, send nothing and never call back.
    static void addCollectionWithGoodId(const QString& cookId, const QString& deviceId, Callback callback,
                                        KORequestSender* sender = nullptr);
    static void deleteCollectionWithGoodsIdList(const QStringList& ids, const QString& deviceId,
                                                Callback callback, KORequestSender* sender = nullptr);
    // Flips the recipe's favourite state on the server; on a 200 answer updates the model and the
    // button and (addNotifi) posts the favourite notification; otherwise shows the failure toast.
    static void addOrDeleteCollectionWith(const KOMenuModelPtr& model, const QString& deviceId,
                                          KTButton* button, bool addNotifi);
    static void postFavoriteChange(const QString& cookId, bool favorite);
    // Whether a favourite call succeeded: the answer's own result code is 200 (the favourites
    // service's success, not the envelope's usual "0"). A transfer that failed after an HTTP 200
    // (a cut body, a content type we do not read) carries 200 as its code as well and is a failure.
    static bool isFavoriteSuccess(const KPNetworkResponse& response);

    // The control fragment that starts a recipe's programme: {"recipeCtrl": {"control_steps":
    // [the chosen programme, its step list parsed], "id", "lang", "name"}, "recipeMenu": 10}.
    // Nothing when the answer does not hold a usable programme at that index.
    static std::optional<QJsonObject> getRecipeControlByRecipeData(const QJsonObject& response, qint32 index);

private:
    // The answer to a request sent for pageNo, with or without search text: values a later,
    // refused execution may have changed on the shared request by the time it arrives.
    void applyResponse(const KPNetworkResponse& response, qint64 pageNo, const QString& recipeName,
                       const KTCommandSink<QVariant>& sink);

    KORequestSender* m_sender;
    QList<KOMenuModelPtr> m_dataSourceArray;
    bool m_isShowAllPage = false;
    qint64 m_loadedPageNo = 0;
    QString m_loadedRecipeName; // the search text of that load
    std::shared_ptr<KOMenuRequest> m_menuRequest;
    std::unique_ptr<KTCommand<QVariant, QVariant>> m_menuCommand;
};

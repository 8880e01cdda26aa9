/*
 * Loads the recipe list page by page, sends favourite changes and builds the start data of a
 * recipe. A page fills in menuRequest() and runs menuCommand(); the command sends that shared
 * request, and applyResponse() folds the answer into the list, the all-pages flag and the loaded
 * page before it signals the sink. A failed load leaves all three as they were, so loadedPageNo()
 * + 1 is the page to ask for next. The favourite calls are static and touch none of this state:
 * their result reaches the model, the button and a notification.
 */
#include "recipes/KOMenuViewModel.h"

#include <KTJson.h>

#include "recipes/KORecipeError.h"
#include "session/KORequestSender.h"
#include "widgets/KPTipsUtil.h"

#include <KPNetworkModule.h>
#include <KTButton.h>
#include <KTLocalization.h>
#include <KTNotificationCenter.h>

#include <QJsonArray>
#include <QJsonDocument>

const QString KOFavoriteListNotification = QStringLiteral("cloudcookbook_favoritelist");
const QString CollectListEmptyNotification = QStringLiteral("CollectListEmptyNotification");

namespace {
// The favourites service answers 200 for success, not the envelope's usual "0".
constexpr qint64 kFavoriteSuccessCode = 200;

} // namespace

KOMenuViewModel::KOMenuViewModel(KORequestSender* sender)
    : m_sender(sender ? sender : KORequestSender::shared()) {}

KOMenuViewModel::~KOMenuViewModel() {
    // The command cancels its running request; it must go before the list it fills.
    m_menuCommand.reset();
}

KOMenuRequest* KOMenuViewModel::menuRequest() {
    if (!m_menuRequest)
        m_menuRequest = std::make_shared<KOMenuRequest>();
    return m_menuRequest.get();
}

KTCommand<QVariant, QVariant>& KOMenuViewModel::menuCommand() {
    if (!m_menuCommand) {
        QPointer<KOMenuViewModel> weak(this);
        m_menuCommand = std::make_unique<KTCommand<QVariant, QVariant>>(
            [weak](const QVariant&, KTCommandSink<QVariant> sink) -> KTDisposable {
                if (!weak) {
                    sink.sendCompleted();
                    return {};
                }
                const KOMenuRequest* request = weak->menuRequest();
                const qint64 pageNo = request->pageNo();
                const QString recipeName = request->recipeName();
                KORequestSender* sender = weak->m_sender;
                const QString requestId = sender->send(
                    weak->m_menuRequest, [weak, sink, pageNo, recipeName](const KPNetworkResponse& response) {
                        if (weak)
                            weak->applyResponse(response, pageNo, recipeName, sink);
                    });
                // Disposing of a running execution cancels its request; the sender is held as a
                // plain pointer, so it has to outlive the command.
                return KTDisposable([sender, requestId]() { sender->cancel(requestId); });
            });
    }
    return *m_menuCommand;
}

qint64 KOMenuViewModel::loadedPageNo() const {
    const KOMenuRequest* request = m_menuRequest.get();
    const QString recipeName = request ? request->recipeName() : QString();
    // After three pages without a search text, setting "soup" gives 0 here, so the search starts
    // at page 1; setting the text back before a search load succeeds gives 3 again.
    return recipeName == m_loadedRecipeName ? m_loadedPageNo : 0;
}

void KOMenuViewModel::applyResponse(const KPNetworkResponse& response, qint64 pageNo,
                                    const QString& recipeName, const KTCommandSink<QVariant>& sink) {
    const bool isMenu = recipeName.isEmpty();
    const QJsonObject content = response.content().toObject();
    if (response.status() != ResponseStatusSuccess) {
        // The page never shows a blank tip; a failure without a code keeps the answer's own.
        sink.sendError(
            KORecipeError::of(response, QStringLiteral("网络错误"),
                              static_cast<int>(KTJson::integer(content.value(QStringLiteral("code")), 0))));
        return;
    }
    const QJsonValue data = content.value(QStringLiteral("data"));
    if (data.isArray()) {
        QList<KOMenuModelPtr> items;
        for (const QJsonValue& v : data.toArray()) {
            KOMenuModelPtr model = KOMenuModel::fromJson(v.toObject());
            model->isMenu = isMenu;
            items.append(model);
        }
        // Page 1 replaces the list, which makes it the reload; any other page is appended in
        // arrival order without a check for duplicates.
        if (pageNo == 1)
            m_dataSourceArray = items;
        else
            m_dataSourceArray.append(items);
        // Unsigned on purpose: a negative total never counts as complete.
        const auto total = static_cast<quint64>(KTJson::integer(content.value(QStringLiteral("total")), 0));
        // With a total of 25 and pages of 10 the flag turns true at the third page, when the list
        // holds 25. A missing total counts as 0 and so ends the paging at once.
        m_isShowAllPage = total <= static_cast<quint64>(m_dataSourceArray.size());
    } else {
        // A success without a data array counts as the end of the list: on page 1 the list becomes
        // empty, on later pages the loaded items stay.
        if (pageNo == 1)
            m_dataSourceArray.clear();
        m_isShowAllPage = true;
    }
    // Stored before the sink is told, so a subscriber that asks for the next page right away reads
    // the new number.
    m_loadedPageNo = pageNo;
    m_loadedRecipeName = recipeName;
    sink.sendValue(QVariant());
    sink.sendCompleted();
}

void KOMenuViewModel::addCollectionWithGoodId(const QString& cookId, const QString& deviceId,
                                              Callback callback, KORequestSender* sender) {
    if (cookId.isEmpty() || deviceId.isEmpty())
        return;
    auto request = std::make_shared<KOMenuAddColRequest>();
    request->setCookId(cookId);
    request->setDeviceId(deviceId);
    (sender ? sender : KORequestSender::shared())->send(request, std::move(callback));
}

void KOMenuViewModel::deleteCollectionWithGoodsIdList(const QStringList& ids, const QString& deviceId,
                                                      Callback callback, KORequestSender* sender) {
    if (ids.isEmpty())
        return;
    auto request = std::make_shared<KOMenuCancelColRequest>();
    // The ids travel as one text, for example ["12","34"], with each id still a quoted string.
    request->setCookIds(
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact)));
    request->setDeviceId(deviceId);
    (sender ? sender : KORequestSender::shared())->send(request, std::move(callback));
}

bool KOMenuViewModel::isFavoriteSuccess(const KPNetworkResponse& response) {
    // Only an answer the server wrote has a parsed body; a failed transfer has none.
    return response.content().isObject() && response.statueCode() == kFavoriteSuccessCode;
}

void KOMenuViewModel::postFavoriteChange(const QString& cookId, bool favorite) {
    const QVariantList list{QVariantMap{{QStringLiteral("cookId"), cookId},
                                        {QStringLiteral("favorite"), favorite},
                                        {QStringLiteral("favId"), QString(QLatin1String(""))}}};
    KTNotificationCenter::defaultCenter().post(KOFavoriteListNotification, nullptr,
                                               QVariantMap{{QStringLiteral("object"), list}});
}

void KOMenuViewModel::addOrDeleteCollectionWith(const KOMenuModelPtr& model, const QString& deviceId,
                                                KTButton* button, bool addNotifi) {
    if (!model)
        return;
    // The direction is fixed at the press, and the answer sets the state to !removing instead of
    // flipping it again. Two presses before the first answer therefore send the same change twice
    // and aim at the same state.
    const bool removing = model->isFavorite();
    QPointer<KTButton> weakButton(button);
    // The closure shares ownership of the model, so the recipe lives until the answer arrives,
    // while the button may be deleted with its page and is only watched.
    auto done = [model, weakButton, addNotifi, removing](const KPNetworkResponse& response) {
        if (!isFavoriteSuccess(response)) {
            const QString msg = response.content().toObject().value(QStringLiteral("msg")).toString();
            KPTipsUtil::showTips(msg.isEmpty() ? QStringLiteral("操作失败，请重试!") : msg);
            return;
        }
        model->setFavorite(!removing);
        if (weakButton)
            weakButton->setSelected(!removing);
        if (addNotifi)
            postFavoriteChange(model->menuID, !removing);
    };
    if (removing)
        deleteCollectionWithGoodsIdList({model->menuID}, deviceId, done);
    else
        addCollectionWithGoodId(model->menuID, deviceId, done);
}

std::optional<QJsonObject> KOMenuViewModel::getRecipeControlByRecipeData(const QJsonObject& response,
                                                                         qint32 index) {
    const QJsonValue dataValue = response.value(QStringLiteral("data"));
    if (!dataValue.isObject())
        return std::nullopt;
    const QJsonObject data = dataValue.toObject();
    const QJsonValue programmesValue = data.value(QStringLiteral("control_steps"));
    if (!programmesValue.isArray())
        return std::nullopt;
    const QJsonArray programmes = programmesValue.toArray();
    if (index < 0 || index >= programmes.size())
        return std::nullopt;
    const QJsonValue programmeValue = programmes.at(index);
    if (!programmeValue.isObject())
        return std::nullopt;
    QJsonObject programme = programmeValue.toObject();
    const QJsonValue stepText = programme.value(QStringLiteral("control_step"));
    if (!stepText.isString())
        return std::nullopt;
    QJsonParseError parseError;
    // The steps come as JSON text inside a string, so they are parsed a second time; a text such
    // as "{}" parses but is no array and is refused.
    const QJsonDocument steps = QJsonDocument::fromJson(stepText.toString().toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !steps.isArray())
        return std::nullopt;
    // Only the copy is changed: the parsed array takes the text's place and the programme's other
    // fields go along as they came.
    programme.insert(QStringLiteral("control_step"), steps.array());
    const QJsonValue id = data.value(QStringLiteral("id"));
    const QJsonValue lang = data.value(QStringLiteral("lang"));
    const QJsonValue name = data.value(QStringLiteral("name"));
    // The id may be a number or a text and is passed on in the type it came; lang and name must be
    // texts but may be empty.
    if (id.isUndefined() || id.isNull() || !lang.isString() || !name.isString())
        return std::nullopt;
    // The result holds a single programme whatever the index: index 1 of three yields a
    // control_steps array of length 1.
    QJsonObject recipeCtrl{{QStringLiteral("control_steps"), QJsonArray{programme}},
                           {QStringLiteral("id"), id},
                           {QStringLiteral("lang"), lang},
                           {QStringLiteral("name"), name}};
    return QJsonObject{{QStringLiteral("recipeCtrl"), recipeCtrl}, {QStringLiteral("recipeMenu"), 10}};
}

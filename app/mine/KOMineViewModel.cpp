/*
 * Carries the model's display fields to the page and wraps the user info refresh and the linked
 * account requests in commands. The refresh writes to the model, whose bindings pass each value on
 * to the fields here, and only then sends its own value, so a listener finds the new data in
 * place. Each command is created on first access and kept, so callers share one instance. Work
 * that finishes late checks a weak reference to m_alive before it touches the view model.
 */
#include "mine/KOMineViewModel.h"

#include "session/KORequestWork.h"
#include "session/KOUserInfo.h"

#include <KTLocalization.h>
#include <KTScheduler.h>

#include <QJsonArray>
#include <algorithm>

KOMineViewModel::KOMineViewModel() = default;

KOMineViewModel::KOMineViewModel(std::shared_ptr<KOMineModel> model) : m_model(std::move(model)) {
    // Without a model there are no bindings, and the refresh command skips the field updates but
    // still sends its value.
    if (!m_model)
        return;
    // One-way bindings: the current value at once, then every change.
    m_bag += m_model->userImage.subscribe([this](const QString& v) { userImage.set(v); });
    m_bag +=
        m_model->userPlaceholderImage.subscribe([this](const QString& v) { userPlaceholderImage.set(v); });
    m_bag += m_model->userName.subscribe([this](const QString& v) { userName.set(v); });
    m_bag += m_model->userPhone.subscribe([this](const QString& v) { userPhone.set(v); });
    // Subscribing builds the menu, so its titles are translated at this moment.
    m_bag += m_model->userMenusSignal().subscribe([this](const KOMineMenuList& v) { menus.set(v); });
}

KOMineViewModel::~KOMineViewModel() {
    *m_alive = false;
}

KTCommand<bool, bool>& KOMineViewModel::updateUserInfoCommand() {
    if (!m_updateUserInfoCommand) {
        std::weak_ptr<bool> alive = m_alive;
        m_updateUserInfoCommand =
            std::make_unique<KTCommand<bool, bool>>([this, alive](const bool&, KTCommandSink<bool> sink) {
                // The work runs on a later turn of the main loop, as the page expects.
                auto handle = std::make_shared<bool>(false);
                KTScheduler::runOnMain([this, alive, sink, handle]() {
                    // Two separate reasons to stop: the execution was disposed of, or the view
                    // model is gone. Neither a value nor a completion is sent then.
                    if (*handle || alive.expired())
                        return;
                    KOUserInfo* info = KOUserInfo::userInfo();
                    if (m_model) {
                        m_model->userImage.set(info->photo());
                        m_model->userPlaceholderImage.set(QStringLiteral("mine_btn_photo"));
                        QString name;
                        if (KOUserInfo::isLogin())
                            name = info->nick_name().isNull() ? KOLocalized(QStringLiteral("未设置昵称"))
                                                              : info->nick_name();
                        else
                            name = KOLocalized(QStringLiteral("未登录"));
                        m_model->userName.set(name);
                        m_model->userPhone.set(info->phone());
                    }
                    sink.sendValue(KOUserInfo::isLogin());
                    sink.sendCompleted();
                });
                // Disposing cannot take the queued work back, so it sets the flag which that work
                // checks first.
                return KTDisposable([handle]() { *handle = true; });
            });
    }
    return *m_updateUserInfoCommand;
}

// Content that is not an object leaves the previous list and the flag untouched, whereas an object
// without a list stores an empty list and marks it as loaded.
void KOMineViewModel::takeAssociatedInfos(const QJsonValue& content) {
    if (!content.isObject())
        return;
    // Absent, null or non-list data all read as "no linked account".
    const QJsonArray rows = content.toObject().value(QStringLiteral("data")).toArray();
    KOAssociatedInfos infos;
    for (const QJsonValue& row : rows)
        infos.append(row.toObject());
    // toVariant().toInt() accepts numbers and numeric strings, and a missing type counts as 0.
    // Rows with types "2", 1 and none end up as none, 1, "2"; rows of equal type keep the order
    // they arrived in.
    std::stable_sort(infos.begin(), infos.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QStringLiteral("third_type")).toVariant().toInt() <
               b.value(QStringLiteral("third_type")).toVariant().toInt();
    });
    m_associatedInfos = infos;
    m_hasAssociatedInfos = true;
}

KTCommand<bool, bool>& KOMineViewModel::associatedInfoCommand() {
    if (!m_associatedInfoCommand) {
        std::weak_ptr<bool> alive = m_alive;
        m_associatedInfoCommand =
            std::make_unique<KTCommand<bool, bool>>([this, alive](const bool&, KTCommandSink<bool> sink) {
                auto request = std::make_shared<KOMineModel>(MineRequestOptionBindInfos);
                return KORequestWork::send(request, [this, alive, sink](const KPNetworkResponse& response) {
                    if (alive.expired())
                        return;
                    if (!response.isSuccess()) {
                        sink.sendError(KORequestWork::errorOf(response));
                        return;
                    }
                    takeAssociatedInfos(response.content());
                    // The value is false on every success and carries no result. Listeners read
                    // the list from the view model, which is why it is stored first.
                    sink.sendValue(false);
                    sink.sendCompleted();
                });
            });
    }
    return *m_associatedInfoCommand;
}

// Sends back the type that was unlinked. The stored list is not changed here, so it keeps the
// entry until associatedInfoCommand has run again.
KTCommand<int, int>& KOMineViewModel::unassociatedInfoCommand() {
    if (!m_unassociatedInfoCommand) {
        m_unassociatedInfoCommand =
            std::make_unique<KTCommand<int, int>>([](const int& thirdType, KTCommandSink<int> sink) {
                auto request = std::make_shared<KOMineModel>(MineRequestOptionUnbindThird);
                request->setThird_type(thirdType);
                // thirdType is captured by value, since the reference passed to the command may be
                // gone when the response arrives. The view model is not used, so no m_alive check
                // is needed.
                return KORequestWork::send(request, [thirdType, sink](const KPNetworkResponse& response) {
                    if (!response.isSuccess()) {
                        sink.sendError(KORequestWork::errorOf(response));
                        return;
                    }
                    sink.sendValue(thirdType);
                    sink.sendCompleted();
                });
            });
    }
    return *m_unassociatedInfoCommand;
}

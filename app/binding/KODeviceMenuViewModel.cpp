/*
 * Builds the commands that carry the oven pages' actions to the cloud. A page subscribes to a
 * command's values and errors, then executes it with an ordered tuple; the command fills a
 * KODeviceMenuModel from that tuple, and KODeviceRequestRun sends it with a function that turns
 * the response into the page's value. Five commands share one factory, while unbinding has its own
 * body because it must also withdraw the message link and restore it if the oven stays bound.
 */
#include "binding/KODeviceMenuViewModel.h"

#include "binding/KODeviceMenuModel.h"
#include "binding/KODeviceRequestRun.h"
#include "binding/KRVDeviceInfoRsp.h"
#include "devicelink/KRVMqttMsgService.h"
#include "session/KOObjectMapper.h"

#include <QJsonObject>

namespace {
using Sink = KTCommandSink<QVariant>;

// The response's content is dropped: for these commands the arrival of a value is itself the news
// of success.
QVariant nothing(const KPNetworkResponse&) {
    return QVariant();
}

// Commands about one oven take its id first. Without it the service would answer as for an oven
// that is gone, and the app would drop the oven it does hold: such a run fails before sending,
// with the text that says what did not happen (a null text: the command needs no oven).
const QString kReadFailed = QStringLiteral("获取设备信息失败");
const QString kChangeFailed = QStringLiteral("操作失败，请重试!");

// Wraps the shared steps of a run: check the oven id, create the request, let fill copy the tuple
// into it, send it. The value function also gets the input, so a command can answer with what it
// was asked.
std::unique_ptr<KODeviceCommand>
makeCommand(uint option, std::function<void(KODeviceMenuModel&, const QVariantList&)> fill,
            std::function<QVariant(const QVariantList&, const KPNetworkResponse&)> value,
            const QString& withoutOven) {
    return std::make_unique<KODeviceCommand>(
        [option, fill, value, withoutOven](const QVariantList& input, Sink sink) {
            // The test is for null, not empty: feedback passes a null QString and skips the check,
            // since its first input is a product id.
            if (!withoutOven.isNull() && input.value(0).toString().isEmpty()) {
                sink.sendError(KTError{0, withoutOven, withoutOven});
                return KTDisposable();
            }
            // A new request for each run, so no property set by an earlier run can travel with
            // this one.
            auto request = std::make_shared<KODeviceMenuModel>(option);
            fill(*request, input);
            return KODeviceRequestRun::send<QVariant>(
                request, sink,
                [input, value](const KPNetworkResponse& response) { return value(input, response); });
        });
}

// Missing, mistyped and truly empty "data" all come out as an empty object; callers that must tell
// them apart ask hasDataObject first.
QJsonObject dataObject(const KPNetworkResponse& response) {
    const QJsonValue content = response.content();
    if (!content.isObject())
        return {};
    const QJsonValue data = content.toObject().value(QStringLiteral("data"));
    return data.isObject() ? data.toObject() : QJsonObject();
}

bool hasDataObject(const KPNetworkResponse& response) {
    const QJsonValue content = response.content();
    return content.isObject() && content.toObject().value(QStringLiteral("data")).isObject();
}
} // namespace

// Walks the keys rather than the answer, so positions hold even when some are missing: with only
// "count_down_switch": 1 present the list is "", 1, "", "", "". The reminder page reads by
// position and takes a list of any other length as a failed read.
QVariant KODeviceMenuViewModel::switchValues(const KPNetworkResponse& response) {
    if (!hasDataObject(response))
        return QVariant();
    const QJsonObject data = dataObject(response);
    QVariantList values;
    for (const QString& key : switchKeys())
        values.append(data.contains(key) ? data.value(key).toVariant()
                                         : QVariant(QString(QLatin1String(""))));
    return values;
}

// The result has two shapes, so a receiver must check which type the variant holds before using
// it.
QVariant KODeviceMenuViewModel::deviceInfoValue(const KPNetworkResponse& response) {
    if (!hasDataObject(response))
        return QVariantList{QString(QLatin1String("")), QString(QLatin1String("")),
                            QString(QLatin1String(""))};
    return QVariant::fromValue(KRVDeviceInfoRsp::fromDictionary(dataObject(response).toVariantMap()));
}

// The order is a contract: the reminder page uses these positions for its rows, its stored states
// and the key it sends. Its second section starts at index 4, "bind_switch".
const QStringList& KODeviceMenuViewModel::switchKeys() {
    static const QStringList keys{QStringLiteral("warm_up_switch"), QStringLiteral("count_down_switch"),
                                  QStringLiteral("cook_finish_switch"),
                                  QStringLiteral("system_upgrade_switch"), QStringLiteral("bind_switch")};
    return keys;
}

// Created on first use and then kept, so a page that subscribes first and executes later reaches
// the same command both times.
KODeviceCommand& KODeviceMenuViewModel::renameCommand() {
    if (!m_rename)
        m_rename = makeCommand(
            DeviceMenuOptionRename,
            [](KODeviceMenuModel& r, const QVariantList& in) {
                r.setDid(in.value(0).toString());
                r.setCustom_device_name(in.value(1).toString());
            },
            [](const QVariantList&, const KPNetworkResponse& response) { return nothing(response); },
            kChangeFailed);
    return *m_rename;
}

KODeviceCommand& KODeviceMenuViewModel::unbindCommand() {
    if (!m_unbind)
        m_unbind = std::make_unique<KODeviceCommand>([](const QVariantList& input, Sink sink) {
            if (input.value(0).toString().isEmpty()) {
                sink.sendError(KTError{0, kChangeFailed, kChangeFailed});
                return KTDisposable();
            }
            // The account's last word to the oven goes while the oven still takes it: once the
            // cloud has let the account go, the oven must not act on it.
            KRVMqttMsgService::share()->leaveOven();
            // Refused, failed or cancelled with its page before the answer: the account is still
            // bound, and the link speaks for it again.
            auto answered = std::make_shared<bool>(false);
            // A copy of the sink with its value and error paths wrapped. The flag is shared
            // because these closures and the disposer outlive this call, and it is set before
            // forwarding, so a receiver that disposes the run in response does not bring the link
            // back after a successful unbind.
            Sink watched = sink;
            watched.sendValue = [sink, answered](const QVariant& value) {
                *answered = true;
                sink.sendValue(value);
            };
            watched.sendError = [sink, answered](const KTError& error) {
                *answered = true;
                // The link is restored before the error goes out, so receivers of the error run
                // after that call.
                KRVMqttMsgService::share()->stayWithOven();
                sink.sendError(error);
            };
            auto request = std::make_shared<KODeviceMenuModel>(DeviceMenuOptionUnbind);
            request->setDid(input.value(0).toString());
            const KTDisposable run = KODeviceRequestRun::send<QVariant>(request, watched, &nothing);
            // Disposal stops the request first, then restores the link only if neither a value nor
            // an error has arrived.
            return KTDisposable([run, answered] {
                run.dispose();
                if (!*answered)
                    KRVMqttMsgService::share()->stayWithOven();
            });
        });
    return *m_unbind;
}

// Sends the same device information request as getmydeviceversionCommand; only the reading of the
// answer differs.
KODeviceCommand& KODeviceMenuViewModel::getSwitchmsgCommand() {
    if (!m_getSwitchmsg)
        m_getSwitchmsg = makeCommand(
            DeviceMenuOptionDeviceInfos,
            [](KODeviceMenuModel& r, const QVariantList& in) { r.setDid(in.value(0).toString()); },
            [](const QVariantList&, const KPNetworkResponse& response) { return switchValues(response); },
            kReadFailed);
    return *m_getSwitchmsg;
}

// The tuple comes back whole because the page needs it to update its row: (did, 2, true,
// "cook_finish_switch") makes it store "1" at position 2. The index itself is not sent; the key
// names the switch to the service.
KODeviceCommand& KODeviceMenuViewModel::switchmsgCommand() {
    if (!m_switchmsg)
        m_switchmsg = makeCommand(
            DeviceMenuOptionUpdateSwitch,
            [](KODeviceMenuModel& r, const QVariantList& in) {
                // The oven's id travels too, so the change reaches only the oven on screen
                // rather than every oven of the account.
                r.setDid(in.value(0).toString());
                // A shorter tuple leaves the value at 0 and the switch type unset.
                if (in.size() > 2)
                    r.setValue(KOObjectMapper::integerValue(in.value(2)));
                if (in.size() > 3)
                    r.setSwitchType(in.value(3).toString());
            },
            [](const QVariantList& input, const KPNetworkResponse&) { return QVariant(input); },
            kChangeFailed);
    return *m_switchmsg;
}

// The one command that runs without an oven, hence the null text in place of a failure message.
KODeviceCommand& KODeviceMenuViewModel::feedbackCommand() {
    if (!m_feedback)
        m_feedback = makeCommand(
            DeviceMenuOptionFeedback,
            [](KODeviceMenuModel& r, const QVariantList& in) {
                r.setProduct_id(KOObjectMapper::integerValue(in.value(0)));
                r.setFeedback_content(in.value(1).toString());
            },
            [](const QVariantList&, const KPNetworkResponse& response) { return nothing(response); },
            QString());
    return *m_feedback;
}

// Kept apart from getSwitchmsgCommand despite the identical request, so each command's subscribers
// receive only the shape they expect.
KODeviceCommand& KODeviceMenuViewModel::getmydeviceversionCommand() {
    if (!m_getmydeviceversion)
        m_getmydeviceversion = makeCommand(
            DeviceMenuOptionDeviceInfos,
            [](KODeviceMenuModel& r, const QVariantList& in) { r.setDid(in.value(0).toString()); },
            [](const QVariantList&, const KPNetworkResponse& response) { return deviceInfoValue(response); },
            kReadFailed);
    return *m_getmydeviceversion;
}

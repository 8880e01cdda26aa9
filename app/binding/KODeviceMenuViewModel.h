#pragma once

#include <KTCommand.h>

class KPNetworkResponse;

#include <QVariant>
#include <QVariantList>
#include <memory>

using KODeviceCommand = KTCommand<QVariantList, QVariant>;

// The device operations of the oven pages, one command each. Inputs are ordered tuples:
// rename (did, name); unbind (did, …); getSwitchmsg (did) gives the five reminder values in
// switch order or nothing; switchmsg (did, index, on, key) gives its input back; feedback
// (product id, text); getmydeviceversion (did) gives a KRVDeviceInfoRsp (as a shared pointer)
// or three empty texts. Each command runs one request at a time. A command about one oven
// (all but feedback) sends nothing when the device id is empty and fails with what did not
// happen: "获取设备信息失败" for the two reads, "操作失败，请重试!" for the three changes.
class KODeviceMenuViewModel {
public:
    KODeviceCommand& renameCommand();
    KODeviceCommand& unbindCommand();
    KODeviceCommand& getSwitchmsgCommand();
    KODeviceCommand& switchmsgCommand();
    KODeviceCommand& feedbackCommand();
    KODeviceCommand& getmydeviceversionCommand();

    // The keys of the reminder switches by index.
    static const QStringList& switchKeys();
    // The values of a successful answer: the five switches (or nothing when the answer's "data"
    // is not an object), and the device record (or three empty texts, likewise).
    static QVariant switchValues(const KPNetworkResponse& response);
    static QVariant deviceInfoValue(const KPNetworkResponse& response);

private:
    std::unique_ptr<KODeviceCommand> m_rename;
    std::unique_ptr<KODeviceCommand> m_unbind;
    std::unique_ptr<KODeviceCommand> m_getSwitchmsg;
    std::unique_ptr<KODeviceCommand> m_switchmsg;
    std::unique_ptr<KODeviceCommand> m_feedback;
    std::unique_ptr<KODeviceCommand> m_getmydeviceversion;
};

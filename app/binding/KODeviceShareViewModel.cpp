/*
 * Turns an oven's device id into a picture of its sharing code: the command sends a
 * KODeviceShareModel request and decodes the answer, or fails at once for an empty id.
 */
#include "binding/KODeviceShareViewModel.h"

#include "binding/KODeviceRequestRun.h"
#include "binding/KODeviceShareModel.h"

#include <QJsonObject>

// Built on the first call and kept, so those who subscribe and those who execute reach the same
// command.
KTCommand<QString, QImage>& KODeviceShareViewModel::deviceInfosCommand() {
    if (!m_command)
        m_command =
            std::make_unique<KTCommand<QString, QImage>>([](const QString& did, KTCommandSink<QImage> sink) {
                // Without the oven's id the service would answer as for an oven that is gone:
                // there is no code to show.
                if (did.isEmpty()) {
                    const QString text = QStringLiteral("二维码加载失败");
                    sink.sendError(KTError{0, text, text});
                    return KTDisposable();
                }
                auto request = std::make_shared<KODeviceShareModel>();
                request->setDid(did);
                return KODeviceRequestRun::send<QImage>(request, sink, [](const KPNetworkResponse& response) {
                    const QJsonValue content = response.content();
                    // An answer of another shape falls through as an empty object and an empty
                    // text, and so arrives as a null image, not as an error.
                    const QJsonObject data = content.isObject()
                                                 ? content.toObject().value(QStringLiteral("data")).toObject()
                                                 : QJsonObject();
                    return KODeviceShareModel::decodeBinary(data.value(QStringLiteral("binary")).toString());
                });
            });
    return *m_command;
}

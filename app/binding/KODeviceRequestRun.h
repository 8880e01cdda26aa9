#pragma once

#include <KPNetworkModule.h>
#include <KPNetworkRequest.h>
#include <KTCommand.h>

#include <QPointer>
#include <memory>

// One command execution that sends one request: the answer with status 0 goes to onSuccess,
// anything else fails the execution with the response's error (its text in the domain, the
// server's code or the HTTP status as the code). Disposing of the execution cancels the request.
namespace KODeviceRequestRun {

KTError errorOf(const KPNetworkResponse& response);

template <class Output>
KTDisposable send(const std::shared_ptr<KPNetworkRequest>& request, KTCommandSink<Output> sink,
                  std::function<Output(const KPNetworkResponse&)> onSuccess) {
    auto done = std::make_shared<bool>(false);
    const QString id = KPNetworkModule::shareModule()->sendRequest(
        request.get(), [request, sink, onSuccess, done](const KPNetworkResponse& response) {
            if (*done)
                return;
            *done = true;
            if (!response.isSuccess()) {
                sink.sendError(errorOf(response));
                return;
            }
            sink.sendValue(onSuccess(response));
            sink.sendCompleted();
        });
    if (id.isNull()) {
        *done = true;
        sink.sendError(KTError{0, QStringLiteral("网络连接失败"), QStringLiteral("网络连接失败")});
        return KTDisposable();
    }
    return KTDisposable([id, done]() {
        if (*done)
            return;
        *done = true;
        KPNetworkModule::shareModule()->cancelRequestWithRequestID(id);
    });
}

} // namespace KODeviceRequestRun

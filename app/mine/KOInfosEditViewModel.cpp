/*
 * Builds the two profile commands, each made on first use and kept for the life of the view model.
 * Running one sends a request and turns its answer into either an error or one value followed by
 * completion. The avatar is cropped, scaled and encoded as JPEG before it is sent, and the same
 * scaled picture comes back with the address.
 */
#include "mine/KOInfosEditViewModel.h"

#include "mine/KOInfosEditRequests.h"
#include "session/KORequestWork.h"
#include "session/KOUserInfo.h"

#include <KPNetworkModule.h>

#include <QBuffer>
#include <QPainter>

KOInfosEditViewModel::KOInfosEditViewModel() = default;
KOInfosEditViewModel::~KOInfosEditViewModel() = default;

KTCommand<QString, bool>& KOInfosEditViewModel::modifyNickNameCommand() {
    if (!m_nickName) {
        m_nickName =
            std::make_unique<KTCommand<QString, bool>>([](const QString& name, KTCommandSink<bool> sink) {
                auto request = std::make_shared<KOInfosEditNickName>();
                request->setNick_name(name);
                request->setRequestMethod(RequestMethodPut);
                request->setRequestContenType(RequestContentTypeForm);
                return KORequestWork::send(request, [sink](const KPNetworkResponse& response) {
                    if (!response.isSuccess()) {
                        sink.sendError(KORequestWork::errorOf(response));
                        return;
                    }
                    sink.sendValue(true);
                    sink.sendCompleted();
                });
            });
    }
    return *m_nickName;
}

QImage KOInfosEditViewModel::scaledPhoto(const QImage& image) {
    QImage scaled(120, 120, QImage::Format_RGB32);
    // White shows where the picture is transparent, since the target has no alpha; a null picture
    // leaves the whole square white.
    scaled.fill(Qt::white);
    QPainter p(&scaled);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The avatar is shown square: the middle square of the picture is kept, so nothing is
    // stretched (the picker hands over whatever shape the photo has).
    const int side = qMin(image.width(), image.height());
    // A 4000 x 3000 picture has side 3000 and offsets 500 and 0, so 500 columns are left out on
    // either side.
    const QRect middle((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    p.drawImage(QRect(0, 0, 120, 120), image, middle);
    return scaled;
}

QByteArray KOInfosEditViewModel::jpegBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null picture writes nothing, and the returned bytes are empty.
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

KTCommand<QImage, KOUploadedPhoto>& KOInfosEditViewModel::uploadUserPhotoCommand() {
    if (!m_photo) {
        m_photo = std::make_unique<KTCommand<QImage, KOUploadedPhoto>>([](const QImage& input,
                                                                          KTCommandSink<KOUploadedPhoto>
                                                                              sink) {
            const QImage scaled = scaledPhoto(input);
            auto request = std::make_shared<KOInfosEditPhoto>();
            request->setRequestMethod(RequestMethodPost);
            request->setRequestContenType(RequestContentTypeMultipart);
            request->setRequestHeader({{QStringLiteral("token"), KOUserInfo::userInfo()->token()}});
            // Shared by the answer and the disposable, so that an answer arriving after a cancel
            // sends nothing into the sink.
            auto cancelled = std::make_shared<bool>(false);
            // The module gets a bare pointer; the shared one captured by the answer's callback
            // keeps the request alive as long as that callback is held.
            const QString requestId = KPNetworkModule::shareModule()->requestMultipartData(
                request.get(), jpegBytes(scaled), [](qint64, qint64) {},
                [request, cancelled, sink, scaled](const KPNetworkResponse& response) {
                    if (*cancelled)
                        return;
                    if (!response.isSuccess()) {
                        sink.sendError(KORequestWork::errorOf(response));
                        return;
                    }
                    // Anything but a string under data, or no data at all, gives an empty address;
                    // the upload still counts as a success.
                    const QJsonValue data = response.content().toObject().value(QStringLiteral("data"));
                    sink.sendValue(KOUploadedPhoto{scaled, data.isString() ? data.toString() : QString()});
                    sink.sendCompleted();
                },
                QStringLiteral("image.jpg"), QStringLiteral("image/jpeg"));
            return KTDisposable([cancelled, requestId]() {
                if (*cancelled)
                    return;
                *cancelled = true;
                // The flag is already set here, so an answer delivered during this call is dropped
                // too.
                KPNetworkModule::shareModule()->cancelRequestWithRequestID(requestId);
            });
        });
    }
    return *m_photo;
}

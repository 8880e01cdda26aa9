/*
 * Sets up the GET request for a sharing code and turns the Base64 text of its answer back into a
 * picture.
 */
#include "binding/KODeviceShareModel.h"

#include "session/KRVUrlCode.h"

#include <QImage>
#include <QUrl>

KODeviceShareModel::KODeviceShareModel() {
    setRequestURL(KRVUrlCode::m_users_user_bind_bind_qr_code());
    setRequestMethod(RequestMethodGet);
    setRequestContenType(RequestContentTypeJson);
    setRequestSerializer(RequestSerializerTypePlain);
}

QImage KODeviceShareModel::decodeBinary(const QString& binary) {
    if (binary.isEmpty())
        return QImage();
    // Percent-decoding keeps "+" as it is, which Base64 needs.
    QString text = QUrl::fromPercentEncoding(binary.toUtf8()).trimmed();
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char(' '));
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    // Bytes that no image format can read give a null QImage, the same result as empty text.
    return QImage::fromData(bytes);
}

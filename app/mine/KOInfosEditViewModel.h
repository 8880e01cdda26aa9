#pragma once

#include <KTCommand.h>

#include <QImage>
#include <QString>
#include <memory>

// The new avatar as the upload reports it: the picture as sent and its address on the server.
struct KOUploadedPhoto {
    QImage image;
    QString address;
};

// The profile commands of the account and nickname pages. They only talk to the server:
// storing the result in the session and telling the user is the page's business.
class KOInfosEditViewModel {
public:
    KOInfosEditViewModel();
    ~KOInfosEditViewModel();

    // Input: the new nickname. Sends true on success.
    KTCommand<QString, bool>& modifyNickNameCommand();
    // Input: the picture. Uploads it as a 120 x 120 JPEG at quality 0.8, labelled "image.jpg",
    // "image/jpeg". The address is empty when the answer carried none.
    KTCommand<QImage, KOUploadedPhoto>& uploadUserPhotoCommand();

    // The picture as uploaded: the whole picture drawn into a 120 x 120 square.
    static QImage scaledPhoto(const QImage& image);
    static QByteArray jpegBytes(const QImage& image);

private:
    std::unique_ptr<KTCommand<QString, bool>> m_nickName;
    std::unique_ptr<KTCommand<QImage, KOUploadedPhoto>> m_photo;
};

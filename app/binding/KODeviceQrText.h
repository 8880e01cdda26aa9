#pragma once

#include <QJsonValue>
#include <QString>

// What the binding flow reads out of an oven's QR code. The oven shows its binding key in one of
// three forms: a JSON object, a web address with the key as its first query item, or the JSON
// text in Base64 written backwards. The scan page accepts or rejects the raw text; the binding
// page then finds the key in what was accepted.
class KODeviceQrText {
public:
    // The scanned text turned into what the binding page is handed: JSON (object or array) and
    // web addresses that name a "deviceId" pass unchanged; anything else is taken as the
    // encoded form and decoded. A null text means the code is unusable.
    static QString handleScannerResult(const QString& text);

    // Reverses a text by UTF-16 code units.
    static QString reverseString(const QString& text);
    // Base64 that skips characters outside the alphabet; null when the bytes are not valid
    // Base64 or not valid UTF-8.
    static QString dencodeBase64String(const QString& text);

    // The binding key in an accepted text, in the JSON type the code gives it (the address form's
    // is text); ok is false when the text carries none.
    static QJsonValue bindingKey(const QString& qrCodeMessage, bool* ok);
    // The oven's device id the text names ("deviceId" of the JSON form or of the address's
    // query); empty when it names none.
    static QString deviceId(const QString& qrCodeMessage);
};

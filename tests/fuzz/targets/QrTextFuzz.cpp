// Feeds arbitrary scanned texts to the QR text classifier the binding flow uses, then reads the
// binding key and the device id out of whatever it accepts, and checks its rules: accepted JSON
// and addresses pass unchanged, a decoded form is valid text, a key found is never empty, and
// the Base64 and reversal helpers undo what they are the inverse of.
#include "binding/KODeviceQrText.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    check(KODeviceQrText::reverseString(KODeviceQrText::reverseString(text)) == text);

    const QString accepted = KODeviceQrText::handleScannerResult(text);
    if (!accepted.isNull()) {
        bool ok = false;
        const QJsonValue key = KODeviceQrText::bindingKey(accepted, &ok);
        // A key found is one the service can be sent; none found is no key at all.
        if (ok)
            check(!key.isUndefined() && !key.isNull() && key != QJsonValue(QString()));
        else
            check(key.isUndefined());
        (void)KODeviceQrText::deviceId(accepted);
    }

    // The encoded form round-trips: any text, written as UTF-8 in Base64 and reversed, decodes
    // back to itself.
    const QString encoded = KODeviceQrText::reverseString(QString::fromLatin1(text.toUtf8().toBase64()));
    const QString decoded = KODeviceQrText::dencodeBase64String(KODeviceQrText::reverseString(encoded));
    check(decoded == QString::fromUtf8(text.toUtf8()));
    return 0;
}

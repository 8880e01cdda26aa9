#pragma once

#include <QString>

// Small text operations used across the app, and the persistent identifier of this phone.
class KOStringUtil {
public:
    // Every percent escape replaced by the character it encodes (UTF-8); "+" stays "+". An
    // escape sequence that is not valid UTF-8 gives a null string.
    static QString URLDecodedString(const QString& text);
    // MD5 of the UTF-8 bytes, 32 lower-case hexadecimal characters.
    static QString md5String(const QString& text);
    // The value with at most length fraction digits (at least one integer digit), rounded half
    // to even, in the current locale, without grouping: 2.5 -> "2.5", 2.0 -> "2", 0.25 -> "0.2".
    static QString stringWithDecimal(double value, int length);

    // The secret-store item that keeps this phone's identifier.
    static const QString DeviceIdentifierService; // "Rudev_Edod"
    static const QString DeviceIdentifierAccount; // "Rudev_Edod_ID"
    // The MD5 of this phone's identifier, a UUID made and stored on the first call; null when the
    // secret store fails.
    static QString uniqueDeviceIdentifier();
};

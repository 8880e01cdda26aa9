/*
 * Converts raw connection numbers to enums and enums to log-style text; out-of-range numbers give
 * no value.
 */
#include "devicelink/KRVClientDelagte.h"

std::optional<KRVConnAck> KRVConnAckFromRaw(int raw) {
    // Checked while still an int: cast first to the 8-bit enum, 256 would wrap to 0 and read as
    // accepted.
    if (raw < 0 || raw > 6)
        return std::nullopt;
    return KRVConnAck(raw);
}

QString KRVConnAckText(KRVConnAck ack) {
    static const char* const texts[] = {"accept",
                                        "unacceptableProtocolVersion",
                                        "identifierRejected",
                                        "serverUnavailable",
                                        "badUsernameOrPassword",
                                        "notAuthorized",
                                        "reserved"};
    // The enum value is the index, so the texts must keep the enum's order and length.
    return QString::fromLatin1(texts[ack]);
}

std::optional<KRVClientConnState> KRVClientConnStateFromRaw(int raw) {
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return KRVClientConnState(raw);
}

QString KRVClientConnStateText(KRVClientConnState state) {
    static const char* const texts[] = {"initial", "connecting", "connected", "disconnected"};
    return QString::fromLatin1(texts[state]);
}

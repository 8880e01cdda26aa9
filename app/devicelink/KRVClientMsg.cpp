/*
 * Builds a message from text or raw bytes, keeping either as bytes, and decodes them back to text
 * on request.
 */
#include "devicelink/KRVClientMsg.h"

#include <QStringDecoder>

KRVClientMsg::KRVClientMsg(const QString& topic, const QString& string, KRVQOS qos, bool retained, bool dup)
    : m_qos(qos), m_dup(dup), m_topic(topic), m_payload(string.toUtf8()), m_retained(retained) {}

KRVClientMsg::KRVClientMsg(const QString& topic, const QByteArray& payload, KRVQOS qos, bool retained,
                           bool dup)
    : m_qos(qos), m_dup(dup), m_topic(topic), m_payload(payload), m_retained(retained) {}

std::optional<QString> KRVClientMsg::string() const {
    // Stateless decoding counts a sequence cut off at the end as an error, so a lone byte C3 gives
    // no text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(m_payload);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

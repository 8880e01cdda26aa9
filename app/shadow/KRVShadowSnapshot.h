#pragma once

#include "shadow/KRVShadow.h"

#include <QJsonObject>
#include <memory>

// One received report as the gateway keeps it: the normalised dictionary (what the gateway
// compares by "version" and hands on) together with the model read from it. The model is read
// once, when the snapshot is made, and shared read-only by every page that shows the report, so
// no page parses the same document again. Copying a snapshot is cheap.
class KRVShadowSnapshot {
public:
    // No report yet (pages still get a model: the one read from an empty dictionary).
    KRVShadowSnapshot();
    explicit KRVShadowSnapshot(const QJsonObject& dict);

    bool isNull() const { return m_null; }
    const QJsonObject& dict() const { return m_dict; }
    const KRVShadow& shadow() const { return *m_shadow; }
    std::shared_ptr<const KRVShadow> sharedShadow() const { return m_shadow; }

    // The same report: the same dictionary (the model follows from it).
    bool operator==(const KRVShadowSnapshot& other) const {
        return m_null == other.m_null && (m_shadow == other.m_shadow || m_dict == other.m_dict);
    }

private:
    QJsonObject m_dict;
    std::shared_ptr<const KRVShadow> m_shadow;
    bool m_null = true;
};

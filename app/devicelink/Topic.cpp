#include "devicelink/Topic.h"

#include <array>

namespace {
const std::array<const char*, 13> kShadowRaw = {"/get",
                                                "/get/accepted",
                                                "/get/rejected",
                                                "/update",
                                                "/update/accepted",
                                                "/update/rejected",
                                                "/update/delta",
                                                "/update/documents",
                                                "/delete",
                                                "/delete/accepted",
                                                "/delete/rejected",
                                                "/pub/desired",
                                                "/sub/reported"};
const QString kPrefix = QStringLiteral("$krv/iot/");
} // namespace

QString Topic::rawValue(Shadow shadow) {
    return QString::fromLatin1(kShadowRaw.at(size_t(shadow)));
}
QString Topic::rawValue(Biz) {
    return QStringLiteral("biz_event");
}
QString Topic::rawValue(Sys) {
    return QStringLiteral("sys_update");
}

std::optional<Topic::Shadow> Topic::shadowFromRaw(const QString& raw) {
    for (size_t i = 0; i < kShadowRaw.size(); ++i)
        if (raw == QLatin1String(kShadowRaw[i]))
            return Shadow(i);
    return std::nullopt;
}

std::optional<Topic::Biz> Topic::bizFromRaw(const QString& raw) {
    return raw == rawValue(BizEVENT) ? std::optional<Biz>(BizEVENT) : std::nullopt;
}

std::optional<Topic::Sys> Topic::sysFromRaw(const QString& raw) {
    return raw == rawValue(SysUPDATE) ? std::optional<Sys>(SysUPDATE) : std::nullopt;
}

QString Topic::getShadowTopic(const QString& uid, const QString& did, Shadow type) {
    if (uid.isEmpty())
        return kPrefix + did + QStringLiteral("/shadow") + rawValue(type);
    return kPrefix + uid + QLatin1Char('/') + did + QStringLiteral("/shadow") + rawValue(type);
}

QString Topic::getBizTopic(const QString& did, const QString& uid) {
    return kPrefix + uid + QLatin1Char('/') + did + QStringLiteral("/biz/event");
}

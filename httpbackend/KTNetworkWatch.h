#pragma once

#include <KTReachability.h>

#include <QNetworkInformation>
#include <QObject>
#include <functional>

// The platform's network information read as a KTReachability status, and followed. Written for
// any source with QNetworkInformation's readings and change signals.
namespace KTNetworkWatch {

// Reachable over Wi-Fi while unknown or without a source; over mobile data when that is the
// medium of a reachable network.
template <class Info> KTReachability::Status statusOf(const Info* info) {
    if (!info)
        return KTReachability::StatusViaWiFi;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return KTReachability::StatusNotReachable;
    case QNetworkInformation::Reachability::Unknown:
        return KTReachability::StatusViaWiFi;
    default:
        break;
    }
    return info->transportMedium() == QNetworkInformation::TransportMedium::Cellular
               ? KTReachability::StatusViaWWAN
               : KTReachability::StatusViaWiFi;
}

// Calls changed with the status at every change of reachability, and of the medium: a move
// between Wi-Fi and mobile data that stays online changes the status too.
template <class Info> void follow(Info* info, QObject* context, std::function<void(int status)> changed) {
    if (!info || !changed)
        return;
    const auto report = [info, changed] { changed(statusOf(info)); };
    QObject::connect(info, &Info::reachabilityChanged, context, report);
    QObject::connect(info, &Info::transportMediumChanged, context, report);
}

} // namespace KTNetworkWatch

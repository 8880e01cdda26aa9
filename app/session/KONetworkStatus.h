#pragma once

#include <KTObservable.h>

// The network status the app reads.
enum NetworkStatus : int {
    NetworkStatusUnknown = -1,
    NetworkStatusNotReachable = 0,
    NetworkStatusCellular = 1,
    NetworkStatusWiFi = 2,
};

// The last status the network monitor reported (NetworkStatus); 0 before the first report.
class KONetworkStatus {
public:
    static const KTObservable<int>& observable();
    static int value();
    // The monitor's report, and a test hook.
    static void set(int status);
};

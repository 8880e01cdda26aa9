/*
 * Keeps one process-wide observable status, created on first use, which set changes and the
 * readers poll or watch.
 */
#include "session/KONetworkStatus.h"

namespace {
KTObservable<int>& status() {
    static KTObservable<int> s{NetworkStatusNotReachable};
    return s;
}
} // namespace

const KTObservable<int>& KONetworkStatus::observable() {
    return status();
}

int KONetworkStatus::value() {
    return status().value();
}

void KONetworkStatus::set(int value) {
    status().set(value);
}

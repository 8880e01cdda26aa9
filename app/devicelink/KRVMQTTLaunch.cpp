#include "devicelink/KRVMQTTLaunch.h"

KRVMQTTLaunch* KRVMQTTLaunch::shareLaunch() {
    static KRVMQTTLaunch* launch = new KRVMQTTLaunch;
    return launch;
}

void KRVMQTTLaunch::executeCommand() {}

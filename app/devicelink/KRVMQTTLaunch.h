#pragma once

#include "shell/LaunchCommand.h"

#include <functional>

// The last start-up command: brings the device link up and down with the session's current
// oven. The device link fills it in; the shell runs it in its place in the start-up order.
class KRVMQTTLaunch : public LaunchCommand {
public:
    static KRVMQTTLaunch* shareLaunch();

    void executeCommand() override;

    std::function<void()> updateRootViewController;

private:
    KRVMQTTLaunch() = default;
};

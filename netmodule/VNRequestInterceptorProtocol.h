#pragma once

#include <optional>

class KPNetworkRequest;

// A request interceptor has a say in whether a request goes out. An interceptor that does not
// override needRequestWithRequest (answers nullopt) has no say.
class VNRequestInterceptorProtocol {
public:
    virtual ~VNRequestInterceptorProtocol() = default;
    // true: send it (ends the vote); false: refuse unless a later interceptor says true.
    virtual std::optional<bool> needRequestWithRequest(KPNetworkRequest* request) {
        (void)request;
        return std::nullopt;
    }
};

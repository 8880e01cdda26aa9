#pragma once

class KPNetworkResponse;

// A response interceptor sees each finished record before the caller's completion; it cannot
// stop the delivery.
class VNResponseInterceptorProtocol {
public:
    virtual ~VNResponseInterceptorProtocol() = default;
    virtual void validatorResponse(const KPNetworkResponse& response) = 0;
};

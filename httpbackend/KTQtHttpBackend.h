#pragma once

#include <KTHttpBackend.h>

// KTHttpBackend on Qt Network: the library's one instance, handed to kit by
// korvel_http_backend().
class KTQtHttpBackend : public KTHttpBackend {
public:
    static KTQtHttpBackend* instance();

    KTHttpClient* createClient(QObject* parent) override;
    bool loadReachability() override;
    int reachability() override;
    void watchReachability(QObject* context, std::function<void(int status)> changed) override;
};

extern "C" Q_DECL_EXPORT KTHttpBackend* korvel_http_backend();

#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace httplib {
struct Response;
}

// The push service as the testbed plays it. An installation of the app holds one stream open (a
// long HTTPS answer of server-sent events) carrying its registration id and the alias it set,
// opened under the account's session, so a stream only ever hears the pushes of the account whose
// session opened it. A push for an account goes to every open stream of that account's live
// sessions; nothing is kept for an installation that is not listening, as a push service drops a
// notification it cannot deliver (the message box keeps the reminder).
class TBCloudPush {
public:
    TBCloudPush() = default;
    ~TBCloudPush();
    TBCloudPush(const TBCloudPush&) = delete;
    TBCloudPush& operator=(const TBCloudPush&) = delete;

    // Answers the request with the stream of this installation. A second stream of the same
    // registration id replaces the first.
    void open(httplib::Response& res, long long userId, const std::string& token,
              const std::string& registrationId, const std::string& alias);
    // Queues one notification (a JSON object) on the streams of the user opened under one of
    // liveTokens; returns how many streams took it.
    int deliver(long long userId, const std::string& notification, const std::set<std::string>& liveTokens);
    // Ends every stream (the server is stopping): their handlers return at once.
    void stop();

private:
    struct Channel {
        long long userId = 0;
        std::string token;
        std::string registrationId;
        std::string alias;
        std::vector<std::string> frames; // waiting to be written
        bool closed = false;
    };

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<Channel>> m_channels;
    bool m_stopping = false;
};

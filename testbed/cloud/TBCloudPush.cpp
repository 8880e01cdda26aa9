/*
 * Holds an event stream open for each listening installation and writes queued notifications to
 * it. open() registers a Channel and gives the response a provider that the HTTP library calls
 * again and again on a worker thread; deliver() only queues frames and wakes the waiting
 * providers, which do the writing. m_mutex guards the channel list, the channels' frames and
 * closed flags, and m_stopping. A channel leaves the list through its own stream's release
 * callback, so other code just marks it closed.
 */
#include "TBCloudPush.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

namespace {
// A line now and then keeps a quiet stream from looking dead to the proxies and timers between,
// and shows this side when the installation has gone (the write fails).
constexpr auto kKeepAlive = std::chrono::seconds(15);
} // namespace

TBCloudPush::~TBCloudPush() {
    stop();
}

void TBCloudPush::open(httplib::Response& res, long long userId, const std::string& token,
                       const std::string& registrationId, const std::string& alias) {
    // Shared, because the list and both callbacks below hold it, and the callbacks run after
    // open() has returned.
    auto channel = std::make_shared<Channel>();
    channel->userId = userId;
    channel->token = token;
    channel->registrationId = registrationId;
    channel->alias = alias;
    // The first event tells the installation that it is registered and listening.
    channel->frames.push_back("event: registered\ndata: " +
                              nlohmann::json{{"registrationId", registrationId}, {"alias", alias}}.dump() +
                              "\n\n");
    {
        std::lock_guard lock(m_mutex);
        // A replaced stream is only marked here; its own worker sees the flag, ends the response
        // and takes it off the list.
        for (auto& other : m_channels)
            if (other->registrationId == registrationId)
                other->closed = true;
        m_channels.push_back(channel);
    }
    m_wake.notify_all();
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, channel](size_t, httplib::DataSink& sink) {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, kKeepAlive,
                            [&] { return m_stopping || channel->closed || !channel->frames.empty(); });
            if (m_stopping || channel->closed) {
                lock.unlock();
                sink.done();
                return true;
            }
            // The frames move into a local text so that the lock is free during the write: a slow
            // client then holds up neither deliver() nor the other streams.
            std::string out;
            for (const std::string& frame : channel->frames)
                out += frame;
            channel->frames.clear();
            if (out.empty())
                out = ": keep-alive\n\n";
            lock.unlock();
            if (!sink.write(out.data(), out.size())) {
                std::lock_guard again(m_mutex);
                channel->closed = true;
                return false;
            }
            return true;
        },
        [this, channel](bool) {
            std::lock_guard lock(m_mutex);
            channel->closed = true;
            m_channels.erase(std::remove(m_channels.begin(), m_channels.end(), channel), m_channels.end());
        });
}

int TBCloudPush::deliver(long long userId, const std::string& notification,
                         const std::set<std::string>& liveTokens) {
    int taken = 0;
    {
        std::lock_guard lock(m_mutex);
        for (auto& channel : m_channels) {
            if (channel->closed || channel->userId != userId)
                continue;
            // A stream of a session that ended (signed out, taken over) hears nothing more, and
            // closes.
            if (!liveTokens.count(channel->token)) {
                channel->closed = true;
                continue;
            }
            channel->frames.push_back("event: notification\ndata: " + notification + "\n\n");
            ++taken;
        }
    }
    m_wake.notify_all();
    return taken;
}

// m_stopping is never reset, so a stream opened after this ends at its first turn.
void TBCloudPush::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
}

#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>

struct sqlite3;

// The cloud's state in one SQLite file. Every statement is prepared and every value is bound as a
// parameter: nothing a client sends is ever spliced into SQL text.
class TBCloudStore {
public:
    TBCloudStore() = default;
    ~TBCloudStore();
    TBCloudStore(const TBCloudStore&) = delete;
    TBCloudStore& operator=(const TBCloudStore&) = delete;

    bool open(const std::string& path, std::string* error);

    // Rows as JSON objects keyed by column name; params bind in order (text, integer, real, null).
    nlohmann::json query(const std::string& sql, const nlohmann::json& params = nlohmann::json::array());
    // The first row, or null.
    nlohmann::json queryOne(const std::string& sql, const nlohmann::json& params = nlohmann::json::array());
    // Number of rows changed; -1 on an error (logged).
    int exec(const std::string& sql, const nlohmann::json& params = nlohmann::json::array());
    long long lastInsertId();

    // Serialises a group of statements that must see each other's effects.
    std::recursive_mutex& mutex() { return m_mutex; }

private:
    bool migrate(std::string* error);

    sqlite3* m_db = nullptr;
    std::recursive_mutex m_mutex;
};

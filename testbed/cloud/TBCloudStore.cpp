/*
 * Runs SQL text with JSON parameters over one SQLite connection and hands the results back as
 * JSON. open() readies the file and the connection and then creates the tables through exec(), so
 * it has to succeed before other calls are made. query() and exec() follow the same path: take the
 * mutex, prepare, bind through bindAll(), step to the end, and let a Statement release the
 * prepared statement on whichever way out is taken. An SQL text that cannot be prepared or bound
 * is logged to stderr; query() then returns an empty array, the same as for no match, while exec()
 * returns -1.
 */
#include "TBCloudStore.h"

#include "TBPrivateFile.h"

#include <sqlite3.h>

#include <cstdio>

using nlohmann::json;

namespace {

// Ties the prepared statement to a scope, so early returns release it too. Finalizing a null
// pointer does nothing, which covers a prepare that failed.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Binds the elements in order, counting from 1 as SQLite numbers its parameters: ["a", 7] puts "a"
// at the first placeholder and 7 at the second. Placeholders left over stay NULL; a surplus value
// fails the bind and gives false.
bool bindAll(sqlite3_stmt* stmt, const json& params) {
    int index = 1;
    for (const auto& p : params) {
        int rc = SQLITE_OK;
        if (p.is_null())
            rc = sqlite3_bind_null(stmt, index);
        else if (p.is_boolean())
            rc = sqlite3_bind_int64(stmt, index, p.get<bool>() ? 1 : 0);
        else if (p.is_number_integer() || p.is_number_unsigned())
            rc = sqlite3_bind_int64(stmt, index, p.get<long long>());
        else if (p.is_number_float())
            rc = sqlite3_bind_double(stmt, index, p.get<double>());
        else if (p.is_string()) {
            const auto& s = p.get_ref<const std::string&>();
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the text need not outlive this
            // call. The explicit byte count keeps text with embedded zero bytes whole.
            rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        } else {
            // Arrays and objects are stored as their JSON text. query() returns them as plain
            // strings, so the reader has to parse them again.
            const std::string s = p.dump();
            rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            return false;
        ++index;
    }
    return true;
}

} // namespace

// SQLite usually hands out a connection even when opening fails, so this also closes the one left
// by an unsuccessful open().
TBCloudStore::~TBCloudStore() {
    if (m_db)
        sqlite3_close(m_db);
}

bool TBCloudStore::open(const std::string& path, std::string* error) {
    // The database and the files SQLite keeps beside it are opened by name: a link planted at one
    // of them is removed, and the database is made anew where it was, rather than written through.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        TBPrivateFile::removeLink(path + suffix);
    // Sessions and codes are the user's alone: SQLite makes its companions with the database's mode.
    if (!TBPrivateFile::makePrivate(path) ||
        sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        *error = "cannot open " + path;
        return false;
    }
    // A lock held by another connection is waited for up to 2000 ms before a statement fails as
    // busy.
    sqlite3_busy_timeout(m_db, 2000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA foreign_keys=ON");
    return migrate(error);
}

// Can run at each start, since existing tables are skipped. For the same reason a column added to
// a text below does not reach a database that already has the table; that needs an ALTER TABLE of
// its own.
bool TBCloudStore::migrate(std::string* error) {
    // The keys carry rules: a user has at most one binding per did, and a favorite belongs to a
    // did, not to a user. UNIQUE on phone still admits several users without one, because SQLite
    // treats NULLs as distinct.
    static const char* schema[] = {
        "CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY AUTOINCREMENT, phone TEXT UNIQUE,"
        " password TEXT, nick_name TEXT, photo TEXT, lang TEXT, created_time TEXT)",
        "CREATE TABLE IF NOT EXISTS sessions (token TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
        " mobile_id TEXT, created_ms INTEGER, expires_ms INTEGER, revoked INTEGER DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS codes (id INTEGER PRIMARY KEY AUTOINCREMENT, phone TEXT, purpose INTEGER,"
        " code TEXT, created_ms INTEGER, expires_ms INTEGER, used INTEGER DEFAULT 0, verified_ms INTEGER "
        "DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS third_accounts (third_type INTEGER, third_code TEXT, user_id INTEGER,"
        " created_time TEXT, PRIMARY KEY (third_type, third_code))",
        "CREATE TABLE IF NOT EXISTS devices (did TEXT PRIMARY KEY, bind_key TEXT UNIQUE, product_id INTEGER,"
        " product_model TEXT, product_pic_url TEXT, device_os_version TEXT, device_ecu_version TEXT,"
        " device_app_version TEXT, deviceExplain TEXT, region TEXT, deviceType TEXT, model TEXT, orgName "
        "TEXT,"
        " device_number INTEGER, created_time TEXT)",
        "CREATE TABLE IF NOT EXISTS bindings (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER, did "
        "TEXT,"
        " custom_device_name TEXT, bind_time TEXT, created_time TEXT, updated_time TEXT,"
        " warm_up_switch TEXT DEFAULT '1', cook_finish_switch TEXT DEFAULT '1', count_down_switch TEXT "
        "DEFAULT '1',"
        " system_upgrade_switch TEXT DEFAULT '1', bind_switch TEXT DEFAULT '1', UNIQUE (user_id, did))",
        "CREATE TABLE IF NOT EXISTS share_keys (share_key TEXT PRIMARY KEY, did TEXT, user_id INTEGER,"
        " expires_ms INTEGER)",
        "CREATE TABLE IF NOT EXISTS feedback (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER,"
        " product_id INTEGER, content TEXT, created_time TEXT)",
        "CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT)",
        "CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER, did "
        "TEXT,"
        " biz_type TEXT, event_code TEXT, alert TEXT, title TEXT, content TEXT, read_flag TEXT DEFAULT '0',"
        " type TEXT, lang TEXT, created_time TEXT, updated_time TEXT)",
        "CREATE TABLE IF NOT EXISTS message_seeds (user_id INTEGER PRIMARY KEY)",
        "CREATE TABLE IF NOT EXISTS favorites (did TEXT, cook_id TEXT, created_ms INTEGER,"
        " PRIMARY KEY (did, cook_id))",
    };
    for (const char* sql : schema) {
        if (exec(sql) < 0) {
            *error = std::string("schema: ") + sqlite3_errmsg(m_db);
            return false;
        }
    }
    return true;
}

json TBCloudStore::query(const std::string& sql, const json& params) {
    // The error text read below belongs to the connection, so the lock also keeps it this call's
    // own. The mutex is recursive, so a caller already holding mutex() can enter.
    std::lock_guard lock(m_mutex);
    json rows = json::array();
    Statement s;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s.stmt, nullptr) != SQLITE_OK ||
        !bindAll(s.stmt, params)) {
        std::fprintf(stderr, "cloud: sql error: %s\n", sqlite3_errmsg(m_db));
        return rows;
    }
    while (sqlite3_step(s.stmt) == SQLITE_ROW) {
        json row = json::object();
        const int n = sqlite3_column_count(s.stmt);
        for (int i = 0; i < n; ++i) {
            const char* name = sqlite3_column_name(s.stmt, i);
            // The stored value decides the JSON type, not the request: warm_up_switch is TEXT and
            // comes back as "1", while revoked is INTEGER and comes back as the number 0.
            switch (sqlite3_column_type(s.stmt, i)) {
            case SQLITE_INTEGER:
                row[name] = static_cast<long long>(sqlite3_column_int64(s.stmt, i));
                break;
            case SQLITE_FLOAT:
                row[name] = sqlite3_column_double(s.stmt, i);
                break;
            case SQLITE_NULL:
                row[name] = nullptr;
                break;
            default:
                row[name] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, i)),
                                        static_cast<size_t>(sqlite3_column_bytes(s.stmt, i)));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The whole result is fetched before the first row is taken, so a LIMIT in the SQL saves work on
// large tables.
json TBCloudStore::queryOne(const std::string& sql, const json& params) {
    json rows = query(sql, params);
    return rows.empty() ? json() : rows[0];
}

int TBCloudStore::exec(const std::string& sql, const json& params) {
    std::lock_guard lock(m_mutex);
    Statement s;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s.stmt, nullptr) != SQLITE_OK ||
        !bindAll(s.stmt, params)) {
        std::fprintf(stderr, "cloud: sql error: %s\n", sqlite3_errmsg(m_db));
        return -1;
    }
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    }
    // Broken constraints surface here, such as a second user with the same phone.
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "cloud: sql error: %s\n", sqlite3_errmsg(m_db));
        return -1;
    }
    return sqlite3_changes(m_db);
}

// Another insert on this connection would change the answer; hold mutex() across the exec() and
// this call when threads share the store.
long long TBCloudStore::lastInsertId() {
    std::lock_guard lock(m_mutex);
    return sqlite3_last_insert_rowid(m_db);
}

#include "parley/storage/sqlite.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "base/files.hpp"

namespace tindral::sql {
namespace {

constexpr int kBusyTimeoutMs = 2000;
constexpr mode_t kOwnerOnly = 0600;

/// Creates the file, or takes the rights of others from it and from what an earlier connection
/// left beside it. SQLite gives the files that it makes later the mode of the database.
void keep_to_owner(const std::filesystem::path& path) {
    if (const UniqueFd file = open_file(path, O_RDWR | O_CREAT, kOwnerOnly)) {
        ::fchmod(file.get(), kOwnerOnly);
    }
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        ::chmod((path.string() + companion).c_str(), kOwnerOnly);
    }
}

}  // namespace

Query::~Query() {
    sqlite3_reset(statement_);
}

bool Query::run() {
    return statement_ != nullptr && sqlite3_step(statement_) == SQLITE_DONE;
}

bool Query::changed_a_row() {
    return run() && sqlite3_changes(sqlite3_db_handle(statement_)) > 0;
}

bool Query::next_row() {
    return statement_ != nullptr && sqlite3_step(statement_) == SQLITE_ROW;
}

void Query::bind_text(int index, std::string_view value) {
    if (statement_ != nullptr) {
        // A null pointer, which an empty view may hold, would bind NULL.
        sqlite3_bind_text64(statement_, index, value.empty() ? "" : value.data(), value.size(),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
    }
}

void Query::bind_integer(int index, std::int64_t value) {
    if (statement_ != nullptr) {
        sqlite3_bind_int64(statement_, index, value);
    }
}

std::string Query::text(int index) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
    return bytes != nullptr ? bytes : "";
}

std::int64_t Query::integer(int index) const {
    return sqlite3_column_int64(statement_, index);
}

void Database::Release::operator()(sqlite3* connection) const {
    sqlite3_close(connection);
}

void Database::Release::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

bool Database::open(const std::filesystem::path& path) {
    if (is_open()) {
        return true;
    }
    keep_to_owner(path);
    sqlite3* connection = nullptr;
    const int status = sqlite3_open_v2(path.c_str(), &connection,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    connection_.reset(connection);
    if (status != SQLITE_OK) {
        close();
        return false;
    }
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
    // One at a time: a file system without support for the first still gets the others.
    exec("PRAGMA journal_mode=WAL;");
    exec("PRAGMA synchronous=NORMAL;");
    exec("PRAGMA foreign_keys=ON;");
    return true;
}

void Database::close() {
    statements_.clear();
    connection_.reset();
}

bool Database::exec(const char* sql) {
    return is_open() &&
           sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Query Database::prepared(std::string_view sql) const {
    if (const auto known = statements_.find(sql); known != statements_.end()) {
        return Query(known->second.get());
    }
    sqlite3_stmt* statement = nullptr;
    if (is_open() && sqlite3_prepare_v2(connection_.get(), sql.data(), static_cast<int>(sql.size()),
                                        &statement, nullptr) == SQLITE_OK) {
        statements_.emplace(sql, statement);
    }
    return Query(statement);
}

Transaction::Transaction(const Database& database, Begin begin)
    : database_(database),
      pending_(database.prepared(begin == Begin::Immediate ? "BEGIN IMMEDIATE" : "BEGIN").run()) {}

Transaction::~Transaction() {
    if (pending_) {
        database_.prepared("ROLLBACK").run();
    }
}

bool Transaction::commit() {
    const bool committed = pending_ && database_.prepared("COMMIT").run();
    pending_ = pending_ && !committed;
    return committed;
}

}  // namespace tindral::sql

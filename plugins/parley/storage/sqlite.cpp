/*
 * Wraps an SQLite connection, its prepared statements and its transactions. Opening narrows the
 * file's rights, connects, checks the content and, when the file is refused, moves it aside and
 * tries once more with a new one. After that, `prepared` hands out short-lived queries that borrow
 * cached statements and give them back reset. Queries leave the reason of a failure in the
 * database object, where `problem` finds it. A query must be gone before its database is closed,
 * because closing finalizes the statement it points to.
 */
#include "parley/storage/sqlite.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/files.hpp"

namespace tindral::sql {
namespace {

constexpr int kBusyTimeoutMs = 2000;
constexpr mode_t kOwnerOnly = 0600;
// The `-shm` file is not listed because `move_aside` deletes it: it is only an index that SQLite
// rebuilds from the log.
constexpr const char* kJournals[] = {"-wal", "-journal"};

bool present(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

/// The system's reason in the form of a sentence's middle: "no space left on device".
std::string lowered_first(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

std::string problem_of(sqlite3* connection) {
    if (connection == nullptr) {
        return "out of memory";
    }
    // Extended codes keep the primary code in the low byte: 778, a failed write, becomes 10,
    // `SQLITE_IOERR`.
    const int code = sqlite3_errcode(connection) & 0xff;
    // A full disk is reported without the system's error number. Other errors than those of the
    // file system leave in place a number that an earlier, unrelated call set.
    const int system = code == SQLITE_FULL ? ENOSPC
                       : code == SQLITE_IOERR || code == SQLITE_CANTOPEN
                           ? sqlite3_system_errno(connection)
                           : 0;
    return lowered_first(system != 0 ? std::strerror(system) : sqlite3_errmsg(connection));
}

/// Creates the file, or takes the rights of others from it and from what an earlier connection
/// left beside it. SQLite gives the files that it makes later the mode of the database.
void keep_to_owner(const std::filesystem::path& path) {
    // The mode given here counts only for a file that is created; the `fchmod` narrows one that
    // existed before.
    if (const UniqueFd file = open_file(path, O_RDWR | O_CREAT, kOwnerOnly)) {
        ::fchmod(file.get(), kOwnerOnly);
    }
    // Through a link the mode would be another file's to lose.
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        if (const UniqueFd file = open_file(path.string() + companion, O_RDONLY | O_NOFOLLOW)) {
            ::fchmod(file.get(), kOwnerOnly);
        }
    }
}

}  // namespace

// A reset makes the cached statement ready for its next use but keeps the bound values, so each
// use has to bind all its parameters again. For a null statement it does nothing.
Query::~Query() {
    sqlite3_reset(statement_);
}

int Query::step() {
    const int status = statement_ != nullptr ? sqlite3_step(statement_) : SQLITE_MISUSE;
    const bool failed = status != SQLITE_ROW && status != SQLITE_DONE;
    // Without a statement there is no connection to ask, and the reason that `prepared` noted
    // stays in place.
    if (failed && statement_ != nullptr && problem_ != nullptr) {
        *problem_ = problem_of(sqlite3_db_handle(statement_));
    }
    // One error marks the query for good, so `failed` can be asked after a whole loop of reads.
    failed_ |= failed;
    return status;
}

bool Query::run() {
    return step() == SQLITE_DONE;
}

// SQLite counts the rows of the last finished insert, update or delete, so the count is read only
// after this statement has finished, and means something only for those three kinds.
bool Query::changed_a_row() {
    return run() && sqlite3_changes(sqlite3_db_handle(statement_)) > 0;
}

bool Query::next_row() {
    return step() == SQLITE_ROW;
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

// Reads the current row, so a step must have yielded one before. NULL comes back as an empty
// string.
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

// The loop runs a second time only after the refused file was renamed, so that round meets a new
// file. A database in memory is not retried.
bool Database::open(const std::filesystem::path& path, const Recognizer& is_ours) {
    if (is_open()) {
        return true;
    }
    set_aside_as_.clear();
    open_problem_.clear();
    const bool in_memory = path == kInMemory;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!in_memory) {
            keep_to_owner(path);
        }
        if (!connect(path)) {
            return false;
        }
        // Three outcomes: true goes on, false moves the file aside, and no value gives up without
        // touching it.
        const std::optional<bool> fits = usable(is_ours);
        if (fits.value_or(false)) {
            break;
        }
        // The reason is fetched before `close`, because `problem` asks the connection only while
        // it is open.
        open_problem_ = fits ? "it is damaged or belongs to another program" : problem();
        close();
        // What cannot even be examined may be fine: it is left for a later run.
        if (!fits || in_memory || attempt > 0 || !move_aside(path)) {
            return false;
        }
    }
    // One at a time: a file system without support for the first still gets the others.
    exec("PRAGMA journal_mode=WAL;");
    // With the write-ahead log this setting spares a sync at each commit; a power cut may cost the
    // latest commits but does not damage the file.
    exec("PRAGMA synchronous=NORMAL;");
    // SQLite keeps this setting per connection, so it is made at every opening.
    exec("PRAGMA foreign_keys=ON;");
    return true;
}

bool Database::connect(const std::filesystem::path& path) {
    sqlite3* connection = nullptr;
    const int status = sqlite3_open_v2(path.c_str(), &connection,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands out a connection even when opening fails. Owning it at once lets the
    // error be read from it and gets it closed.
    connection_.reset(connection);
    if (status != SQLITE_OK) {
        open_problem_ = problem_of(connection);
        close();
        return false;
    }
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
    last_problem_.clear();
    return true;
}

// `quick_check` answers with the single row "ok" for a sound file. Corruption, or a file that is
// no database, gives false; other errors, such as a lock held elsewhere, give no value. The
// recognizer is asked only after the check has passed.
std::optional<bool> Database::usable(const Recognizer& is_ours) const {
    Query check = prepared("PRAGMA quick_check");
    std::string verdict;
    const bool checked = check.read_row(verdict);
    const int status = sqlite3_errcode(connection_.get()) & 0xff;
    if (!checked && status != SQLITE_CORRUPT && status != SQLITE_NOTADB) {
        return std::nullopt;
    }
    return checked && verdict == "ok" && (!is_ours || is_ours(*this));
}

bool Database::move_aside(const std::filesystem::path& path) {
    std::string kept = path.string() + ".damaged";
    // Finds the first free name: with `.damaged` and `.damaged-2` taken, the file becomes
    // `.damaged-3`, and no earlier copy is overwritten.
    for (int copy = 2; present(kept); ++copy) {
        kept = path.string() + ".damaged-" + std::to_string(copy);
    }
    std::error_code error;
    std::filesystem::rename(path, kept, error);
    if (error) {
        open_problem_ += "; it cannot be set aside: " + lowered_first(error.message());
        return false;
    }
    // A journal left beside a new file would be taken for its own.
    for (const char* journal : kJournals) {
        // The result is not looked at, since either journal may simply not exist.
        std::filesystem::rename(path.string() + journal, kept + journal, error);
    }
    std::filesystem::remove(path.string() + "-shm", error);
    set_aside_as_ = kept;
    return true;
}

std::string Database::problem() const {
    if (!is_open()) {
        return open_problem_;
    }
    // The noted reason goes first, because SQLite's own error text changes with later calls on the
    // connection.
    return last_problem_.empty() ? problem_of(connection_.get()) : last_problem_;
}

void Database::roll_back() const {
    if (is_open()) {
        // Calls SQLite directly instead of `exec`, which would overwrite the noted reason if the
        // rollback failed.
        sqlite3_exec(connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// Replaces the wait that `connect` sets, so it has to be called again after each opening.
void Database::set_lock_wait(int milliseconds) {
    if (is_open()) {
        sqlite3_busy_timeout(connection_.get(), milliseconds);
    }
}

// Gives 0 for a new file and also when the version cannot be read.
std::int64_t Database::user_version() const {
    std::int64_t version = 0;
    prepared("PRAGMA user_version").read_row(version);
    return version;
}

std::optional<std::vector<std::string>> Database::tables() const {
    Query query = prepared(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    std::vector<std::string> names;
    for (std::string name; query.read_row(name);) {
        names.push_back(name);
    }
    // An error halfway through gives nothing rather than a list that is too short.
    return query.failed() ? std::nullopt : std::optional(names);
}

bool Database::has_columns(std::string_view table,
                           std::span<const std::string_view> columns) const {
    Query query = prepared("SELECT name FROM pragma_table_info(?1)");
    query.bind(table);
    std::vector<std::string> present;
    for (std::string name; query.read_row(name);) {
        present.push_back(name);
    }
    return !query.failed() && std::ranges::all_of(columns, [&](std::string_view column) {
        return std::ranges::find(present, column) != present.end();
    });
}

bool migrate(Database& database, const char* schema, std::span<const char* const> steps) {
    // At once a writer, so that two processes that open one file do not both migrate it.
    Transaction transaction(database, Transaction::Begin::Immediate);
    std::size_t version = 0;
    database.prepared("PRAGMA user_version").read_row(version);
    // The schema runs at every migration, even for a file at the last version, so its statements
    // must tolerate tables that exist.
    bool done = database.exec(schema);
    // With three steps, a file at version 1 gets `steps[1]` and `steps[2]` and is stamped 3. A
    // version beyond the last step runs none and stays as it is.
    for (; done && version < steps.size(); ++version) {
        done = database.exec(steps[version]);
    }
    const std::string stamp = "PRAGMA user_version = " + std::to_string(version);
    return done && database.exec(stamp.c_str()) && transaction.commit();
}

bool holds_only(const Database& database, std::span<const TableShape> shapes) {
    const std::optional<std::vector<std::string>> tables = database.tables();
    if (!tables) {
        return false;
    }
    // No tables but a version other than 0 means that somebody else has marked the file.
    if (tables->empty()) {
        return database.user_version() == 0;
    }
    return std::ranges::all_of(*tables, [&](const std::string& table) {
        const auto shape = std::ranges::find(shapes, table, &TableShape::name);
        return shape != shapes.end() && database.has_columns(table, shape->columns);
    });
}

// Statements go first: `sqlite3_close` refuses to close a connection that still has unfinalized
// ones.
void Database::close() {
    statements_.clear();
    connection_.reset();
}

bool Database::exec(const char* sql) {
    if (!is_open()) {
        return false;
    }
    if (sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        last_problem_ = problem_of(connection_.get());
        return false;
    }
    return true;
}

// The text of the SQL is the key of the cache. A statement that fails to prepare is not kept, so
// the next call tries again, and the query returned here fails at every step.
Query Database::prepared(std::string_view sql) const {
    if (const auto known = statements_.find(sql); known != statements_.end()) {
        return Query(known->second.get(), &last_problem_);
    }
    sqlite3_stmt* statement = nullptr;
    if (is_open() && sqlite3_prepare_v2(connection_.get(), sql.data(), static_cast<int>(sql.size()),
                                        &statement, nullptr) == SQLITE_OK) {
        statements_.emplace(sql, statement);
    } else if (is_open()) {
        last_problem_ = problem_of(connection_.get());
    }
    return Query(statement, &last_problem_);
}

// SQLite refuses a BEGIN inside an open transaction. `pending_` is then false, and this object
// neither commits nor rolls back the outer one.
Transaction::Transaction(const Database& database, Begin begin)
    : database_(database),
      pending_(database.prepared(begin == Begin::Immediate ? "BEGIN IMMEDIATE" : "BEGIN").run()) {}

Transaction::~Transaction() {
    if (pending_) {
        database_.roll_back();
    }
}

bool Transaction::commit() {
    const bool committed = pending_ && database_.prepared("COMMIT").run();
    // A COMMIT that fails leaves the transaction pending, so the destructor rolls it back.
    pending_ = pending_ && !committed;
    return committed;
}

}  // namespace tindral::sql

// The one SQLite wrapper behind the trust store, the chat database and the attachment store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tindral::sql {

/// The path that opens a database in memory, which goes when it is closed.
inline constexpr const char* kInMemory = ":memory:";

/// One use of a prepared statement. It is reset when this object goes, so that a finished read
/// holds no transaction open. A query whose statement could not be prepared fails every step.
/// A read that ends early because of an error says so in `failed`, so that a damaged file is not
/// taken for one without rows.
///
/// Values are texts, integers or enumerations; an unsigned 64-bit one is stored with its bits.
class Query {
public:
    /// A failing step leaves its reason in `problem`, before anything else can replace it.
    explicit Query(sqlite3_stmt* statement, std::string* problem = nullptr)
        : statement_(statement), problem_(problem) {}
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query();

    /// Sets the parameters ?1, ?2, ... in order.
    template <class... Value>
    Query& bind(const Value&... values) {
        int index = 0;
        (bind_one(++index, values), ...);
        return *this;
    }

    /// Steps to the next row and reads its first columns; false, with nothing read, at the end.
    template <class... Value>
    bool read_row(Value&... columns) {
        if (!next_row()) {
            return false;
        }
        [[maybe_unused]] int index = 0;
        (read_one(index++, columns), ...);
        return true;
    }

    bool finds_a_row() { return next_row(); }

    /// Runs a statement that yields no rows; true when it finished.
    bool run();
    bool changed_a_row();

    /// Whether a step ended in an error rather than in a row or at the end.
    bool failed() const { return failed_; }

private:
    template <class Value>
    void bind_one(int index, const Value& value) {
        if constexpr (std::is_convertible_v<Value, std::string_view>) {
            bind_text(index, value);
        } else {
            bind_integer(index, static_cast<std::int64_t>(value));
        }
    }

    template <class Value>
    void read_one(int index, Value& value) const {
        if constexpr (std::is_same_v<Value, std::string>) {
            value = text(index);
        } else {
            value = static_cast<Value>(integer(index));
        }
    }

    void bind_text(int index, std::string_view value);
    void bind_integer(int index, std::int64_t value);
    bool next_row();
    /// The result of one step, noting an error.
    int step();
    std::string text(int index) const;
    std::int64_t integer(int index) const;

    sqlite3_stmt* statement_;
    std::string* problem_;
    bool failed_ = false;
};

class Database;

/// Tells whether a file that opened is one of ours; it is asked before anything is written.
using Recognizer = std::function<bool(const Database&)>;

/// A connection with its prepared statements. While it is closed, every query fails.
class Database {
public:
    /// Opens or creates the file with a write-ahead log and enforced foreign keys. The file and
    /// its journals are for the owner's eyes alone. Does nothing when a file is open already.
    ///
    /// Nothing is written before the file has passed a quick integrity check and `is_ours`. A
    /// file that fails either is renamed NAME.damaged (or NAME.damaged-2, ...) with its journal,
    /// and a new one is made in its place; `set_aside_as` then names the copy. ":memory:" opens a
    /// database that lives as long as the connection.
    bool open(const std::filesystem::path& path, const Recognizer& is_ours = {});
    void close();
    bool is_open() const { return connection_ != nullptr; }

    /// Where the last `open` put a file that it would not use; empty when it put none aside.
    const std::filesystem::path& set_aside_as() const { return set_aside_as_; }
    /// Why the last `open`, or while open the last statement that failed, failed, in words for
    /// the user: the system's reason when there is one, as in "no space left on device". A
    /// rollback that fails after it does not replace it.
    std::string problem() const;

    std::int64_t user_version() const;
    /// The names of the tables, or nothing when they cannot be read.
    std::optional<std::vector<std::string>> tables() const;
    bool has_columns(std::string_view table, std::span<const std::string_view> columns) const;

    /// Runs a batch of statements without parameters.
    bool exec(const char* sql);

    /// The statement is prepared on first use and kept. It serves one query at a time.
    Query prepared(std::string_view sql) const;

    /// Ends the open transaction, if any; its failure is no news, since the error that led here
    /// may have ended the transaction already.
    void roll_back() const;

    /// How long a write waits for another connection's lock. A history on the frame thread waits
    /// only briefly, and tries again later.
    void set_lock_wait(int milliseconds);

private:
    struct Release {
        void operator()(sqlite3* connection) const;
        void operator()(sqlite3_stmt* statement) const;
    };

    bool connect(const std::filesystem::path& path);
    /// Whether the open file may be used; nothing when that cannot even be found out.
    std::optional<bool> usable(const Recognizer& is_ours) const;
    bool move_aside(const std::filesystem::path& path);

    std::unique_ptr<sqlite3, Release> connection_;
    std::filesystem::path set_aside_as_;
    std::string open_problem_;
    mutable std::string last_problem_;
    mutable std::map<std::string, std::unique_ptr<sqlite3_stmt, Release>, std::less<>> statements_;
};

/// Makes the statements of a scope one transaction, which is rolled back unless it is committed.
class Transaction {
public:
    /// An immediate transaction takes the write lock at once, and so never has to give up a read
    /// when another connection wrote in the meantime.
    enum class Begin { Deferred, Immediate };

    explicit Transaction(const Database& database, Begin begin = Begin::Deferred);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    bool commit();

private:
    const Database& database_;
    bool pending_;
};

/// A table that a file of ours may hold, with the columns that it has at least.
struct TableShape {
    std::string_view name;
    std::span<const std::string_view> columns;
};

/// Makes the tables as they were first made, then takes the file from its user_version to the
/// last one, the step at index N from version N to N + 1; all in one transaction.
bool migrate(Database& database, const char* schema, std::span<const char* const> steps);

/// True for a file without tables at version 0, or one whose tables are all among `shapes`, each
/// with its columns.
bool holds_only(const Database& database, std::span<const TableShape> shapes);

}  // namespace tindral::sql

// The one SQLite wrapper behind the trust store, the chat database and the attachment store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace tindral::sql {

/// One use of a prepared statement. It is reset when this object goes, so that a finished read
/// holds no transaction open. A query whose statement could not be prepared fails every step.
///
/// Values are texts, integers or enumerations; an unsigned 64-bit one is stored with its bits.
class Query {
public:
    explicit Query(sqlite3_stmt* statement) : statement_(statement) {}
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
    std::string text(int index) const;
    std::int64_t integer(int index) const;

    sqlite3_stmt* statement_;
};

/// A connection with its prepared statements. While it is closed, every query fails.
class Database {
public:
    /// Opens or creates the file with a write-ahead log and enforced foreign keys. The file and
    /// its journals are for the owner's eyes alone. Does nothing when a file is open already.
    bool open(const std::filesystem::path& path);
    void close();
    bool is_open() const { return connection_ != nullptr; }

    /// Runs a batch of statements without parameters.
    bool exec(const char* sql);

    /// The statement is prepared on first use and kept. It serves one query at a time.
    Query prepared(std::string_view sql) const;

private:
    struct Release {
        void operator()(sqlite3* connection) const;
        void operator()(sqlite3_stmt* statement) const;
    };

    std::unique_ptr<sqlite3, Release> connection_;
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

}  // namespace tindral::sql

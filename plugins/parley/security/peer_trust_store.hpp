#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parley/security/trust.hpp"
#include "parley/storage/sqlite.hpp"

namespace tindral::security {

/// Times are milliseconds since the epoch.
struct PeerTrustRecord {
    IdentityKind identity_kind{};
    std::string identity_key;
    std::string public_key;
    std::string display_name;
    std::string local_alias;
    TrustState trust_state{};
    std::string verification;
    PermissionMask permissions{};
    std::int64_t created_ms = 0;
    std::int64_t last_seen_ms = 0;
    std::int64_t verified_ms = 0;
    std::string notes;
    /// Where the device's latest session came from while it was trusted; empty if none did.
    std::string verified_address;

    bool operator==(const PeerTrustRecord&) const = default;
};

/// The node id that the record's public key gives; nothing when it holds no key.
std::optional<std::uint64_t> node_of(const PeerTrustRecord& record);

std::filesystem::path default_trust_db_path();

/// Keeps the user's decisions about peers, and takes none itself. While it is closed it finds
/// nothing and every change fails.
///
/// A decision (an upsert, a change of trust or permissions, a removal) that cannot be written
/// while the store is open still holds for this run: it is answered false, kept in memory, found
/// by `lookup`, and written by `keep_pending`.
class PeerTrustStore {
public:
    /// Creates the file, but not its folder. A file that is damaged or not a trust store is set
    /// aside, and a new one made in its place. A file that cannot be prepared is closed again.
    bool open(const std::filesystem::path& path);
    void close() {
        db_.close();
        pending_.clear();
        ++revision_;
    }
    bool is_open() const { return db_.is_open(); }
    /// Why the last `open` failed.
    const std::string& problem() const { return problem_; }
    /// Why the last change that failed did.
    std::string write_problem() const { return db_.problem(); }
    /// Where the last `open` put a file that it would not use; empty when it put none aside.
    const std::filesystem::path& set_aside_as() const { return db_.set_aside_as(); }

    [[nodiscard]] sql::Transaction transaction() const { return sql::Transaction(db_); }
    /// How long a change waits for another process's lock before it fails.
    void set_lock_wait(int milliseconds) { db_.set_lock_wait(milliseconds); }

    /// A record that exists keeps its `created_ms`.
    bool upsert(const PeerTrustRecord& record);

    std::optional<PeerTrustRecord> lookup(IdentityKind kind, std::string_view key) const;
    bool exists(IdentityKind kind, std::string_view key) const;
    /// The first device seen whose fingerprint begins with this short one.
    std::optional<PeerTrustRecord> find_device(std::string_view short_fingerprint) const;
    /// The most recently seen first.
    std::vector<PeerTrustRecord> load_all() const;

    // Each is false for a key without a record.
    bool set_trust(IdentityKind kind, std::string_view key, TrustState state);
    bool set_alias(IdentityKind kind, std::string_view key, std::string_view alias);
    bool set_permissions(IdentityKind kind, std::string_view key, PermissionMask permissions);
    bool update_last_seen(IdentityKind kind, std::string_view key, std::int64_t time_ms);
    bool set_verified_address(IdentityKind kind, std::string_view key, std::string_view address);
    bool remove(IdentityKind kind, std::string_view key);

    /// Keeps, of the records that hold no decision of the user (no trust state, alias, notes or
    /// verification), the `keep` seen most recently and those that `is_kept` names; removes the
    /// rest. Returns how many went.
    std::size_t prune_undecided(std::size_t keep,
                                const std::function<bool(const PeerTrustRecord&)>& is_kept);

    /// Whether some decisions are held in memory alone.
    bool has_pending() const { return !pending_.empty(); }
    /// Writes the decisions held in memory; true when none is left.
    bool keep_pending();

    /// Changes with every decision that the store records, so that a caller may keep answers.
    std::uint64_t revision() const { return revision_; }

private:
    template <class Value>
    bool set_column(const char* column, IdentityKind kind, std::string_view key, Value value);

    bool changed(bool result) {
        revision_ += result ? 1 : 0;
        return result;
    }
    /// A decision about the key was written, or failed and is now held: nothing when removed.
    bool decided(IdentityKind kind, std::string_view key, bool written,
                 std::optional<PeerTrustRecord> outcome);
    bool write(const PeerTrustRecord& record);
    bool erase(IdentityKind kind, std::string_view key);
    bool set_decided_column(IdentityKind kind, std::string_view key,
                            const std::function<void(PeerTrustRecord&)>& change);

    sql::Database db_;
    std::map<std::pair<IdentityKind, std::string>, std::optional<PeerTrustRecord>> pending_;
    std::string problem_;
    std::uint64_t revision_ = 0;
};

}  // namespace tindral::security

/*
 * Keeps one row per peer identity in an SQLite table, and beside it a map, pending_, of decisions
 * whose write failed. Changes of trust or permissions, upserts and removals pass through decided,
 * which raises the revision and either clears or fills the map entry for the key. The alias, the
 * last-seen time and the verified address go straight to the row instead. lookup asks the map
 * before the table, so a held decision counts at once, and keep_pending later tries to write what
 * is held.
 */
#include "parley/security/peer_trust_store.hpp"

#include "parley/security/peer_crypto.hpp"
#include "parley/storage/paths.hpp"

namespace tindral::security {
namespace {

// The table as it was first made; kMigrations changes it.
constexpr const char* kSchema = R"(
    CREATE TABLE IF NOT EXISTS peer_trust (
        identity_kind INTEGER NOT NULL DEFAULT 0,
        identity_key  TEXT    NOT NULL DEFAULT '',
        public_key    TEXT    NOT NULL DEFAULT '',
        display_name  TEXT    NOT NULL DEFAULT '',
        local_alias   TEXT    NOT NULL DEFAULT '',
        trust_state   INTEGER NOT NULL DEFAULT 0,
        verification  TEXT    NOT NULL DEFAULT '',
        permissions   INTEGER NOT NULL DEFAULT 0,
        created_ms    INTEGER NOT NULL DEFAULT 0,
        last_seen_ms  INTEGER NOT NULL DEFAULT 0,
        verified_ms   INTEGER NOT NULL DEFAULT 0,
        notes         TEXT    NOT NULL DEFAULT '',
        PRIMARY KEY (identity_kind, identity_key)))";

// The one at index N takes a file from version N, its user_version, to N + 1.
constexpr const char* kMigrations[] = {
    // A trusted device is looked for first where it was verified, also after a restart.
    "ALTER TABLE peer_trust ADD COLUMN verified_address TEXT NOT NULL DEFAULT ''",
};

// The values follow the table's column order, with verified_address thirteenth because ALTER TABLE
// appends its column. created_ms, ?9, is left out of the update, which is how a known peer keeps
// its first time.
constexpr const char* kUpsert = R"(
    INSERT INTO peer_trust VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)
    ON CONFLICT(identity_kind, identity_key) DO UPDATE SET
        public_key = ?3, display_name = ?4, local_alias = ?5, trust_state = ?6, verification = ?7,
        permissions = ?8, last_seen_ms = ?10, verified_ms = ?11, notes = ?12,
        verified_address = ?13)";

constexpr const char* kLookup =
    "SELECT * FROM peer_trust WHERE identity_kind = ?1 AND identity_key = ?2";

// What a file must hold to be taken for a trust store: the table of the first version, with the
// columns that it had then.
constexpr std::string_view kColumns[] = {
    "identity_kind", "identity_key", "public_key", "display_name", "local_alias", "trust_state",
    "verification",  "permissions",  "created_ms", "last_seen_ms", "verified_ms", "notes"};
constexpr sql::TableShape kTables[] = {{"peer_trust", kColumns}};
constexpr std::string_view kAddressColumn[] = {"verified_address"};

// Runs before the migrations, so a file at version 0 is accepted without verified_address, which
// migrate is about to add.
bool is_trust_store(const sql::Database& database) {
    // The column that the first migration added must be there in a file that says it has it.
    return sql::holds_only(database, kTables) &&
           (database.user_version() == 0 || database.has_columns("peer_trust", kAddressColumn));
}

/// Calls `use` with the record's members in the order of the table's columns.
template <class Record, class Use>
bool with_columns(Record& r, Use use) {
    // SELECT * and kUpsert both depend on this order. A new column must be appended here as well
    // as by a migration, and needs its own parameter in kUpsert.
    return use(r.identity_kind, r.identity_key, r.public_key, r.display_name, r.local_alias,
               r.trust_state, r.verification, r.permissions, r.created_ms, r.last_seen_ms,
               r.verified_ms, r.notes, r.verified_address);
}

std::optional<PeerTrustRecord> next_record(sql::Query& query) {
    PeerTrustRecord record;
    const bool found = with_columns(record, [&](auto&... all) { return query.read_row(all...); });
    return found ? std::optional(std::move(record)) : std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> node_of(const PeerTrustRecord& record) {
    PublicKey key{};
    return hex_decode(record.public_key, key) ? std::optional(derive_node_id(key)) : std::nullopt;
}

std::filesystem::path default_trust_db_path() {
    return plugin::parley::data_file("peer_security.db");
}

bool PeerTrustStore::open(const std::filesystem::path& path) {
    // An open store ignores the path, so moving to another file takes a close first.
    if (is_open()) {
        return true;
    }
    // The revision rises only when both steps succeed, since from then on lookups answer from a
    // new file.
    if (changed(db_.open(path, is_trust_store) && sql::migrate(db_, kSchema, kMigrations))) {
        return true;
    }
    // Half open, it would answer some questions and fail to keep every decision.
    problem_ = db_.problem();
    db_.close();
    return false;
}

bool PeerTrustStore::upsert(const PeerTrustRecord& record) {
    // The whole record is passed on as the outcome, so that a failed write leaves a full copy to
    // retry.
    return decided(record.identity_kind, record.identity_key, write(record), record);
}

bool PeerTrustStore::write(const PeerTrustRecord& record) {
    return with_columns(
        record, [&](const auto&... all) { return db_.prepared(kUpsert).bind(all...).run(); });
}

bool PeerTrustStore::erase(IdentityKind kind, std::string_view key) {
    return db_.prepared("DELETE FROM peer_trust WHERE identity_kind = ?1 AND identity_key = ?2")
        .bind(kind, key)
        .run();
}

bool PeerTrustStore::decided(IdentityKind kind, std::string_view key, bool written,
                             std::optional<PeerTrustRecord> outcome) {
    // A closed store holds nothing: the decision is refused and leaves no trace in pending_.
    if (!is_open()) {
        return false;
    }
    // This rises for a failed write too, because lookup may now answer from pending_ instead of
    // the row.
    ++revision_;
    const std::pair<IdentityKind, std::string> id{kind, std::string(key)};
    // What strangers make us record is not worth memory of its own: it comes again.
    const bool is_decision = !outcome || outcome->trust_state != TrustState::Unknown;
    // An older held decision must go once a newer one is written. If a failed Blocked stayed here
    // after a written Trusted, keep_pending would put Blocked back.
    if (written) {
        pending_.erase(id);
    } else if (is_decision || pending_.contains(id)) {
        // An Unknown outcome is held only to replace an entry that is already there. Without that,
        // a peer held as Blocked and then set to Unknown would still be found as Blocked.
        pending_.insert_or_assign(id, std::move(outcome));
    }
    return written;
}

bool PeerTrustStore::keep_pending() {
    for (auto decision = pending_.begin(); decision != pending_.end();) {
        const auto& [kind, key] = decision->first;
        // An entry without a record stands for a removal. write and erase are called directly, as
        // decided would change the map during this walk.
        const bool written = decision->second ? write(*decision->second) : erase(kind, key);
        // An entry that fails again stays for the next call, and the walk goes on to the others.
        decision = written ? pending_.erase(decision) : std::next(decision);
    }
    ++revision_;
    return pending_.empty();
}

std::optional<PeerTrustRecord> PeerTrustStore::lookup(IdentityKind kind,
                                                      std::string_view key) const {
    // With nothing held, the usual case is spared building a string for the map key.
    if (pending_.empty()) {
        return next_record(db_.prepared(kLookup).bind(kind, key));
    }
    if (const auto held = pending_.find(std::pair(kind, std::string(key)));
        held != pending_.end()) {
        // This may be an empty optional: the peer was removed but its row could not be deleted,
        // and it must count as gone.
        return held->second;
    }
    return next_record(db_.prepared(kLookup).bind(kind, key));
}

bool PeerTrustStore::exists(IdentityKind kind, std::string_view key) const {
    return lookup(kind, key).has_value();
}

// For the short form "ab:cd" the range runs from "ab:cd:" to "ab:cd;", which takes in "ab:cd:ef"
// and leaves out "ab:ce:01". Only the first row is read, so the lowest created_ms wins when
// several match.
std::optional<PeerTrustRecord> PeerTrustStore::find_device(
    std::string_view short_fingerprint) const {
    // A colon follows the short fingerprint in the full one, and ';' is the next character.
    return next_record(db_.prepared("SELECT * FROM peer_trust WHERE identity_kind = ?1 AND "
                                    "identity_key BETWEEN ?2 || ':' AND ?2 || ';' "
                                    "ORDER BY created_ms")
                           .bind(IdentityKind::DeviceKey, short_fingerprint));
}

std::vector<PeerTrustRecord> PeerTrustStore::load_all() const {
    sql::Query query = db_.prepared("SELECT * FROM peer_trust ORDER BY last_seen_ms DESC");
    std::vector<PeerTrustRecord> records;
    while (auto record = next_record(query)) {
        records.push_back(std::move(*record));
    }
    return records;
}

template <class Value>
bool PeerTrustStore::set_column(const char* column, IdentityKind kind, std::string_view key,
                                Value value) {
    // SQL cannot bind a column name, so it is spliced in; callers pass literals, and the value
    // itself is bound. A failure here is just answered false, with nothing held and the revision
    // unchanged.
    const std::string update = std::string("UPDATE peer_trust SET ") + column +
                               " = ?3 WHERE identity_kind = ?1 AND identity_key = ?2";
    return db_.prepared(update).bind(kind, key, value).changed_a_row();
}

bool PeerTrustStore::set_decided_column(IdentityKind kind, std::string_view key,
                                        const std::function<void(PeerTrustRecord&)>& change) {
    // Starting from lookup lets changes build on a held record. If setting Trusted failed and
    // permissions are changed next, the record written or held has both.
    std::optional<PeerTrustRecord> record = lookup(kind, key);
    if (!record) {
        return false;
    }
    change(*record);
    return decided(kind, key, write(*record), record);
}

bool PeerTrustStore::set_trust(IdentityKind kind, std::string_view key, TrustState state) {
    return set_decided_column(kind, key,
                              [state](PeerTrustRecord& record) { record.trust_state = state; });
}

bool PeerTrustStore::set_alias(IdentityKind kind, std::string_view key, std::string_view alias) {
    return set_column("local_alias", kind, key, alias);
}

bool PeerTrustStore::set_permissions(IdentityKind kind, std::string_view key,
                                     PermissionMask permissions) {
    return set_decided_column(
        kind, key, [permissions](PeerTrustRecord& record) { record.permissions = permissions; });
}

bool PeerTrustStore::update_last_seen(IdentityKind kind, std::string_view key,
                                      std::int64_t time_ms) {
    return set_column("last_seen_ms", kind, key, time_ms);
}

bool PeerTrustStore::set_verified_address(IdentityKind kind, std::string_view key,
                                          std::string_view address) {
    return set_column("verified_address", kind, key, address);
}

bool PeerTrustStore::remove(IdentityKind kind, std::string_view key) {
    // Asking lookup rather than the table makes a second removal false while the first is still
    // held, and lets a record that exists only in pending_ be removed.
    if (!lookup(kind, key)) {
        return false;
    }
    return decided(kind, key, erase(kind, key), std::nullopt);
}

std::size_t PeerTrustStore::prune_undecided(
    std::size_t keep, const std::function<bool(const PeerTrustRecord&)>& is_kept) {
    sql::Query query = db_.prepared(
        "SELECT * FROM peer_trust WHERE trust_state = 0 AND local_alias = '' AND notes = '' AND "
        "verification = '' ORDER BY last_seen_ms DESC, created_ms DESC");
    std::vector<PeerTrustRecord> undecided;
    // The rows are read to the end first, so that the removals below do not change the table under
    // a running query.
    while (auto record = next_record(query)) {
        undecided.push_back(std::move(*record));
    }
    std::size_t removed = 0;
    // The newest come first, so with keep = 2 and five rows, indexes 2 to 4 are offered to
    // is_kept. When keep is at least the number of rows, nothing is removed.
    for (std::size_t index = keep; index < undecided.size(); ++index) {
        const PeerTrustRecord& record = undecided[index];
        // A deletion that fails is held by decided, but not counted.
        if (!is_kept(record) && remove(record.identity_kind, record.identity_key)) {
            ++removed;
        }
    }
    return removed;
}

}  // namespace tindral::security

/*
 * Tests the SQLite store of decisions about peers and the authorizer that turns those decisions
 * into permissions. Records are keyed by identity kind and key together, and the tests write them,
 * close and reopen the file, and read them back. Other tests hand the store a file that is
 * foreign, of an earlier shape or on a full disk, or open a second connection beside it. The
 * authorizer holds pointers to the store and to a set of peers trusted once, and consults both
 * when asked.
 */
#include <gmock/gmock.h>

#include "base/files.hpp"
#include "parley/security/peer_authorization.hpp"
#include "support/environment.hpp"

namespace tindral::security {
namespace {

using enum IdentityKind;
using enum TrustState;
using testing::ElementsAre;
using testing::Field;

// The directory is declared first and so destroyed last, after the store has closed its file
// inside it.
struct TrustStore : testing::Test {
    void SetUp() override { ASSERT_TRUE(store.open(dir / "trust.db")); }

    test::TempDir dir;
    PeerTrustStore store;
};

TEST_F(TrustStore, KeepsEveryColumnAndTheFirstCreationTime) {
    // The apostrophe in the key would break a statement that pasted the value into its SQL text.
    PeerTrustRecord record{DeviceKey,          "k'ey", "pk", "Ann", "alias", Trusted,    "tofu",
                           PermissionMask{15}, 5,      6,    7,     "notes", "127.0.0.9"};
    // Creates the row with time 1. The full record that follows carries 5, yet 1 must remain while
    // the other columns are replaced.
    ASSERT_TRUE(
        store.upsert({.identity_kind = DeviceKey, .identity_key = "k'ey", .created_ms = 1}));
    ASSERT_TRUE(store.upsert(record));
    store.close();
    // A closed store answers lookups with nothing and refuses writes.
    EXPECT_FALSE(store.lookup(DeviceKey, "k'ey"));
    EXPECT_FALSE(store.upsert(record));

    ASSERT_TRUE(store.open(dir / "trust.db"));
    record.created_ms = 1;
    EXPECT_EQ(store.lookup(DeviceKey, "k'ey"), record);
    EXPECT_FALSE(store.exists(LegacyKey, "k'ey"));
}

TEST(TrustStoreFile, ThatIsNotOneIsSetAsideAndOneThatCannotBeMadeIsNotLeftHalfOpen) {
    const test::TempDir dir;
    test::write_file(dir / "trust.db", "decisions of another kind");
    PeerTrustStore store;
    // Opening succeeds because the foreign file is renamed and a new store takes its place. The
    // old content stays readable under the name that set_aside_as reports.
    ASSERT_TRUE(store.open(dir / "trust.db"));
    EXPECT_EQ(store.set_aside_as(), dir / "trust.db.damaged");
    EXPECT_EQ(read_file(dir / "trust.db.damaged"), "decisions of another kind");
    EXPECT_TRUE(store.upsert({.identity_kind = DeviceKey, .identity_key = "k"}));
    store.close();

    test::SmallDisk disk(dir / "full");
    disk.fill();
    // A failed open must leave the store closed, so that callers can't write to a database without
    // its table.
    EXPECT_FALSE(store.open(dir / "full" / "trust.db"));
    EXPECT_FALSE(store.is_open());
    EXPECT_EQ(store.problem(), "no space left on device");
}

TEST(TrustStoreFile, OfTheFirstShapeKeepsItsDecisionsAndLearnsWhereDevicesWereVerified) {
    const test::TempDir dir;
    const std::filesystem::path path = dir / "trust.db";
    {
        // Builds the table as it was before the verified_address column, with one trusted device
        // in it. The inner scope closes this connection before the store opens the file.
        sql::Database earlier;
        ASSERT_TRUE(earlier.open(path));
        ASSERT_TRUE(earlier.exec(
            "CREATE TABLE peer_trust (identity_kind INTEGER NOT NULL DEFAULT 0, identity_key TEXT "
            "NOT NULL DEFAULT '', public_key TEXT NOT NULL DEFAULT '', display_name TEXT NOT NULL "
            "DEFAULT '', local_alias TEXT NOT NULL DEFAULT '', trust_state INTEGER NOT NULL "
            "DEFAULT 0, verification TEXT NOT NULL DEFAULT '', permissions INTEGER NOT NULL "
            "DEFAULT 0, created_ms INTEGER NOT NULL DEFAULT 0, last_seen_ms INTEGER NOT NULL "
            "DEFAULT 0, verified_ms INTEGER NOT NULL DEFAULT 0, notes TEXT NOT NULL DEFAULT '', "
            "PRIMARY KEY (identity_kind, identity_key));"
            "INSERT INTO peer_trust VALUES (1, 'aa:bb', 'pk', 'Ann', '', 1, 'tofu', 15, 1, 2, 3, "
            "'');"));
    }
    PeerTrustStore store;
    ASSERT_TRUE(store.open(path));
    // An empty name means the file was upgraded in place and not replaced, so its decisions are
    // still there.
    EXPECT_EQ(store.set_aside_as(), "");
    const PeerTrustRecord ann{DeviceKey,          "aa:bb", "pk", "Ann", "", Trusted, "tofu",
                              PermissionMask{15}, 1,       2,    3};
    EXPECT_EQ(store.lookup(DeviceKey, "aa:bb"), ann);
    EXPECT_TRUE(store.set_verified_address(DeviceKey, "aa:bb", "127.0.0.5"));
    EXPECT_TRUE(store.upsert({.identity_kind = DeviceKey, .identity_key = "cc:dd"}));
    store.close();

    // The second open meets a file that already has the new column and must not try to add it
    // again.
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(store.set_aside_as(), "");
    EXPECT_EQ(store.lookup(DeviceKey, "aa:bb")->verified_address, "127.0.0.5");
    EXPECT_TRUE(store.exists(DeviceKey, "cc:dd"));
    store.close();

    // A file that claims the later version without its column is not ours.
    {
        sql::Database later;
        ASSERT_TRUE(later.open(path));
        ASSERT_TRUE(later.exec("ALTER TABLE peer_trust DROP COLUMN verified_address"));
    }
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(store.set_aside_as(), dir / "trust.db.damaged");
    // The damaged file was set aside as a whole, so the device trusted in it is unknown to the new
    // store.
    EXPECT_FALSE(store.exists(DeviceKey, "aa:bb"));
}

TEST_F(TrustStore, ChangesOnlyRecordsThatExist) {
    store.upsert({.identity_kind = DeviceKey, .identity_key = "aa:bb", .last_seen_ms = 2});
    store.upsert({.identity_kind = DeviceKey, .identity_key = "ab:cc", .last_seen_ms = 1});
    // The legacy kind goes first: its calls must fail without creating a row or touching the
    // device that has the same key text.
    for (const IdentityKind kind : {LegacyKey, DeviceKey}) {
        const bool exists = kind == DeviceKey;
        EXPECT_EQ(store.set_trust(kind, "ab:cc", Blocked), exists);
        EXPECT_EQ(store.set_alias(kind, "ab:cc", "Bo"), exists);
        EXPECT_EQ(store.set_permissions(kind, "ab:cc", PermissionMask::Chat), exists);
        EXPECT_EQ(store.update_last_seen(kind, "ab:cc", 3), exists);
    }
    const PeerTrustRecord changed{.identity_kind = DeviceKey,
                                  .identity_key = "ab:cc",
                                  .local_alias = "Bo",
                                  .trust_state = Blocked,
                                  .permissions = PermissionMask::Chat,
                                  .last_seen_ms = 3};
    // Records come back with the most recently seen first. Updating ab:cc from 1 to 3 moved it
    // ahead of aa:bb, which stands at 2.
    EXPECT_THAT(store.load_all(),
                ElementsAre(changed, Field(&PeerTrustRecord::identity_key, "aa:bb")));
    // A device is found by the beginning of its key, so once ab:cc is removed, aa:bb must not
    // answer to ab.
    EXPECT_EQ(store.find_device("ab"), changed);

    EXPECT_TRUE(store.remove(DeviceKey, "ab:cc"));
    EXPECT_FALSE(store.remove(DeviceKey, "ab:cc"));
    EXPECT_FALSE(store.find_device("ab"));
}

TEST_F(TrustStore, AFinishedLookupHoldsNoTransaction) {
    store.upsert({.identity_kind = DeviceKey, .identity_key = "aa:bb", .trust_state = Trusted});
    // If the statement behind this lookup were left unfinished, it would keep a read transaction
    // open and pin the old state of the file.
    ASSERT_TRUE(store.lookup(DeviceKey, "aa:bb"));

    sql::Database other;
    ASSERT_TRUE(other.open(dir / "trust.db"));
    ASSERT_TRUE(other.exec("UPDATE peer_trust SET trust_state = 2"));
    bool checkpoint_blocked = true;
    other.prepared("PRAGMA wal_checkpoint(TRUNCATE)").read_row(checkpoint_blocked);

    EXPECT_FALSE(checkpoint_blocked);
    // The store sees what the other connection wrote, so it answers from the file and not from a
    // remembered copy.
    EXPECT_EQ(store.find_device("aa").value().trust_state, Blocked);
}

TEST_F(TrustStore, KeepsOnlyTheMostRecentStrangersButEveryDecisionAndConversation) {
    constexpr std::size_t kKept = 300;
    for (std::int64_t seen = 0; seen < 890; ++seen) {
        store.upsert({.identity_kind = DeviceKey,
                      .identity_key = "fresh " + std::to_string(seen),
                      .permissions = PermissionMask::Default,
                      .last_seen_ms = 1000 + seen});
    }
    // Their last_seen_ms is 0, older than all the strangers, so age alone would remove them first.
    // A decision or an alias holds four of them, and the last is held only by the callback passed
    // to prune_undecided.
    const std::vector<PeerTrustRecord> kept{
        {.identity_kind = DeviceKey, .identity_key = "friend", .trust_state = Trusted},
        {.identity_kind = DeviceKey, .identity_key = "foe", .trust_state = Blocked},
        {.identity_kind = LegacyKey, .identity_key = "0b:ad", .trust_state = Revoked},
        {.identity_kind = DeviceKey, .identity_key = "named", .local_alias = "Bob"},
        {.identity_kind = DeviceKey, .identity_key = "talked to"},
    };
    for (const PeerTrustRecord& record : kept) {
        store.upsert(record);
    }
    const std::size_t removed = store.prune_undecided(
        kKept, [](const PeerTrustRecord& record) { return record.identity_key == "talked to"; });

    // Of 890 strangers 590 go, which leaves fresh 590 to fresh 889. The five protected records
    // don't count towards the limit, so 305 remain.
    EXPECT_EQ(removed, 890 - kKept);
    const std::vector<PeerTrustRecord> left = store.load_all();
    EXPECT_EQ(left.size(), kKept + kept.size());
    for (const PeerTrustRecord& record : kept) {
        EXPECT_TRUE(store.exists(record.identity_kind, record.identity_key)) << record.identity_key;
    }
    EXPECT_TRUE(store.exists(DeviceKey, "fresh 889"));
    EXPECT_TRUE(store.exists(DeviceKey, "fresh " + std::to_string(890 - kKept)));
    EXPECT_FALSE(store.exists(DeviceKey, "fresh " + std::to_string(890 - kKept - 1)));
}

TEST_F(TrustStore, OnlyTrustGrantsPermissions) {
    // The stored and granted masks stand apart because what is saved for a peer is not always what
    // it gets.
    struct Case {
        TrustState state;
        std::uint32_t stored;
        bool once;
        bool authorised;
        std::uint32_t granted;
    };
    TrustedOnceSet once;
    PeerAuthorizer authorizer;
    // The authorizer keeps these pointers, so both objects must outlive it. It also means that a
    // later assignment to the set takes effect without another call.
    authorizer.set_trust_store(&store);
    authorizer.set_trusted_once_set(&once);

    // A stored 5 grants bits 1 and 4. Trust with a mask of 0 is authorised but permits nothing,
    // and a state outside the enum, 9, counts as no trust. A peer trusted once gets 3, not the 12
    // stored for it.
    for (const Case& c :
         {Case{Trusted, 5, false, true, 5}, Case{Trusted, 0, false, true, 0},
          Case{Unknown, 3, false, false, 0}, Case{Blocked, 3, false, false, 0},
          Case{Revoked, 3, false, false, 0}, Case{TrustState{9}, 3, false, false, 0},
          Case{Unknown, 12, true, true, 3}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.state) << " " << c.stored);
        store.upsert({.identity_kind = DeviceKey,
                      .identity_key = "key",
                      .trust_state = c.state,
                      .permissions = PermissionMask{c.stored}});
        once = c.once ? TrustedOnceSet{{DeviceKey, "key"}} : TrustedOnceSet{};

        EXPECT_EQ(authorizer.is_authorised(DeviceKey, "key"), c.authorised);
        EXPECT_FALSE(authorizer.is_authorised(LegacyKey, "key"));
        for (const std::uint32_t bit : {1, 2, 4, 8}) {
            EXPECT_EQ(authorizer.is_permitted(DeviceKey, "key", PermissionMask{bit}),
                      (c.granted & bit) != 0);
        }
    }
    store.close();
    // The set still holds this key from the last case, yet nothing is permitted once the store is
    // closed.
    EXPECT_FALSE(authorizer.is_permitted(DeviceKey, "key", PermissionMask::Chat));
}

}  // namespace
}  // namespace tindral::security

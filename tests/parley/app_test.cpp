// The application by itself, on the transport without a network.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>

#include "base/files.hpp"
#include "host/core/vault.hpp"
#include "parley/protocol/beacon.hpp"
#include "parley/support/chat_user.hpp"
#include "parley/support/pictures.hpp"
#include "parley/support/raw_peer.hpp"
#include "support/environment.hpp"

namespace tindral::plugin::parley {
namespace {

// One user whose messages go to a null transport. `host` refers to Ann's host and stays valid
// through ann.restart(), so notices and log lines can be read across runs. It is declared after
// `ann` because it is bound from her.
struct Alone : testing::Test {
    void act(const std::string& action) {
        // A failed ASSERT leaves act() alone, not the test that called it; the frame afterwards
        // lets the action's effects reach the widgets.
        ASSERT_TRUE(host.actions.invoke("parley." + action));
        ann.frame();
    }

    ChatUser ann{"Ann", make_null_transport};
    test::TestHost& host = *ann.host;
};

TEST_F(Alone, ThePanelTogglesAndComesBackAfterTheUserClosedIt) {
    EXPECT_TRUE(ann.sees("Choose a conversation"));
    act("add_demo_peer");
    ann.type("kept");
    act("toggle_panel");
    EXPECT_EQ(host.widgets.node_count(), 0);

    act("compose");
    // Composing while the panel is open has to reuse its window.
    act("compose");
    EXPECT_EQ(host.widgets.windows().size(), 1);
    // Here the window goes without the app's own toggle. The next toggle has to open it again, not
    // close what is already gone, and the draft typed before has to come back.
    host.user.close("Parley");
    act("toggle_panel");
    EXPECT_EQ(ann.composer().text, "kept");
    EXPECT_EQ(host.widgets.focused_node(), &ann.composer());
    EXPECT_TRUE(ann.shows("No messages yet."));
}

TEST_F(Alone, SendsWhatIsTypedOrPastedButNothingBlank) {
    act("send_clipboard");
    EXPECT_TRUE(host.notices.contains("Clipboard is empty"));
    act("add_demo_peer");
    // White space alone counts as nothing to send.
    ann.say(" \n\t");
    EXPECT_TRUE(ann.shows("No messages yet."));

    host.services.desktop->set_clipboard("clip");
    ann.type("a ");
    // Paste adds the clipboard to the draft, while send_clipboard posts it directly and leaves the
    // draft alone: the composer goes from "a " to "a clip" and stays so.
    ann.click("Paste");
    act("send_clipboard");
    EXPECT_EQ(ann.composer().text, "a clip");
    ann.click("Send");
    EXPECT_EQ(ann.composer().text, "");
    EXPECT_TRUE(ann.shows("clip") && ann.shows("a clip"));
    EXPECT_TRUE(host.log.contains("transport: Transport stub accepted a message for room 'main'."));
    // Two messages went out, "clip" and "a clip", and the echo row counts both as unread.
    EXPECT_EQ(ann.row("echo").badge, "2");
}

TEST_F(Alone, ClearingHidesTheHistoryAndDeletingRemovesIt) {
    act("add_demo_peer");
    // Sends 101 messages, numbered 0 to 100. Coming back to the conversation loads the latest 100,
    // so number 0 is the one that does not show.
    for (int number = 0; number <= 100; ++number) {
        ann.say("message " + std::to_string(number));
    }
    act("clear_history");
    EXPECT_TRUE(ann.shows("No messages yet."));
    // Leaving the conversation and returning reads it from the history again, which shows that
    // clearing emptied the view and not the store.
    ann.select("echo");
    ann.select("demo-peer");
    EXPECT_FALSE(ann.shows("message 0"));
    EXPECT_TRUE(ann.shows("message 1") && ann.shows("message 100"));

    // Deleting has to reach the store: neither a restart nor a peer of the same name may bring the
    // messages back.
    ann.decide("demo-peer", "Delete conversation");
    ann.restart();
    EXPECT_FALSE(ann.sees("demo-peer"));
    act("add_demo_peer");
    EXPECT_TRUE(ann.shows("No messages yet."));
}

TEST_F(Alone, AConversationThatCannotBeDeletedStaysAndTheUserIsTold) {
    std::optional<test::SmallDisk> disk;
    // The small disk is put in place during the restart, so that the app opens its files on it.
    ann.restart([&] { disk.emplace(ann.home / ".config"); });
    act("add_demo_peer");
    ann.say("still here");
    // Filled only after the message is stored; from here on, the deletion itself has no room to be
    // written.
    disk->fill();
    ann.decide("demo-peer", "Delete conversation");
    EXPECT_TRUE(host.notices.contains(
        "The conversation cannot be deleted: no space left on device. It stays as it is."));
    EXPECT_TRUE(ann.sees("demo-peer"));
    EXPECT_TRUE(ann.shows("still here"));

    // With room again, the same deletion has to work and to last through a restart.
    ann.restart([&] { disk->free(); });
    ann.select("demo-peer");
    ann.decide("demo-peer", "Delete conversation");
    ann.restart();
    EXPECT_FALSE(ann.sees("demo-peer"));
}

TEST_F(Alone, AMessageTooLongForOnePostIsKeptInTheComposerAndTheUserIsTold) {
    act("add_demo_peer");
    // Quotes take twice their size written out; letters fit up to the draft's bound.
    const std::string quotes(40'000, '"');
    // 40,000 quotes fit the draft's 65,536 bytes but take 80,000 written out. The refused text has
    // to stay in the composer, or the user would lose it.
    ann.say(quotes);
    EXPECT_TRUE(host.notices.contains("The message is too long to send"));
    EXPECT_EQ(ann.composer().text, quotes);
    // No row of her own appears, so nothing was posted halfway.
    EXPECT_FALSE(ann.sees("You"));

    const std::string letters(60'000, 'a');
    ann.say(letters);
    EXPECT_TRUE(ann.shows(letters));
    EXPECT_EQ(ann.composer().text, "");
}

TEST_F(Alone, ADraftHoldsWhatAMessageCanAndItsPaneStateStaysReadable) {
    // The pane state has to stay within this bound to be read back. The cut draft of 65,536 quotes
    // takes 131,072 bytes in it, well below 1,048,576; the 1,200,000 typed would exceed it even
    // unescaped.
    constexpr std::size_t kHostReadsUpTo = 1 << 20;
    act("add_demo_peer");
    // Quotes take twice their size in the pane state.
    ann.type(std::string(1'200'000, '"'));
    EXPECT_EQ(ann.composer().text.size(), Composer::kMaxBytes);
    EXPECT_TRUE(host.notices.contains("The text was cut to 65536 bytes"));
    EXPECT_LE(std::string(ann.app->save_pane_state(1)).size(), kHostReadsUpTo);

    // The draft comes back from the saved pane state, so this also checks that the escaped quotes
    // are read back whole.
    ann.restart();
    EXPECT_EQ(ann.composer().text, std::string(Composer::kMaxBytes, '"'));
}

TEST_F(Alone, ARowThatComesOrGoesCostsWhatThatRowCostsWhateverTheTranscriptHolds) {
    act("add_demo_peer");
    // A reference to a running counter, so the difference before and after a post is what that
    // post cost.
    const int& writes = ann.count_widget_writes();
    const auto writes_of = [&](const std::string& text) {
        const int before = writes;
        ann.say(text);
        return writes - before;
    };
    ann.say("first");
    // The second message sets the measure, since the first one finds the transcript empty.
    const int short_transcript = writes_of("second");
    // Long rows, as from pastes, up to the cap, beyond which the oldest goes with each new one.
    const std::string long_text(20'000, 'w');
    // Adds 513 rows, numbered 2 to 514, so that with the first two the transcript has passed its
    // cap by three.
    for (std::size_t row = 2; row < ChatState::kMaxTranscriptRows + 3; ++row) {
        ann.say(long_text + std::to_string(row));
    }
    EXPECT_FALSE(ann.shows("first"));
    for (int post = 0; post < 3; ++post) {
        // At the cap a post brings one row and drops another; two more writes than for a short
        // transcript are allowed. Redrawing the 512 rows would exceed that by far.
        EXPECT_LE(writes_of("short " + std::to_string(post)), short_transcript + 2) << post;
    }
    // 518 rows were written: the last 512 stay, in their order.
    EXPECT_FALSE(ann.shows(long_text + "5"));
    EXPECT_TRUE(ann.shows(long_text + "6"));
    EXPECT_TRUE(ann.shows("short 2"));
    // Loads the conversation afresh, which must end with the same rows as the view built post by
    // post.
    ann.select("echo");
    ann.select("demo-peer");
    EXPECT_TRUE(ann.shows(long_text + "514") && ann.shows("short 2"));
}

TEST_F(Alone, AMessageIsKeptEvenIfAnotherProcessDeletedItsConversation) {
    act("add_demo_peer");
    // A second connection to the same history plays the other process.
    ChatStore shared;
    for (const auto& entry : std::filesystem::directory_iterator(ann.data_dir())) {
        // Leaves out peer_security.db by its prefix and the write-ahead log by its extension,
        // which is ".db-wal".
        if (entry.path().filename().string().starts_with("parley_") &&
            entry.path().extension() == ".db") {
            ASSERT_TRUE(shared.open(entry.path()));
        }
    }
    const ConversationId demo = shared.load_conversations().value().at(0).id;
    ASSERT_TRUE(shared.delete_conversation(demo));
    // The app still shows a conversation whose record is gone, so saving the message has to create
    // that record again.
    ann.say("hello");
    EXPECT_EQ(shared.load_messages(demo, 10).value().size(), 1);
}

TEST_F(Alone, OthersCannotReadTheHistoryOrTheTrustDecisions) {
    act("add_demo_peer");
    ann.say("private");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(ann.data_dir())) {
        if (entry.is_regular_file()) {
            // The mask 077 covers the bits of group and others; a file of mode 0600 gives 0 and
            // one of mode 0644 gives 044.
            EXPECT_EQ(static_cast<int>(entry.status().permissions()) & 077, 0) << entry.path();
            files.push_back(entry.path().filename().string());
        }
    }
    // Makes sure that the loop met the files that matter. The write-ahead log holds recent
    // messages, so its permissions count as much as those of the database.
    EXPECT_THAT(files, testing::AllOf(testing::Contains("peer_security.db"),
                                      testing::Contains(testing::EndsWith(".db-wal"))));
}

TEST_F(Alone, ANewUserNameIsCleanedShownAndStoredAtOnce) {
    ann.click("Edit");
    host.user.type("Enter username...", "  Zoë\t");
    // A second click on Edit while the dialog is open must not throw away the name just typed.
    ann.click("Edit");
    ann.click("Save");
    EXPECT_FALSE(ann.sees("Edit Username"));
    EXPECT_TRUE(ann.sees("Room: main • Zoë • "));
    // Read while the app is still running: the name may not wait for quitting to be stored.
    EXPECT_THAT(read_file(ann.data_dir() / "config.json").value(), testing::HasSubstr("\"Zoë\""));
}

TEST_F(Alone, ClickingAPreviewOpensTheFileAndLeavesNoZombie) {
    // Plays the desktop's opener: it copies the file it is given to "opened" beside itself. It
    // calls cp by its full path because PATH holds nothing but this folder.
    test::write_script(ann.home / "bin/xdg-open", R"(/bin/cp "$1" "${0%/*}/opened")");
    const test::ScopedEnv path("PATH", ann.home / "bin");
    act("add_demo_peer");
    ann.drop("photo.png", two_tone_png(8, 8));
    ann.click("Uploading • 0%");

    EXPECT_TRUE(test::wait_until([&] {
        ann.frame();
        siginfo_t child{};
        // Without children waitid fails with -1, which is what is waited for. It returns 0 both
        // while the child runs and when it has ended without being collected. WNOWAIT leaves an
        // ended child in place, so the test does not do the app's clean-up for it.
        return waitid(P_ALL, 0, &child, WEXITED | WNOHANG | WNOWAIT) != 0;
    }));
    EXPECT_EQ(read_file(ann.home / "bin/opened"), two_tone_png(8, 8));
}

TEST_F(Alone, RunsInMemoryWithoutVaultAndDatabases) {
    // Takes away both places of storage: the vault has no load function, and a plain file stands
    // where the data folder should be, so no database can be made below it.
    ann.restart([&] {
        host.api.vault_load = nullptr;
        std::filesystem::remove_all(ann.data_dir());
        test::write_file(ann.data_dir(), "not a folder");
    });
    act("add_demo_peer");
    ann.say("hello");
    ann.drop("photo.png", two_tone_png(8, 8));
    ann.decide("demo-peer", "Trust");

    EXPECT_TRUE(ann.shows("hello"));
    // The log gives the full path, the notice for the user just the file's name.
    const std::string refused =
        "attachment refused: " + (ann.home / "photo.png").string() + ": it could not be stored";
    for (const std::string& line : std::vector<std::string>{
             "Identity: unavailable (using fallback node_id)", "Trust store unavailable", refused,
             "Cannot trust unauthenticated peer: demo-peer"}) {
        EXPECT_TRUE(host.log.contains(line)) << line;
    }
    EXPECT_TRUE(host.notices.contains("Cannot send photo.png: it could not be stored"));
}

TEST_F(Alone, AHistoryThatCannotBeUsedIsReportedAndTheChatGoesOn) {
    std::filesystem::path history;
    for (const auto& entry : std::filesystem::directory_iterator(ann.data_dir())) {
        // Picks the database that is not the trust store; its name depends on the identity, so the
        // test has to look for it.
        history = entry.path().extension() == ".db" && entry.path().stem() != "peer_security"
                      ? entry.path()
                      : history;
    }
    ASSERT_FALSE(history.empty());

    // 8192 bytes of 'x' carry no SQLite header, so the file cannot be taken for a database.
    ann.restart([&] { test::write_file(history, std::string(8192, 'x')); });
    EXPECT_TRUE(host.notices.contains(history.string() +
                                      " could not be used and was set aside as " +
                                      history.string() + ".damaged"));
    // A damaged file is moved aside and a new one takes its place, so this run keeps its history
    // and shows neither warning.
    EXPECT_FALSE(ann.sees("History unavailable"));
    EXPECT_FALSE(ann.sees("History not kept"));

    // Now even a new file is impossible, and the history has to fall back to memory.
    ann.restart([&] {
        std::filesystem::remove_all(ann.data_dir());
        test::write_file(ann.data_dir(), "not a folder");
    });
    EXPECT_TRUE(host.notices.contains("History is unavailable: " + history.string()));
    // The history of this run is kept in memory.
    EXPECT_TRUE(ann.sees("0 conversations • History not kept after this run"));
    act("add_demo_peer");
    EXPECT_TRUE(ann.sees("1 conversation • History not kept after this run"));
    ann.click("Attach");
    EXPECT_TRUE(host.notices.contains("To send a file, drop it on the conversation."));
    ann.say("hello");
    EXPECT_TRUE(ann.shows("hello"));
}

TEST_F(Alone, WithoutAReadableIdentityTheHistoryLivesInMemoryAndNoFilesPileUp) {
    // Names rather than a count, so that one file replaced by another is noticed too.
    const auto files = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(ann.data_dir())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    };
    // Captures nothing, so it converts to the plain function pointer that the host's table holds,
    // whatever its parameters are.
    const auto locked = [](auto...) -> int { return TINDRAL_VAULT_ERROR; };
    // Kept because the second case has to undo what the first one did to the table.
    const auto has_seed = host.api.vault_has;
    // The order matters: the second case puts the working vault_has back before it stores a seed
    // that is spoiled by a line break after its 64 digits.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"the keyring cannot be read", [&] { host.api.vault_has = locked; }},
        {"the device key in the keyring is malformed",
         [&] {
             host.api.vault_has = has_seed;
             host.services.vault->store({"peer-security", "device_seed"},
                                        (std::string(64, 'a') + "\n").c_str());
         }},
    };
    for (const auto& [problem, cause] : cases) {
        SCOPED_TRACE(problem);
        ann.restart(cause);
        // Taken after the cause is in place, so that the five runs are compared with the state in
        // which they start.
        const std::set<std::string> before = files();
        for (int run = 1; run <= 5; ++run) {
            ann.restart();
            act("add_demo_peer");
            // In run 1 this looks for "run 0", which was never said; from run 2 on it shows that
            // the previous run left nothing behind.
            EXPECT_FALSE(ann.shows("said in run " + std::to_string(run - 1)));
            ann.say("said in run " + std::to_string(run));
        }
        EXPECT_EQ(files(), before);
        EXPECT_TRUE(host.notices.contains(std::string("This device has no identity: ") + problem));
        EXPECT_TRUE(host.notices.contains("the history of this run will not be kept"));
        EXPECT_TRUE(ann.sees("History not kept after this run"));
    }
}

TEST_F(Alone, WithAVaultThatForgetsAtQuittingNoHistoryFilePilesUp) {
    const auto histories = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(ann.data_dir())) {
            count += entry.path().extension() == ".db" &&
                     entry.path().filename().string().starts_with("parley_");
        }
        return count;
    };
    const int before = histories();
    for (int run = 1; run <= 5; ++run) {
        // A desktop without a keyring: each run starts with an empty vault that lives in memory.
        ann.restart([&] { host.services.vault = std::make_shared<host::MemoryVault>(false); });
        act("add_demo_peer");
        ann.say("said in run " + std::to_string(run));
    }
    EXPECT_EQ(histories(), before);
    EXPECT_TRUE(host.notices.contains("No keyring keeps this device's identity"));
    EXPECT_TRUE(ann.sees("History not kept after this run"));
}

TEST_F(Alone, AFileThatCannotBeSentSaysWhatWasRefusedAndWhy) {
    // Drops a file and returns the notice that came of it, or an empty string when none came.
    // Comparing the count before and after keeps an older notice from being taken for the answer.
    const auto refusal = [&](const std::string& path) {
        const std::size_t before = host.notices.entries().size();
        EXPECT_TRUE(host.user.drop("Parley", path));
        ann.frame();
        const std::vector<host::Entry> notices = host.notices.entries();
        return notices.size() > before ? notices.back().message : "";
    };
    const std::string file = test::write_file(ann.home / "note.txt", "hello");
    // The same file is dropped again at the end, when a conversation is chosen, so the refusal
    // here is due to the missing conversation alone.
    EXPECT_EQ(refusal(file), "Choose a conversation first, then drop the file on it.");

    act("add_demo_peer");
    std::filesystem::create_directory(ann.home / "photos");
    // One case for each reason. The big file has 16,777,216 + 524,288 bytes, which is 16.5 MiB and
    // just above the bound of 16 MiB.
    const std::pair<std::string, std::string> cases[] = {
        {(ann.home / "photos").string(),
         "Cannot send photos: it is a folder, and only files can be sent."},
        {(ann.home / "gone.txt").string(), "Cannot send gone.txt: no such file or directory."},
        {test::write_file(ann.home / "empty.txt", ""), "Cannot send empty.txt: it is empty."},
        {test::write_file(ann.home / "big.bin", std::string((16 << 20) + (1 << 19), 'x')),
         "File too large: big.bin is 16.5 MiB, and a file may have up to 16 MiB."},
    };
    for (const auto& [path, notice] : cases) {
        EXPECT_EQ(refusal(path), notice);
    }
    // None of the refused files may leave a row in the transcript.
    EXPECT_TRUE(ann.shows("No messages yet."));
    EXPECT_EQ(refusal(file), "");
    EXPECT_TRUE(ann.sees("note.txt"));
}

TEST_F(Alone, AFileThatTheDiskCannotTakeIsRefusedWithTheReason) {
    std::optional<test::SmallDisk> disk;
    ann.restart([&] { disk.emplace(ann.home / ".config"); });
    act("add_demo_peer");
    disk->fill();
    // note.txt lies outside .config and so not on the full disk: it can be written and read, and
    // just the app's own copy fails.
    EXPECT_TRUE(host.user.drop("Parley", test::write_file(ann.home / "note.txt", "hello")));
    ann.frame();
    EXPECT_TRUE(host.notices.contains(
        "Cannot send note.txt: it could not be stored: no space left on device."));
    ann.restart([&] { disk->free(); });
}

TEST_F(Alone, RunsWithoutAKeyringOnOneHomeKeepTheirAttachmentsApart) {
    const auto memory_vault = [](test::TestHost& on) {
        on.services.vault = std::make_shared<host::MemoryVault>(false);
    };
    // Where attachments go while no history is kept; several runs may share it at one time.
    const std::filesystem::path unsaved = ann.data_dir() / "parley_unsaved_blobs";
    const auto files_kept = [&] {
        int count = 0;
        // With an error code a missing folder gives an empty walk, hence a count of 0 instead of
        // an exception.
        std::error_code none;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(unsaved, none)) {
            count += entry.is_regular_file();
        }
        return count;
    };
    ann.restart([&] { memory_vault(host); });
    act("add_demo_peer");
    ann.drop("first.txt", "one");
    {
        test::TestHost other_host;
        memory_vault(other_host);
        // Points the second app at Ann's home for this block; her own app goes on running
        // meanwhile.
        const test::ScopedEnv same_home("HOME", ann.home.path());
        const sdk::Host client = other_host.client(kPluginId);
        ChatApp other(client.get(), make_null_transport());
        other.init();
        // Quitting clears up after its own run. If it took the whole folder, the first attachment
        // would go and the next drop could fail.
        other.shutdown();
    }
    ann.drop("second.txt", "two");
    EXPECT_FALSE(host.notices.contains("Cannot send"));
    EXPECT_EQ(files_kept(), 2);

    // Ann's run ends here, and both of her files have to go with it.
    ann.restart();
    EXPECT_EQ(files_kept(), 0);
}

TEST(Beacons, OfInventedDevicesLiveInMemoryAloneAndGoWhenTheyAreHeardNoMore) {
    ChatUser ann("Ann");
    // Sends one beacon and lets a second pass, so that Ann takes it in before the next one comes.
    const auto hear = [&](std::uint64_t id) {
        broadcast_datagram(encode_beacon({NodeId{id}, "device " + std::to_string(id)}));
        ann.frame(Seconds(1));
    };
    // Reads the titles from the database file through a connection of its own, so it sees what is
    // stored and not what Ann holds in memory.
    const auto stored = [&] {
        ChatStore history;
        for (const auto& entry : std::filesystem::directory_iterator(ann.data_dir())) {
            if (entry.path().filename().string().starts_with("parley_") &&
                entry.path().extension() == ".db") {
                EXPECT_TRUE(history.open(entry.path()));
            }
        }
        std::vector<std::string> titles;
        const std::vector<Conversation> conversations = history.load_conversations().value();
        for (const Conversation& conversation : conversations) {
            titles.push_back(conversation.title);
        }
        return titles;
    };
    hear(1);
    hear(2);
    hear(3);
    // Three reasons to keep a conversation: a message in the first, a draft in the second, and the
    // third is selected. The first two are worth storing, the third stays in memory.
    ann.select("device 1");
    ann.say("worth keeping");
    ann.select("device 2");
    ann.type("a draft is worth keeping too");
    ann.select("device 3");
    // Goes on past the cap on idle conversations, so that a flood of beacons has to push some out.
    for (std::uint64_t id = 4; id < ChatApp::kMaxIdleConversations + 20; ++id) {
        hear(id);
    }
    EXPECT_THAT(stored(), testing::UnorderedElementsAre("device 1", "device 2"));
    ann.frame(Seconds(9));  // heard no more
    ann.frame();
    EXPECT_TRUE(ann.sees("3 conversations"));  // the selected one stays while it is selected

    // Device 3 was never stored, so it does not survive the restart.
    ann.restart();
    EXPECT_TRUE(ann.sees("2 conversations"));
    EXPECT_TRUE(ann.shows("worth keeping"));
}

/// Takes the route for broadcasts away from the sandbox's network while it lasts.
class NoBroadcastRoute {
public:
    NoBroadcastRoute() { EXPECT_EQ(std::system("ip route del 255.255.255.255/32 dev lo"), 0); }
    // A copy would put the route back twice, and the second attempt would fail.
    NoBroadcastRoute(const NoBroadcastRoute&) = delete;
    NoBroadcastRoute& operator=(const NoBroadcastRoute&) = delete;
    ~NoBroadcastRoute() {
        EXPECT_EQ(std::system("ip route add 255.255.255.255/32 dev lo src 127.0.0.1"), 0);
    }
};

TEST(Beacons, ThatCannotBeSentAreToldOnceWithTheReason) {
    constexpr const char* kNotice =
        "Announcements cannot be sent: network is unreachable. Other devices will not find this "
        "one, though it finds those that announce themselves.";
    // Built inside the block and used after it: Ann starts without the route and is still there
    // when it returns.
    std::optional<ChatUser> ann;
    {
        const NoBroadcastRoute offline;
        ann.emplace("Ann");
        // Three beacons fail for the same reason, and together they may give just one notice.
        for (int beacon = 0; beacon < 3; ++beacon) {
            ann->frame(kBeaconTime);
        }
    }
    const auto told = [&] {
        const std::vector<host::Entry> notices = ann->host->notices.entries();
        return std::ranges::count(notices, kNotice, &host::Entry::message);
    };
    EXPECT_EQ(told(), 1);
    EXPECT_TRUE(ann->host->log.contains(kNotice));
    ann->frame(kBeaconTime);  // they go again; a later failure would be told anew
    EXPECT_EQ(told(), 1);
}

TEST(Beacons, ADeviceThatNeverConnectedIsBlockedByTheFingerprintThatItAnnounced) {
    using namespace security;
    ChatUser ann("Ann");
    constexpr std::uint64_t kEve = 0x1234567890ABCDEF;
    const std::string announced = fingerprint_of_node(kEve);
    // A beacon is all that Ann ever gets from Eve. Without a handshake nothing proves the key, so
    // the announced fingerprint is a claim.
    broadcast_datagram(
        encode_beacon({.node_id = NodeId{kEve}, .name = "Eve", .fingerprint = announced}));
    ann.frame(Seconds(1));
    // Trust needs a proven key and is refused; blocking does no harm on a mere claim and is taken.
    ann.decide("Eve", "Trust");
    ann.decide("Eve", "Block");

    EXPECT_TRUE(ann.host->log.contains("Cannot trust unauthenticated peer: Eve"));
    PeerTrustStore store;
    ASSERT_TRUE(store.open(ann.data_dir() / "peer_security.db"));
    const std::vector<PeerTrustRecord> records = store.load_all();
    // A single record, the block: the refused trust must not have left one of its own.
    ASSERT_EQ(records.size(), 1);
    // LegacyKey marks that the record rests on the announced fingerprint and not on a proven
    // device key.
    EXPECT_EQ(
        std::tuple(records[0].identity_kind, records[0].identity_key, records[0].trust_state,
                   records[0].permissions),
        std::tuple(IdentityKind::LegacyKey, announced, TrustState::Blocked, PermissionMask::None));
}

}  // namespace
}  // namespace tindral::plugin::parley

// People chatting: each has a host process, a HOME and a keyring of their own.
#include <gmock/gmock.h>

#include <csignal>
#include <thread>

#include "base/files.hpp"
#include "parley/storage/chat_store.hpp"
#include "parley/support/pictures.hpp"
#include "support/gl_context.hpp"
#include "support/host_process.hpp"
#include "support/private_keyring.hpp"

namespace tindral::plugin::parley {
namespace {

namespace fs = std::filesystem;

// The constructor starts the host in its body, when all members exist. They are destroyed in
// reverse order, so the host goes before the home folder and keyring that its environment names.
struct Person {
    explicit Person(std::string username) : name(std::move(username)) { start(); }

    void start() {
        // `emplace` destroys any former host object before it builds the next. Home and keyring
        // stay the same, so calling `start` again is a restart that finds what the last run
        // stored.
        host.emplace(test::HostProcess::Options{
            {"parley"}, {"HOME=" + home.path().string(), "HOSTNAME=" + name, keyring.variable()}});
        run({"action", "parley.compose"});
    }

    // A refused command is recorded as a failure under the person's name, and the caller carries
    // on.
    void run(const Json::array_t& command) { EXPECT_TRUE(host->run(command)) << name; }
    void click(const std::string& text) { run({"click", text}); }
    void type(const std::string& text) { run({"type", "Type a message", text}); }

    void say(const std::string& text) {
        type(text);
        click("Send");
    }

    /// Waits until the panel holds the text; the log does not count.
    testing::AssertionResult comes_to_show(const std::string& text) {
        return host->comes_to_show(text) << " on the side of " << name;
    }

    std::vector<Json> widgets(const std::function<bool(const Json&)>& wanted) {
        return test::find_widgets(host->dump(), wanted);
    }

    // Selecting a peer does not yet mean there is a link to it, hence the wait for "Connected". A
    // failed ASSERT returns from this function alone, not from its caller.
    void open_conversation(const std::string& peer) {
        ASSERT_TRUE(comes_to_show(peer));
        run({"select", peer});
        const auto says_connected = [](const Json& widget) {
            return member_or(widget, "text", "") == "Connected";
        };
        ASSERT_TRUE(test::wait_until([&] { return !widgets(says_connected).empty(); }));
    }

    void decide(const std::string& peer, const std::string& button) {
        open_conversation(peer);
        click("Peer");
        click(button);
        run({"close", "Peer"});
    }

    fs::path files() const { return home / ".config" / "tindral"; }

    const std::string name;
    const test::TempDir home;
    const test::PrivateKeyring keyring;
    std::optional<test::HostProcess> host;
};

// Trust is given per side, so both have to decide. Neither call depends on the other's outcome, as
// `decide` needs a connection but no trust.
void befriend(Person& one, Person& other) {
    one.decide(other.name, "Trust");
    other.decide(one.name, "Trust");
}

/// Whether a good deal of pure red lies above a good deal of pure blue.
bool shows_the_photo(const Image& screen) {
    // A pixel counts if it is red and the one 60 rows below it is blue. Across a border between
    // the colours each column gives at most 60 matches, so more than 5000 takes at least 84
    // columns (84 * 60 = 5040).
    constexpr int kDrop = 60;
    int matches = 0;
    // The bound keeps the lower pixel inside the picture; a screen of 60 rows or fewer has no
    // match.
    for (int y = 0; y + kDrop < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const test::Rgba above = test::pixel(screen, x, y);
            const test::Rgba below = test::pixel(screen, x, y + kDrop);
            matches += above.r > 240 && above.b < 16 && below.b > 240 && below.r < 16 ? 1 : 0;
        }
    }
    return matches > 5000;
}

TEST(Chat, TwoPeopleTrustEachOtherAndExchangeTextAndAPhoto) {
    Person ann("Ann");
    Person bob("Bob");
    ASSERT_TRUE(ann.comes_to_show("Both sides must trust each other first"));
    befriend(ann, bob);

    const std::string text = "Grüße, Bob ✓\nsecond line";
    // Each round types the text again, so that a typing notice which comes and goes between two
    // looks gets another chance.
    EXPECT_TRUE(test::wait_until([&] {
        ann.type(text);
        return bob.host->shows("Ann is typing...");
    }));
    ann.click("Send");
    EXPECT_TRUE(bob.comes_to_show(text));
    EXPECT_TRUE(ann.comes_to_show("• Delivered"));

    const std::string photo = two_tone_png(640, 400);
    bob.run({"drop", "Parley", test::write_file(bob.home / "photo.png", photo)});
    ASSERT_TRUE(ann.host->wait_for("Received: photo.png"));
    EXPECT_EQ(read_file(ann.files() / "downloads" / "photo.png"), photo);
    // Only the receiver stores a download; the sender gets no such folder.
    EXPECT_FALSE(fs::exists(bob.files() / "downloads"));
    for (Person* person : {&ann, &bob}) {
        EXPECT_TRUE(test::wait_until([&] { return shows_the_photo(person->host->screenshot()); }));
    }
}

TEST(Chat, AThirdDeviceSeesNothingAndABlockedOneGetsNothingThrough) {
    Person ann("Ann");
    Person bob("Bob");
    Person eve("Eve");
    eve.decide("Bob", "Trust");  // Bob does not trust her in turn; Ann does.
    befriend(ann, eve);
    befriend(ann, bob);
    // Both messages and the file's name contain "private", so a single search of Eve's dump covers
    // all three.
    ann.say("private question");
    bob.say("private answer");
    ann.run({"drop", "Parley", test::write_file(ann.home / "private.txt", "x")});
    ASSERT_TRUE(bob.host->wait_for("Received: private.txt"));
    ASSERT_TRUE(ann.comes_to_show("private answer"));
    ann.open_conversation("Eve");
    ann.say("hello Eve");
    // Eve's own message is sent last. Once it has arrived, her link is known to work, and the
    // absence checked next is not mere delay.
    ASSERT_TRUE(eve.comes_to_show("hello Eve"));
    EXPECT_THAT(dump_json(eve.host->dump()), testing::Not(testing::HasSubstr("private")));

    ann.decide("Eve", "Block");
    // The message is sent again until Ann's log tells of a refusal. Only then does its absence
    // from her panel mean anything.
    EXPECT_TRUE(test::wait_until([&] {
        eve.say("let me in");
        return dump_json(ann.host->dump()["log"]).find("Trust enforcement") != std::string::npos;
    }));
    EXPECT_FALSE(ann.host->shows("let me in"));
}

TEST(Chat, NameHistoryTrustDraftAndUnreadCountSurviveARestart) {
    Person ann("Ann");
    Person bob("Bob");
    befriend(ann, bob);
    ann.click("Edit");
    ann.run({"type", "Enter username...", "Annie"});
    ann.click("Save");
    ann.say("before");
    // With another conversation selected, Bob's next message counts as unread, and the draft
    // belongs to the demo peer.
    ann.run({"action", "parley.add_demo_peer"});
    ann.run({"select", "demo-peer"});
    ann.type("an unsent draft");
    bob.say("while you looked away");
    ASSERT_TRUE(ann.comes_to_show("1 unread"));

    ASSERT_TRUE(ann.host->quit().succeeded());
    ann.start();
    // This must come before Bob's conversation is opened, while his message still counts as
    // unread.
    for (const char* text : {"Room: main • Annie", "1 unread", "an unsent draft"}) {
        EXPECT_TRUE(ann.comes_to_show(text));
    }
    ann.open_conversation("Bob");
    EXPECT_TRUE(ann.host->shows("before") && ann.host->shows("while you looked away"));
    ann.say("after");
    EXPECT_TRUE(bob.comes_to_show("after"));
    EXPECT_TRUE(bob.comes_to_show("Annie"));
}

TEST(Chat, AKilledHostHasStoredAllThatItShowed) {
    Person ann("Ann");
    Person bob("Bob");
    befriend(ann, bob);
    ann.run({"drop", "Parley", test::write_file(ann.home / "large", std::string(16 << 20, 'x'))});
    std::vector<Json> shown;
    {
        // Only this thread uses Ann and only the main thread uses Bob. At the end of the block the
        // jthread asks for a stop and joins, so Ann is free again for the checks below.
        const std::jthread traffic([&](const std::stop_token& stop) {
            for (int number = 0; !stop.stop_requested(); ++number) {
                ann.say("message from Ann " + std::to_string(number));
            }
        });
        // `shown` is replaced in each round and ends as the last dump before the kill. A failed
        // command ends the loop too, which might otherwise never reach 12.
        for (int number = 0; shown.size() < 12 && !HasFailure(); ++number) {
            bob.say("message from Bob " + std::to_string(number));
            shown = bob.widgets([](const Json& widget) {
                return member_or(widget, "text", "").starts_with("message from");
            });
        }
        // SIGKILL cannot be caught, so the host gets no chance to write anything more. Ann is
        // still sending at this moment.
        bob.host->end_with(SIGKILL);
    }

    std::vector<std::string> stored;
    for (const auto& entry : fs::directory_iterator(bob.files() / "plugins" / "parley")) {
        const fs::path& file = entry.path();
        // Side files of SQLite are passed over: "parley_x.db-wal" has the extension ".db-wal", not
        // ".db".
        const bool history =
            file.extension() == ".db" && file.stem().string().starts_with("parley_");
        if (ChatStore store; history && store.open(file)) {
            std::string verdict;
            store.database().prepared("PRAGMA integrity_check").read_row(verdict);
            EXPECT_EQ(verdict, "ok") << file;
            const std::vector<Conversation> conversations = store.load_conversations().value();
            for (const Conversation& conversation : conversations) {
                std::ranges::transform(store.load_messages(conversation.id, -1).value(),
                                       std::back_inserter(stored), message_text);
            }
        }
    }
    // The check runs one way only: a message may be stored without having been shown, but not the
    // reverse.
    for (const Json& widget : shown) {
        EXPECT_THAT(stored, testing::Contains(member_or(widget, "text", "")));
    }
    bob.start();
    bob.open_conversation("Ann");
    bob.say("back again");
    EXPECT_TRUE(ann.comes_to_show("back again"));
}

}  // namespace
}  // namespace tindral::plugin::parley

#include <algorithm>
#include <ctime>
#include <list>
#include <numeric>
#include <thread>

#include "base/child_process.hpp"
#include "base/files.hpp"
#include "bench/support/report.hpp"
#include "host/desktop/theme.hpp"
#include "host/desktop/widget_view.hpp"
#include "parley/net/chat_session.hpp"
#include "parley/protocol/beacon.hpp"
#include "parley/support/chat_user.hpp"
#include "parley/support/raw_peer.hpp"
#include "parley/support/strangers.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr int kPeers = 32;
constexpr int kFramesPerBeacon = 120;

double ms_of(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double percentile(std::vector<double> samples, double share) {
    std::ranges::sort(samples);
    return samples[static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1))];
}

/// Announces itself and answers, but dials nobody. It speaks when it is told to.
struct QuietPeer : TestIdentity {
    explicit QuietPeer(int number) : frames(number) {
        config = {.username = "peer " + std::to_string(number), .node_id = id()};
        sessions.set_identity(&identity, client);
        sessions.set_callbacks(
            {.on_established = [this](const RemoteDevice& peer) { user = peer.node_id; }});
        sessions.init(0);
    }

    /// To the user that dialled it.
    bool send(FrameType type, const std::string& payload) {
        return sessions.send_frame(user, type, payload);
    }
    bool post(MessageId id, const std::string& text) {
        return send(FrameType::chat_post,
                    encode_chat_post({.msg_id = id,
                                      .parts = {TextPart{text}},
                                      .ts = static_cast<std::uint64_t>(frames)}));
    }

    void tick() {
        if (frames++ % kFramesPerBeacon == 0) {
            broadcast_datagram(encode_beacon({id(), config.username, sessions.actual_tcp_port(),
                                              kOwnCapabilities, identity.short_fingerprint()}));
        }
        sessions.tick(kFrame, config);
    }

    int frames;
    ChatRuntimeConfig config;
    ChatSessionManager sessions;
    NodeId user{};
};

/// What the host would take for the frame: its work, but no less than the display's interval.
double shown_ms(double work_ms) {
    return std::max(work_ms, 1000 * kFrame.count());
}

double mean(const std::vector<double>& samples) {
    return std::reduce(samples.begin(), samples.end()) / static_cast<double>(samples.size());
}

void idle_frame(benchmark::State& state) {
    ChatUser user("Ann");
    std::list<QuietPeer> peers;
    while (peers.size() < kPeers) {
        peers.emplace_back(peers.size());
    }
    const auto frame_ms = [&] {
        std::ranges::for_each(peers, &QuietPeer::tick);
        return ms_of([&] { user.app->on_frame(kFrame); });
    };
    const auto all_connected = [&] {
        return std::ranges::all_of(
            peers, [](const QuietPeer& peer) { return peer.sessions.connected_count() == 1; });
    };
    for (int frame = 0; frame < 2 * kFramesPerBeacon; ++frame) {
        frame_ms();
    }
    user.decide("peer 0", "Trust");
    for (std::size_t row = 0; row < ChatState::kMaxTranscriptRows; ++row) {
        user.say("A message of ordinary length, number " + std::to_string(row));
        frame_ms();
    }

    const int& writes = user.count_widget_writes();
    std::vector<double> times;
    while (state.KeepRunning()) {
        times.push_back(frame_ms());
    }
    if (!all_connected()) {
        return state.SkipWithError("not every peer was connected");
    }
    bench::report({.name = "parley: idle frame, 32 peers and 512 rows, mean",
                   .value = std::reduce(times.begin(), times.end()) / times.size(),
                   .unit = "ms",
                   .at_most = 1});
    bench::report({"parley: idle frame, 99th percentile", percentile(times, 0.99), "ms"});
    bench::report({.name = "parley: widget changes in those frames",
                   .value = 1.0 * writes,
                   .unit = "calls",
                   .at_most = 0});
}
BENCHMARK(idle_frame)->Iterations(3600);

/// The user, with `count` trusted peers that are all connected.
struct Meeting {
    explicit Meeting(std::size_t count) {
        while (peers.size() < count) {
            peers.emplace_back(peers.size());
        }
        for (int frame = 0; frame < 2 * kFramesPerBeacon; ++frame) {
            frame_ms();
        }
        for (const QuietPeer& peer : peers) {
            user.decide(peer.config.username, "Trust");
        }
    }

    bool all_connected() const {
        return std::ranges::all_of(peers, [](const QuietPeer& peer) {
            return peer.sessions.connected_count() == 1 && peer.user != NodeId::None;
        });
    }

    /// One frame of everyone; returns how long the user's took.
    double frame_ms() {
        std::ranges::for_each(peers, &QuietPeer::tick);
        return ms_of([&] { user.app->on_frame(kFrame); });
    }

    std::vector<double> idle_frames_ms(int count) {
        std::vector<double> times;
        for (int frame = 0; frame < count; ++frame) {
            times.push_back(frame_ms());
        }
        return times;
    }

    ChatUser user{"Ann"};
    std::list<QuietPeer> peers;
};

void offer_cancel_cycles(benchmark::State& state) {
    constexpr int kCycles = 10'000;
    constexpr int kCyclesPerFrame = 50;
    constexpr int kIdleFrames = 600;
    std::vector<double> fresh;
    std::vector<double> after;
    while (state.KeepRunning()) {
        Meeting meeting(kPeers);
        if (!meeting.all_connected()) {
            return state.SkipWithError("not every peer was connected");
        }
        fresh = meeting.idle_frames_ms(kIdleFrames);

        QuietPeer& peer = meeting.peers.front();
        const auto message = random_id<MessageId>();
        peer.post(message, "files follow");
        for (int cycle = 1; cycle <= kCycles; ++cycle) {
            const BlobId blob{static_cast<std::uint64_t>(cycle)};
            peer.send(
                FrameType::blob_offer,
                encode_blob_offer(
                    {.msg_id = message, .blob_id = blob, .filename = "f.txt", .byte_size = 1}));
            peer.send(FrameType::blob_cancel, encode_blob_cancel({blob, "changed my mind"}));
            if (cycle % kCyclesPerFrame == 0) {
                meeting.frame_ms();
            }
        }
        meeting.idle_frames_ms(kIdleFrames);
        after = meeting.idle_frames_ms(kIdleFrames);
        if (!meeting.all_connected()) {
            return state.SkipWithError("a peer was dropped");
        }
    }
    // Medians: these frames take a few hundredths of a millisecond, and the machine's noise more.
    bench::report({.name = "parley: idle frame after 10,000 offers and cancels, median",
                   .value = percentile(after, 0.5),
                   .unit = "ms",
                   .baseline = percentile(fresh, 0.5),
                   .at_most = 1.2});
    bench::report({.name = "parley: that frame among 32 peers, mean",
                   .value = mean(after),
                   .unit = "ms",
                   .at_most = 1});
}
BENCHMARK(offer_cancel_cycles)->Iterations(1);

/// Counts what the user's history holds from a peer.
std::int64_t stored_from(const ChatUser& user, const QuietPeer& peer) {
    const test::ScopedEnv home("HOME", user.home.path());
    sql::Database database;
    std::int64_t count = -1;
    database.open(default_db_path(NodeId::None));
    database.prepared("SELECT COUNT(*) FROM messages WHERE sender_node_id = ?1")
        .bind(peer.id())
        .read_row(count);
    return count;
}

void flood(benchmark::State& state) {
    constexpr int kFloodFrames = 300;
    constexpr int kPostsPerFrame = 110;  // 6,600 a second
    constexpr int kSecondPostAt = kFloodFrames / 2;
    constexpr double kGiveUpAfterMs = 60'000;
    const test::ScopedEnv known_file_name("TINDRAL_CHAT_SHARED_DB", "1");

    std::vector<double> flood_ms;
    std::optional<double> second_post_ms;
    double catching_up_ms = 0;
    int sent = 0;
    while (state.KeepRunning()) {
        Meeting meeting(2);
        if (!meeting.all_connected()) {
            return state.SkipWithError("the peers were not connected");
        }
        QuietPeer& flooder = meeting.peers.front();
        QuietPeer& friend_peer = meeting.peers.back();
        meeting.user.select(flooder.config.username);

        // In the time of a host that shows every frame.
        std::optional<double> since_second_post;
        const auto frame = [&] {
            const double ms = meeting.frame_ms();
            if (since_second_post && !second_post_ms) {
                *since_second_post += shown_ms(ms);
                if (meeting.user.row(friend_peer.config.username).detail == "are you there?") {
                    second_post_ms = since_second_post;
                }
            }
            return ms;
        };
        std::string last_text;
        for (int at = 0; at < kFloodFrames; ++at) {
            for (int post = 0; post < kPostsPerFrame; ++post) {
                const std::string text = "flood " + std::to_string(sent);
                if (flooder.post(random_id<MessageId>(), text)) {
                    last_text = text;
                    ++sent;
                }
            }
            if (at == kSecondPostAt) {
                friend_peer.post(random_id<MessageId>(), "are you there?");
                since_second_post = 0;
            }
            flood_ms.push_back(frame());
        }
        for (int at = 0; catching_up_ms < kGiveUpAfterMs; ++at) {
            catching_up_ms += shown_ms(frame());
            if (at % 10 == 0 && stored_from(meeting.user, flooder) == sent &&
                meeting.user.shows(last_text)) {
                break;
            }
        }
        const std::vector<const host::Node*> shown = meeting.user.host->user.shown();
        if (std::ranges::count(shown, last_text, &host::Node::text) != 1 ||
            stored_from(meeting.user, flooder) != sent) {
            return state.SkipWithError("the flood was not stored and shown once");
        }
        if (!second_post_ms) {
            return state.SkipWithError("the other peer's post was never shown");
        }
    }
    bench::report({"parley: posts in the flood", 1.0 * sent, "posts"});
    bench::report({.name = "parley: frame under a flood from one peer, mean",
                   .value = mean(flood_ms),
                   .unit = "ms",
                   .at_most = 20});
    // Nine frames in ten: about one in twelve copies the history's write-ahead log into its file.
    bench::report({.name = "parley: that frame, 90th percentile",
                   .value = percentile(flood_ms, 0.9),
                   .unit = "ms",
                   .at_most = 20});
    bench::report({"parley: that frame, longest", std::ranges::max(flood_ms), "ms"});
    bench::report({.name = "parley: another peer's post shown after",
                   .value = *second_post_ms,
                   .unit = "ms",
                   .at_most = 100});
    bench::report({.name = "parley: the flood stored and shown after",
                   .value = catching_up_ms / 1000,
                   .unit = "s",
                   .at_most = 5});
}
BENCHMARK(flood)->Iterations(1);

/// Fills the history with two conversations, "1" and "2", whose messages alternate.
void store_messages(ChatUser& user, std::uint64_t count,
                    const std::string& text = "A message of ordinary length") {
    const test::ScopedEnv home("HOME", user.home.path());
    ChatStore store;
    store.open(default_db_path(NodeId::None));
    sql::Transaction transaction(store.database());
    for (std::uint64_t number = 0; number < count; ++number) {
        const ConversationId conversation{1 + number % 2};
        store.upsert_conversation({.id = conversation, .title = to_string(conversation)});
        store.save_message({.id = random_id<MessageId>(),
                            .conversation = conversation,
                            .sender_name = "Bob",
                            .timestamp_ms = 1 + number,
                            .parts = {TextPart{text}}});
    }
    transaction.commit();
}

void select_conversation(benchmark::State& state) {
    const test::ScopedEnv known_file_name("TINDRAL_CHAT_SHARED_DB", "1");
    ChatUser few("Ann", make_null_transport);
    ChatUser many("Ann", make_null_transport);
    few.restart([&] { store_messages(few, 1'000); });
    many.restart([&] { store_messages(many, 100'000); });

    std::vector<double> few_ms;
    std::vector<double> many_ms;
    while (state.KeepRunning()) {
        for (const char* title : {"1", "2"}) {
            few_ms.push_back(ms_of([&] { few.select(title); }));
            many_ms.push_back(ms_of([&] { many.select(title); }));
        }
    }
    bench::report({.name = "parley: selecting, 100,000 messages against 1,000",
                   .value = percentile(many_ms, 0.5),
                   .unit = "ms",
                   .baseline = percentile(few_ms, 0.5),
                   .at_most = 2});
}
BENCHMARK(select_conversation)->Iterations(25);

/// The longest text that a post can carry, in words that wrap.
std::string text_at_size_limit() {
    std::string text;
    for (int word = 0; text.size() < 65'400; ++word) {
        text += "word" + std::to_string(word % 1000) + " ";
    }
    return text;
}

/// Draws the chat panel as the desktop host does, without putting it on a screen.
class DrawnPanel {
public:
    explicit DrawnPanel(ChatUser& user) : user_(user), view_(*user.host) {}

    /// One whole frame: the application's and the drawing of its panel.
    void frame() {
        user_.frame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin(user_.name.c_str(), nullptr, ImGuiWindowFlags_NoDecoration);
        view_.begin_frame();
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        for (const auto& [id, window] : user_.host->widgets.windows()) {
            view_.draw(window, {0, 0, size.x, size.y});
        }
        view_.end_frame();
        ImGui::End();
        ImGui::Render();
    }

private:
    ChatUser& user_;
    host::WidgetView view_;
};

void long_posts(benchmark::State& state) {
    ImGui::CreateContext();
    host::theme::install();
    ImGui::GetIO().Fonts->Build();
    ImGui::GetIO().DisplaySize = {1280, 800};
    ImGui::GetIO().DeltaTime = kFrame.count();
    {
        const test::ScopedEnv known_file_name("TINDRAL_CHAT_SHARED_DB", "1");
        ChatUser short_user("Ann", make_null_transport);
        ChatUser long_user("Ann", make_null_transport);
        const std::uint64_t both_conversations = 2 * ChatState::kMaxTranscriptRows;
        short_user.restart([&] { store_messages(short_user, both_conversations); });
        long_user.restart(
            [&] { store_messages(long_user, both_conversations, text_at_size_limit()); });
        DrawnPanel short_panel(short_user);
        DrawnPanel long_panel(long_user);
        short_user.select("1");
        long_user.select("1");

        std::vector<double> short_ms;
        std::vector<double> long_ms;
        while (state.KeepRunning()) {
            short_ms.push_back(ms_of([&] { short_panel.frame(); }));
            long_ms.push_back(ms_of([&] { long_panel.frame(); }));
        }
        bench::report({.name = "parley: frame with 512 posts at the size limit",
                       .value = percentile(long_ms, 0.5),
                       .unit = "ms",
                       .baseline = percentile(short_ms, 0.5),
                       .at_most = 1.5});
    }
    ImGui::DestroyContext();
}
BENCHMARK(long_posts)->Iterations(120);

/// An ImGui context for drawing panels without a screen, for as long as it lives.
struct Drawing {
    Drawing() {
        ImGui::CreateContext();
        host::theme::install();
        ImGui::GetIO().Fonts->Build();
        ImGui::GetIO().DisplaySize = {1280, 800};
        ImGui::GetIO().DeltaTime = kFrame.count();
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    ~Drawing() { ImGui::DestroyContext(); }
};

void long_posts_arriving(benchmark::State& state) {
    constexpr int kPosts = 200;
    constexpr double kPostsPerSecond = 13;
    const Drawing drawing;
    std::vector<double> frames_ms;
    while (state.KeepRunning()) {
        Meeting meeting(1);
        if (!meeting.all_connected()) {
            return state.SkipWithError("the peer was not connected");
        }
        QuietPeer& peer = meeting.peers.front();
        meeting.user.select(peer.config.username);
        DrawnPanel panel(meeting.user);
        const std::string text(60'000, 'p');
        int sent = 0;
        for (int frame = 0; sent < kPosts || frame % 60 != 0; ++frame) {
            if (sent < kPosts && frame * kPostsPerSecond / 60 >= sent) {
                peer.post(random_id<MessageId>(), text + std::to_string(sent++));
            }
            std::ranges::for_each(meeting.peers, &QuietPeer::tick);
            frames_ms.push_back(ms_of([&] { panel.frame(); }));
        }
        if (!meeting.user.shows(text + std::to_string(kPosts - 1))) {
            return state.SkipWithError("the last post was not shown");
        }
    }
    bench::report({.name = "parley: frame while 60 KB posts arrive, 13 a second, median",
                   .value = percentile(frames_ms, 0.5),
                   .unit = "ms",
                   .at_most = 20});
    bench::report(
        {"parley: frame while they arrive, 90th percentile", percentile(frames_ms, 0.9), "ms"});
}
BENCHMARK(long_posts_arriving)->Iterations(1);

void short_posts_beside_long_rows(benchmark::State& state) {
    constexpr int kFrames = 600;
    const Drawing drawing;
    const test::ScopedEnv known_file_name("TINDRAL_CHAT_SHARED_DB", "1");
    ChatUser user("Ann", make_null_transport);
    user.restart(
        [&] { store_messages(user, 2 * ChatState::kMaxTranscriptRows, text_at_size_limit()); });
    DrawnPanel panel(user);
    user.select("1");
    for (std::size_t row = 0; row < ChatState::kMaxTranscriptRows; ++row) {
        user.say(text_at_size_limit().substr(0, 20'000) + std::to_string(row));
    }
    std::vector<double> frames_ms;
    while (state.KeepRunning()) {
        for (int frame = 0; frame < kFrames; ++frame) {
            frames_ms.push_back(ms_of([&] {
                if (frame % 6 == 0) {  // every 100 ms
                    user.say("short " + std::to_string(frame));
                }
                panel.frame();
            }));
        }
    }
    bench::report({.name = "parley: frame with 512 long rows and a short post each 100 ms, median",
                   .value = percentile(frames_ms, 0.5),
                   .unit = "ms",
                   .at_most = 20});
    bench::report(
        {"parley: frame beside 512 long rows, 90th percentile", percentile(frames_ms, 0.9), "ms"});
}
BENCHMARK(short_posts_beside_long_rows)->Iterations(1);

/// What this process has caused to be written to storage so far, in bytes.
std::int64_t bytes_written() {
    const std::string io = read_file("/proc/self/io").value_or("");
    const std::size_t at = io.find("\nwrite_bytes: ");
    return at == std::string::npos ? -1 : std::stoll(io.substr(at + 14));
}

/// Runs frames at the display's pace for a while of the wall clock; returns how many there were.
template <class Frame>
int paced_frames(std::chrono::duration<double> duration, Frame frame) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(duration);
    const auto interval = std::chrono::duration_cast<Clock::duration>(kFrame);
    int count = 0;
    for (auto next = Clock::now(); Clock::now() < end; ++count) {
        frame();
        next += interval;
        std::this_thread::sleep_until(next);
    }
    return count;
}

void idle_disk_writes(benchmark::State& state) {
    // Long enough for the last-seen times, which are kept about once a minute, to be kept twice.
    constexpr std::chrono::seconds kWatched{130};
    double bytes_per_second = 0;
    while (state.KeepRunning()) {
        Meeting meeting(kPeers);
        if (!meeting.all_connected()) {
            return state.SkipWithError("not every peer was connected");
        }
        meeting.idle_frames_ms(60);
        const std::int64_t before = bytes_written();
        paced_frames(kWatched, [&] { meeting.frame_ms(); });
        const std::int64_t after = bytes_written();
        if (before < 0 || !meeting.all_connected()) {
            return state.SkipWithError("no count of written bytes, or a peer was dropped");
        }
        bytes_per_second = static_cast<double>(after - before) / kWatched.count();
    }
    bench::report({.name = "parley: written to disk by an idle host with 32 trusted peers",
                   .value = bytes_per_second / 1024,
                   .unit = "KiB/s",
                   .at_most = 1});
}
BENCHMARK(idle_disk_writes)->Iterations(1);

/// Another process that holds the write locks of these databases until it is let go.
class LockHolder {
public:
    explicit LockHolder(const std::vector<std::filesystem::path>& files) {
        std::string script =
            "import sqlite3, sys\n"
            "held = []\n"
            "for path in sys.argv[1:]:\n"
            "    connection = sqlite3.connect(path, isolation_level=None, timeout=10)\n"
            "    connection.execute('BEGIN IMMEDIATE')\n"
            "    held.append(connection)\n"
            "print('locked', flush=True)\n"
            "sys.stdin.read()\n";
        std::vector<std::string> argv{"python3", "-c", script};
        for (const std::filesystem::path& file : files) {
            argv.push_back(file.string());
        }
        auto started = ChildProcess::start({.argv = argv,
                                            .input = ChildProcess::Stream::Pipe,
                                            .output = ChildProcess::Stream::Pipe});
        if (started) {
            child_.emplace(std::move(*started));
            locked_ = read_all(child_->output(), 6).value_or("") == "locked";
        }
    }

    bool locked() const { return locked_; }
    void release() {
        if (child_) {
            child_->input() = {};
            child_->wait();
        }
    }

private:
    std::optional<ChildProcess> child_;
    bool locked_ = false;
};

void frames_while_locked(benchmark::State& state) {
    constexpr std::chrono::seconds kLocked{10};
    const test::ScopedEnv known_file_name("TINDRAL_CHAT_SHARED_DB", "1");
    double fps = 0;
    while (state.KeepRunning()) {
        Meeting meeting(kPeers);
        if (!meeting.all_connected()) {
            return state.SkipWithError("not every peer was connected");
        }
        QuietPeer& talker = meeting.peers.front();
        const std::filesystem::path folder = meeting.user.data_dir();
        LockHolder holder({folder / "parley.db", folder / "peer_security.db"});
        if (!holder.locked()) {
            return state.SkipWithError("the databases could not be locked");
        }
        // A post every 100 ms, and now and then a decision, each of which must write.
        int frame = 0;
        const int count = paced_frames(kLocked, [&] {
            if (++frame % 6 == 0) {
                talker.post(random_id<MessageId>(), "while locked " + std::to_string(frame));
            }
            if (frame % 120 == 0) {
                meeting.user.decide(meeting.peers.back().config.username, "Chat");
            }
            meeting.frame_ms();
        });
        holder.release();
        fps = count / static_cast<double>(kLocked.count());
    }
    bench::report({.name = "parley: frame rate while the history and the trust store are locked",
                   .value = fps,
                   .unit = "fps",
                   .at_least = 50});
}
BENCHMARK(frames_while_locked)->Iterations(1);

void post_after_room(benchmark::State& state) {
    constexpr Seconds kRefusedFor{90};
    constexpr Seconds kGiveUpAfter{300};
    const test::ScopedEnv known_file_name("TINDRAL_CHAT_SHARED_DB", "1");
    double seconds = 0;
    while (state.KeepRunning()) {
        ChatUser ann("Ann");
        ChatUser bob("Bob");
        const auto frames = [&](int count, Seconds dt = kFrame) {
            for (int at = 0; at < count; ++at) {
                ann.frame(dt);
                bob.frame(dt);
            }
        };
        const auto run_until = [&](const std::function<bool()>& condition, Seconds limit) {
            Seconds passed{};
            for (; passed < limit && !condition(); passed += kFrame) {
                frames(1);
            }
            return condition() ? std::optional(passed) : std::nullopt;
        };
        frames(1, kBeaconTime);
        frames(10);
        const bool joined =
            run_until([&] { return ann.host->user.select("Bob") && bob.host->user.select("Ann"); },
                      Seconds(30)) &&
            run_until([&] { return ann.shows("Connected") && bob.shows("Connected"); },
                      Seconds(30));
        if (!joined) {
            return state.SkipWithError("the two did not connect");
        }
        ann.decide("Bob", "Trust");
        bob.decide("Ann", "Trust");
        frames(60);
        const auto sessions = [&] {
            const auto entries = ann.host->log.entries();
            return std::ranges::count_if(entries, [](const host::Entry& entry) {
                return entry.message.find("Connected to Bob") != std::string::npos;
            });
        };
        const auto before = sessions();

        LockHolder holder({bob.data_dir() / "parley.db"});
        if (!holder.locked()) {
            return state.SkipWithError("the history could not be locked");
        }
        ann.say("kept once there is room");
        run_until([] { return false; }, kRefusedFor);
        if (ann.sees("• Delivered") || bob.sees("kept once there is room")) {
            return state.SkipWithError("the post passed a locked history");
        }
        holder.release();
        const std::optional<Seconds> delivered =
            run_until([&] { return ann.sees("• Delivered"); }, kGiveUpAfter);
        if (!delivered || !bob.shows("kept once there is room") || sessions() != before) {
            return state.SkipWithError("the post did not arrive on the same session");
        }
        seconds = delivered->count();
    }
    bench::report({.name = "parley: a refused post delivered after room was made",
                   .value = seconds,
                   .unit = "s",
                   .at_most = 60});
}
BENCHMARK(post_after_room)->Iterations(1);

double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void invented_devices(benchmark::State& state) {
    // Long enough for the summaries of what was folded to be written once.
    constexpr std::chrono::seconds kWatched{61};
    constexpr int kPerSecond = 100;
    constexpr int kAddresses = 64;
    const test::ScopedEnv known_file_name("TINDRAL_CHAT_SHARED_DB", "1");
    double lines = 0;
    double bytes = 0;
    double cores = 0;
    while (state.KeepRunning()) {
        ChatUser user("Ann");
        user.frame(kBeaconTime);
        const std::size_t lines_before = user.host->log.entries().size();
        const std::int64_t bytes_before = bytes_written();
        const double busy_before = thread_seconds();
        std::uint64_t invented = 0;
        int frame = 0;
        paced_frames(kWatched, [&] {
            // A hundred new devices a second, each at a port that refuses.
            for (const std::uint64_t due = ++frame * kPerSecond / 60; invented < due; ++invented) {
                broadcast_datagram_from(stranger_address(static_cast<int>(invented % kAddresses)),
                                        encode_beacon({random_id<NodeId>(), "invented", 9}));
            }
            user.frame();
        });
        const double seconds = kWatched.count();
        lines = static_cast<double>(user.host->log.entries().size() - lines_before) / seconds;
        bytes = static_cast<double>(bytes_written() - bytes_before) / seconds;
        cores = (thread_seconds() - busy_before) / seconds;
        const test::ScopedEnv home("HOME", user.home.path());
        ChatStore history;
        history.open(default_db_path(NodeId::None));
        if (!history.load_conversations().value_or(std::vector<Conversation>(1)).empty()) {
            return state.SkipWithError("an invented device was stored");
        }
    }
    bench::report({.name = "parley: log lines beside 100 invented devices a second",
                   .value = lines,
                   .unit = "lines/s",
                   .at_most = 1});
    bench::report({.name = "parley: written to disk beside them",
                   .value = bytes / 1024,
                   .unit = "KiB/s",
                   .at_most = 4});
    bench::report({"parley: processor beside the invented devices", cores, "cores"});
}
BENCHMARK(invented_devices)->Iterations(1);

}  // namespace
}  // namespace tindral::plugin::parley

/*
 * Runs the chat from start to shutdown and ties the host's calls to the stores, the transport and
 * the panel. At start the configuration is loaded, the identity adds the node id to it, and that
 * id then names the history file and starts the transport. After that each frame advances one
 * clock, lets the transport deliver what arrived, and only then redraws from `state_`, which the
 * parts share. If the identity does not last or the file will not open, the history lives in
 * memory and its attachments are deleted at shutdown.
 */
#include "parley/chat_app.hpp"

#include <algorithm>

#include "parley/chat_config.hpp"
#include "parley/pane_state.hpp"
#include "parley/storage/paths.hpp"
#include "sdk/callback.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

using sdk::method;

constexpr const char* kThemeChanged = "theme.changed";

/// For a device without an identity; the same for the life of the process.
NodeId fallback_node_id() {
    static const auto id = random_id<NodeId>();
    return id;
}

}  // namespace

// Members are built in the order of the header, so `host_` exists before `trust_`, `panel_` and
// the dialogs, whose initialisers take it. The same holds for `blob_store_` before `previews_`,
// and `view_` before `panel_`.
ChatApp::ChatApp(TindralHost* host, std::unique_ptr<IChatTransport> transport)
    : host_(host, kPluginId), transport_(std::move(transport)) {}

// The order matters: `load_config` replaces the whole runtime config, so it must run before
// `init_identity` writes the node id into it. The stores need that id for their path, and the
// transport needs the config and the open stores.
void ChatApp::init() {
    load_config();
    init_identity();
    register_actions();
    open_stores();
    // Lets the trust keeper ask about the history without knowing the stores. The lambda holds
    // `this`, which outlives `trust_` because that is a member.
    trust_.set_history([this](NodeId node) { return may_hold_messages(conversation_with(node)); });
    trust_.open();
    start_transport();
    resend_undelivered();
    host_.subscribe_event(kThemeChanged, method<&ChatApp::on_theme_changed>, this);
    host_.log_info("Parley initialized");
}

// Goes from the network inwards: the typing notice ends while the transport still runs, and the
// draft and the pending blobs are dealt with while the database they use is still open.
void ChatApp::shutdown() {
    host_.unsubscribe_event(kThemeChanged, this);
    send_typing_stop();
    transport_->stop();
    save_current_draft();
    blob_store_.close_all_pending();
    store_.close();
    // Set only when the history was not kept. `remove_all` deletes this run's folder; the plain
    // `remove` on its parent fails while another run's folder is still in there, and that error is
    // ignored on purpose. The exchange empties the member, so a second call skips this.
    if (!unsaved_blobs_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(unsaved_blobs_, ignored);
        std::filesystem::remove(std::exchange(unsaved_blobs_, {}).parent_path(), ignored);
    }
    trust_.close();
    username_dialog_.close();
    peer_dialog_.close();
    panel_.close_panel();
    view_.destroy_gl();
    persist_config();
}

void ChatApp::on_frame(Seconds dt) {
    // The sum of the frame times, starting at zero. Typing expiry and the waiting check are
    // measured on it, while message times use the wall clock.
    now_ += dt;
    apply_saved_username();
    transport_->tick(dt);
    state_.clear_expired_typing(now_);
    keep_typing_alive();
    opener_.reap();
    // Runs at most once a second. The next time counts from now, not from the last due time, so a
    // long frame leads to one check and not to a burst: a check at 10.4 s makes the next one due
    // at 11.4 s.
    if (now_ >= next_waiting_check_) {
        next_waiting_check_ = now_ + Seconds(1);
        // The cut-off is a wall-clock time: at 1,000,000 ms it is 940,000 ms.
        state_.mark_waiting(static_cast<std::uint64_t>(wall_clock_ms() - kWaitedLongMs));
    }
    // While the panel is open, whatever comes into the selected conversation counts as read.
    // `set_unread` writes to the store only on a change, so doing this every frame costs no write.
    if (Conversation* read = state_.selected_conversation(); read != nullptr && panel_.is_open()) {
        set_unread(*read, 0);
    }
    // After the transport's tick, so that what it delivered shows in this same frame.
    refresh_widget_tree();
    refresh_peer_dialog();
}

void ChatApp::load_config() {
    state_.runtime_config =
        load_runtime_config_from_json(sdk::or_empty(host_.config_get(kPluginId)));
}

void ChatApp::persist_config() const {
    const char* existing = sdk::or_empty(host_.config_get(kPluginId));
    host_.config_set(build_persist_json(state_.runtime_config, existing), TINDRAL_CONFIG_WRITE_NOW);
}

void ChatApp::init_identity() {
    identity_.init(host_);
    ChatRuntimeConfig& config = state_.runtime_config;
    // The config holds a usable node id either way, so the code after this needs no case for a
    // missing identity. Only `open_stores` treats such a run differently.
    config.node_id =
        identity_.available() ? NodeId{identity_.device().node_id} : fallback_node_id();
    config.fingerprint = identity_.short_fingerprint();
    state_.identity_available = identity_.available();
    state_.identity_fingerprint = config.fingerprint;
    host_.log_info("Identity: " + (identity_.available() ? config.fingerprint
                                                         : "unavailable (using fallback node_id)"));
    if (!identity_.available()) {
        notify("This device has no identity: " + identity_.problem() +
                   ". Peers cannot connect, and the history of this run will not be kept.",
               "warn", kWarningSeconds);
    } else if (!identity_.lasts()) {
        notify(
            "No keyring keeps this device's identity, so the history of this run will not be "
            "kept.",
            "warn", kWarningSeconds);
    }
}

void ChatApp::register_actions() {
    struct Action {
        const char* id;
        const char* label;
        TindralActionFn run;
    };
    // `method` turns each member function into a plain function pointer, which is why the table
    // can be constexpr. The object itself travels as the last argument of `register_action`.
    static constexpr Action kActions[] = {
        {"parley.toggle_panel", "Toggle Parley panel", method<&ChatApp::action_toggle_panel>},
        {"parley.compose", "Focus Parley composer", method<&ChatApp::open_panel>},
        {"parley.send_clipboard", "Send clipboard text to Parley",
         method<&ChatApp::on_send_clipboard>},
        {"parley.clear_history", "Clear Parley transcript", method<&ChatApp::on_clear_history>},
        {"parley.add_demo_peer", "Add a demo peer to the Parley",
         method<&ChatApp::on_add_demo_peer>},
        {"parley.attach_file", "Attach a file to the current chat",
         method<&ChatApp::action_attach_file>},
    };
    for (const Action& action : kActions) {
        host_.register_action(action.id, action.label, action.run, this);
    }
}

// Tries the file first if the history is to be kept, then memory. Only if both fail is there no
// store at all, and then the blob store is not set up and nothing is loaded.
void ChatApp::open_stores() {
    // Without its identity the device would get a new history, and a new file, on every run.
    const bool keeps_history = identity_.available() && identity_.lasts();
    const std::filesystem::path path =
        keeps_history ? default_db_path(state_.runtime_config.node_id) : sql::kInMemory;
    const bool opened = open_history(path);
    // False also when the file failed and memory takes its place; the notices, the blob folder and
    // the clean-up at shutdown follow from this flag.
    state_.history_kept = keeps_history && opened;
    if (!opened && !open_history(sql::kInMemory)) {
        state_.history_open = false;
        return;
    }
    host_.log_info(state_.history_kept ? "Store opened: " + path.string()
                                       : std::string("Store opened in memory; nothing is kept"));

    // The folder lies beside the database and takes its name: a history in `/d/ab.db` gets
    // `/d/ab_blobs`.
    const std::filesystem::path blob_folder =
        state_.history_kept
            ? std::filesystem::path(path.parent_path() / path.stem()) += "_blobs"
            // The node id of such a run is its own: another run on this home
            // may keep its attachments beside these.
            : data_file("parley_unsaved_blobs") / to_string(state_.runtime_config.node_id);
    // Marks the folder for deletion at shutdown, so the folder of a kept history must never be put
    // here.
    if (!state_.history_kept) {
        unsaved_blobs_ = blob_folder;
    }
    const bool has_blobs = blob_store_.init(store_.database(), blob_folder);
    host_.log_info(has_blobs ? "Blob store opened: " + blob_folder.string()
                             : "Failed to init blob store");
    if (has_blobs) {
        previews_.init(blob_folder / "tmp");
        // The transport starts only later in `init`, so no transfer of this run is under way whose
        // record could be taken for a leftover.
        if (!blob_store_.forget_unnamed()) {
            host_.log_warn("Could not forget the attachments that no message names");
        }
    }
    load_history();
}

// Leaves the store either open with its schema or closed, so that the caller can try again with
// another path. The short lock wait is set after the schema is made and does not bind that work.
bool ChatApp::open_history(const std::filesystem::path& path) {
    const bool opened = store_.open(path) && store_.init_schema();
    // The frame does not wait for another process: what cannot be written now is tried again.
    store_.database().set_lock_wait(kFrameLockWaitMs);
    // Told whether or not the opening then succeeded, since the old file has been moved in both
    // cases.
    if (const std::filesystem::path& copy = store_.database().set_aside_as(); !copy.empty()) {
        notify(path.string() + " could not be used and was set aside as " + copy.string() +
                   ". The history starts anew.",
               "warn", kWarningSeconds);
    }
    if (!opened) {
        // Copied before the close, which may discard the error.
        const std::string problem = store_.database().problem();
        store_.close();
        host_.log_info("Failed to open store: " + path.string());
        notify("History is unavailable: " + path.string() + ": " + problem +
                   ". The messages of this run will not be kept.",
               "warn", kWarningSeconds);
    }
    return opened;
}

void ChatApp::load_history() {
    // No value means that the read failed; an empty list is a valid, new history.
    std::optional<std::vector<Conversation>> conversations = store_.load_conversations();
    if (!conversations) {
        // Comes after `open_stores` has chosen the blob folder, so `unsaved_blobs_` stays empty
        // and the attachments of the unreadable history are not deleted at shutdown.
        state_.history_kept = false;
        return notify("History cannot be read: " + store_.database().problem(), "warn",
                      kWarningSeconds);
    }
    state_.conversations = std::move(*conversations);
    if (!state_.conversations.empty()) {
        show_conversation(state_.conversations.front().id);
    }
}

// For the results failed, failed, stored, failed, the user is warned at the first and the fourth.
void ChatApp::note_stored(bool stored) {
    if (!stored && !store_failing_) {
        notify("History cannot be saved: " + store_.database().problem(), "warn", kWarningSeconds);
    }
    store_failing_ = !stored;
}

void ChatApp::start_transport() {
    // The transport gets pointers to members of this object. It is declared after them and is
    // therefore destroyed before them.
    transport_->set_identity(&identity_, host_);
    transport_->set_trust_store(&trust_.store());
    transport_->set_trusted_once_set(&trust_.trusted_once());
    transport_->set_blob_store(&blob_store_);

    TransportCallbacks callbacks{
        .on_message = std::bind_front(&ChatApp::on_message, this),
        .on_posts = std::bind_front(&ChatApp::on_posts, this),
        .on_ephemeral =
            [this](const EphemeralEvent& event) {
                // Picks the `on_event` overload for the type the event holds; a new event type
                // needs an overload to compile.
                std::visit([this](const auto& held) { on_event(held); }, event);
            },
        .on_peers = std::bind_front(&ChatApp::on_peers, this),
        .on_log = std::bind_front(&sdk::Host::log_info, host_),
        .on_debug = std::bind_front(&sdk::Host::log_debug, host_),
        .on_warning =
            [this](const std::string& text) {
                host_.log_warn(text);
                notify(text, "warn", kWarningSeconds);
            },
    };
    const ChatRuntimeConfig& config = state_.runtime_config;
    // The listener's port is the system's choice, and the transport names it once it has one.
    host_.log_info(sdk::format("starting transport node_id=%s udp=%u",
                               to_string(config.node_id).c_str(), config.udp_port));
    const bool started = transport_->start(config, std::move(callbacks));
    host_.log_info(started ? "transport started OK" : "transport start FAILED");
}

// The peer drops a repeat of what it has kept, and acknowledges it.
void ChatApp::resend_undelivered() {
    const NodeId self = state_.runtime_config.node_id;
    const auto held_for = std::chrono::duration_cast<std::chrono::milliseconds>(Outbox::kMaxAge);
    // Clamped while still signed: a clock at 5,000 ms with a span of 10,000 ms would give -5,000,
    // which as an unsigned number would be later than every message.
    const auto since =
        static_cast<std::uint64_t>(std::max<std::int64_t>(0, wall_clock_ms() - held_for.count()));
    for (const Message& message : store_.load_undelivered(self, since, kMaxResentAtStart)) {
        transport_->resend_message(message);
    }
}

void ChatApp::open_panel() {
    panel_.open_panel();
    refresh_widget_tree();
}

void ChatApp::action_toggle_panel() {
    if (panel_.is_open()) {
        panel_.close_panel();
    } else {
        open_panel();
    }
}

void ChatApp::refresh_widget_tree() {
    // The user can close the panel through the host, so both flags are read from it anew on each
    // refresh.
    state_.panel_attached = state_.focused = panel_.is_open();
    if (state_.panel_attached) {
        panel_.refresh_widget_tree(state_, composer_.text());
    } else {
        panel_.close_panel();  // the host may give the id of one that the user closed to another
    }
}

void ChatApp::widget_on_username_edit() {
    username_dialog_.open(state_.runtime_config.username);
}

// Polled every frame, since the dialog only stores what was typed. The name is sanitized first, so
// the state, the saved config and the transport all get the same one.
void ChatApp::apply_saved_username() {
    if (const std::optional<std::string> typed = username_dialog_.take_saved()) {
        state_.runtime_config.username = sanitize_username(*typed);
        persist_config();
        transport_->update_runtime_config(state_.runtime_config);
        username_dialog_.close();
    }
}

void ChatApp::notify(const std::string& message, const char* level, int seconds) const {
    host_.notify("Parley", message, level, seconds, 0);
}

const char* ChatApp::save_pane_state(int pane) {
    // With the panel closed or no pane, the last saved state is returned again, which is `{}` at
    // first.
    if (panel_.is_open() && pane != 0) {
        pane_state_json_ = encode_pane_state(state_.runtime_config.room, state_.scroll_offset(),
                                             composer_.draft());
    }
    return pane_state_json_.c_str();
}

void ChatApp::restore_pane_state(const char* json) {
    const PaneState saved = decode_pane_state(json);
    if (saved.draft && saved.draft->text != composer_.text()) {
        // The start selects the latest conversation, but the draft may be meant for another peer.
        const auto owner =
            std::ranges::find(state_.conversations, *saved.draft, &Conversation::draft);
        if (owner != state_.conversations.end()) {
            select_conversation(owner->id);
        }
    }
    // Must follow the selection, which loads the stored draft into the composer and would
    // overwrite this one.
    if (saved.draft) {
        note_draft_bound(composer_.load(*saved.draft));
    }
    // A field missing from the saved state keeps its present value.
    state_.runtime_config.room = bounded_room(saved.room.value_or(state_.runtime_config.room));
    state_.set_scroll_offset(saved.scroll_offset.value_or(state_.scroll_offset()));
}

}  // namespace tindral::plugin::parley

/*
 * Carries text and files from the user into the selected conversation, and tells the peer while
 * the user is typing. Composer text, clipboard text and dropped files all end in post(), which
 * stores the message, shows its row and then hands it to the transport; a file is first imported
 * into the blob store, and its upload begins after its post. composer_ holds the draft being
 * written, which save_current_draft() copies into the selected conversation. typing_ has a value
 * from the first keystroke until the stop notice, and keep_typing_alive() repeats or ends it
 * against now_.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <span>

#include "parley/chat_app.hpp"
#include "parley/protocol/chat_protocol.hpp"
#include "parley/protocol/envelope.hpp"
#include "parley/protocol/peer_text.hpp"
#include "parley/storage/paths.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr Seconds kTypingPause{4};
constexpr int kRefusalSeconds = 5;
constexpr Seconds kTypingRepeat{2};

ContentPart part_for(const BlobInfo& blob) {
    const AttachmentPart file{.blob_id = blob.id, .mime = blob.mime_type, .size = blob.byte_size};
    // The GIF test has to come first, since "image/gif" also starts with "image/" and would become
    // an ImagePart.
    if (blob.mime_type == "image/gif") {
        return GifPart{file, blob.filename};
    }
    if (blob.mime_type.starts_with("image/")) {
        return ImagePart{file, blob.filename};
    }
    return FilePart{file, blob.filename};
}

/// What a post of this text takes in its frame, as the transport will encode it: ids and time as
/// long as they can be, since the text's own escapes are what decides.
std::size_t post_size(const std::string& text) {
    constexpr std::uint64_t kLongest = ~std::uint64_t{0};
    return encode_chat_post({.msg_id = MessageId{kLongest},
                             .conv_id = ConversationId{kLongest},
                             .parts = {TextPart{text}},
                             .ts = kLongest})
        .size();
}

}  // namespace

bool ChatApp::fits_in_a_post(const std::string& text) const {
    const std::size_t size = post_size(text);
    if (size <= kMaxSealedPayloadSize) {
        return true;
    }
    // The size is rounded up, so that 65537 bytes read as 65 KiB and not as 64, which could look
    // as if the message fitted.
    notify(sdk::format("The message is too long to send: written out it takes %zu KiB, and a "
                       "message carries at most %zu KiB. Send it in parts.",
                       (size + 1023) >> 10, kMaxSealedPayloadSize >> 10),
           "warn", kRefusalSeconds);
    return false;
}

// Replaces the whole draft with the field's text, null counting as empty. Emptying the field is a
// keystroke too.
void ChatApp::widget_on_composer_change(const char* text) {
    // The field shows all that was typed; a text that was cut goes back to it.
    note_draft_bound(composer_.set_text(sdk::or_empty(text)));
    panel_.note_composer_shows(sdk::or_empty(text));
    note_keystroke();
}

void ChatApp::on_composer_paste() {
    const std::string text = sdk::or_empty(host_.clipboard_get_text());
    if (!text.empty()) {
        note_draft_bound(composer_.insert(text));
        note_keystroke();
        panel_.request_composer_focus();
        refresh_widget_tree();
    }
}

// Warns once when the draft goes from whole to cut. draft_cut_ keeps further keystrokes past the
// bound quiet until a text fits again.
void ChatApp::note_draft_bound(bool whole) {
    if (!whole && !draft_cut_) {
        notify(sdk::format("A message holds up to %zu KiB of text; the rest was left out.",
                           Composer::kMaxBytes >> 10),
               "warn", kRefusalSeconds);
    }
    draft_cut_ = !whole;
}

void ChatApp::on_composer_send() {
    // The size check stands last because it raises a notice, which a blank draft or a missing
    // conversation should not cause.
    if (composer_.is_blank() || state_.selected_conversation() == nullptr ||
        !fits_in_a_post(composer_.text())) {
        return;
    }
    post(TextPart{composer_.text()}, composer_.text());
    // The composer is emptied before the draft is saved; the other way round, the text just sent
    // would be kept as the conversation's draft.
    composer_ = {};
    save_current_draft();
    state_.set_scroll_offset(0);
    send_typing_stop();
}

void ChatApp::on_send_clipboard() {
    const std::string text = sdk::or_empty(host_.clipboard_get_text());
    if (text.empty()) {
        notify("Clipboard is empty", "warn", 2);
    } else if (state_.selected_conversation() != nullptr && fits_in_a_post(text)) {
        // This goes past the composer, so a draft being written stays as it is.
        post(TextPart{text}, text);
    }
}

/// Stores, shows and sends a message in the selected conversation, which must exist.
MessageId ChatApp::post(ContentPart part, const std::string& preview) {
    const ChatRuntimeConfig& config = state_.runtime_config;
    const Message message{.id = random_id<MessageId>(),
                          .conversation = state_.selected_conversation_id(),
                          .sender = config.node_id,
                          .sender_name = config.username,
                          .timestamp_ms = static_cast<std::uint64_t>(wall_clock_ms()),
                          .parts = {std::move(part)}};

    // A message needs its conversation's row, which another process may have deleted.
    // What cannot be stored is sent all the same, and its row says that it was not kept.
    Conversation& conversation = *state_.selected_conversation();
    const bool stored = keep_conversation(conversation) && store_.save_message(message);
    note_stored(stored);
    ChatMessage row = to_chat_message(message, config.node_id);
    row.saved = stored;
    // The row has to be there before the message is sent: LanTransport::send_message() reports
    // Sent or Failed through its callback before it returns, and on_message() applies that to the
    // message with this id.
    state_.append_message(std::move(row));
    note_last_message(conversation, message.timestamp_ms, preview);
    panel_.request_composer_focus();
    panel_.request_scroll_to_end();
    transport_->send_message(message);
    return message.id;
}

// Copies the composer into the selected conversation and stores it. An empty draft alone does not
// make a conversation kept, but for one that is kept it is written, which clears the draft stored
// before.
void ChatApp::save_current_draft() {
    if (Conversation* conversation = state_.selected_conversation()) {
        conversation->draft = composer_.draft();
        // A draft is worth keeping, the conversation that it belongs to with it.
        if (conversation->kept ||
            (!conversation->draft.text.empty() && keep_conversation(*conversation))) {
            store_.save_draft(conversation->id, conversation->draft);
        }
    }
}

void ChatApp::action_attach_file() {
    host_.log_info("attach_file: use drag-and-drop for now");
    notify("To send a file, drop it on the conversation.", "info", kRefusalSeconds);
}

void ChatApp::handle_file_drop(int /*panel*/, const TindralPanelDropEvent* event) {
    if (event == nullptr || event->path_count <= 0) {
        return;
    }
    if (state_.selected_conversation() == nullptr) {
        host_.log_info("file drop ignored: no conversation selected");
        return notify("Choose a conversation first, then drop the file on it.", "warn",
                      kRefusalSeconds);
    }
    // Each path becomes a message of its own, and a file that is refused does not stop those after
    // it.
    for (const char* path : std::span(event->paths, event->path_count)) {
        if (path != nullptr) {
            send_attachment_message(path);
        }
    }
}

void ChatApp::send_attachment_message(const std::string& path) {
    const std::optional<BlobInfo> blob = import_attachment(path);
    if (!blob) {
        return;
    }
    const ConversationId conversation = state_.selected_conversation_id();
    const MessageId message = post(part_for(*blob), blob->filename);
    // The status is set after post(), which makes the row that shows it, and before the upload
    // begins. begin_blob_upload() may report a failure at once, for instance when the peer is not
    // connected, and Uploading set later would hide that.
    state_.update_attachment_status(blob->id, AttachmentStatus::Uploading);
    show_preview(blob->id);
    transport_->begin_blob_upload(peer_of(conversation), conversation, message, blob->filename,
                                  *blob);
    host_.log_info("attachment sent: " + blob->filename);
}

// Checks the file from its metadata before the store reads it, and tells the user why a file is
// refused. An empty result means that the notice has been shown, so the caller just returns.
std::optional<BlobInfo> ChatApp::import_attachment(const std::string& path) {
    const std::string name = one_line(last_path_component(path));
    const auto refuse = [&](const std::string& why) -> std::optional<BlobInfo> {
        host_.log_info("attachment refused: " + path + ": " + why);
        notify("Cannot send " + name + ": " + why + ".", "warn", kRefusalSeconds);
        return std::nullopt;
    };
    struct stat file {};
    // A pipe or a device would block the frame, or never end.
    if (::stat(path.c_str(), &file) != 0 ||
        (S_ISREG(file.st_mode) && ::access(path.c_str(), R_OK))) {
        // errno is that of the call that failed, since access() is not reached when stat() fails.
        // Only a regular file is tested for reading; a folder or a device gets its own reason
        // below.
        return refuse(reason_of(errno));
    }
    if (S_ISDIR(file.st_mode)) {
        return refuse("it is a folder, and only files can be sent");
    }
    if (!S_ISREG(file.st_mode)) {
        return refuse("it is not a regular file");
    }
    if (file.st_size == 0) {
        return refuse("it is empty");
    }
    // The size is known not to be negative or zero in practice here, so the cast keeps its value
    // for the unsigned comparison. A file of 3670016 bytes would be shown as 3.5 MiB.
    if (static_cast<std::uint64_t>(file.st_size) > kMaxBlobSize) {
        host_.log_info("attachment too large: " + name + " (" + std::to_string(file.st_size) +
                       " bytes)");
        notify(sdk::format("File too large: %s is %.1f MiB, and a file may have up to %llu MiB.",
                           name.c_str(), static_cast<double>(file.st_size) / (1 << 20),
                           static_cast<unsigned long long>(kMaxBlobSize >> 20)),
               "warn", kRefusalSeconds);
        return std::nullopt;
    }
    std::optional<BlobInfo> blob = blob_store_.import_local_file(path);
    if (!blob) {
        return refuse("it could not be stored: " + blob_store_.problem());
    }
    return blob;
}

void ChatApp::open_attachment(BlobId blob) {
    const std::optional<BlobInfo> info = blob_store_.get_info(blob);
    if (!info) {
        host_.log_info("click-to-open: blob not found");
    } else if (!info->available()) {
        host_.log_info("click-to-open: blob not available");
    } else if (!opener_.open(info->local_path)) {
        host_.log_info("click-to-open failed: " + info->local_path);
    }
}

// The first keystroke sends the start notice at once; later ones just move the time from which the
// pause is counted.
void ChatApp::note_keystroke() {
    if (!typing_) {
        typing_ = Typing{};
        send_typing_start();
    }
    typing_->last_keystroke_at = now_;
}

// The pause is tested first, so a due stop wins over a due repeat. After one keystroke at 0 s the
// start is repeated at 2 s, and at 4 s the stop goes out.
void ChatApp::keep_typing_alive() {
    if (typing_ && now_ - typing_->last_keystroke_at >= kTypingPause) {
        send_typing_stop();
    } else if (typing_ && now_ - typing_->last_typing_start_at >= kTypingRepeat) {
        send_typing_start();
    }
}

// Needs typing_ to have a value. The time is noted even when no conversation is selected, so the
// next try waits for kTypingRepeat as well.
void ChatApp::send_typing_start() {
    typing_->last_typing_start_at = now_;
    const ChatRuntimeConfig& config = state_.runtime_config;
    if (const Conversation* conversation = state_.selected_conversation()) {
        transport_->send_ephemeral(
            TypingStartEvent{config.node_id, conversation->id, config.username});
    }
}

// Does nothing on the wire unless a start came before. The notice goes to the conversation
// selected now, so a change of selection has to call this first, or the old peer sees the typing
// until it runs out.
void ChatApp::send_typing_stop() {
    const Conversation* conversation = state_.selected_conversation();
    if (std::exchange(typing_, std::nullopt) && conversation != nullptr) {
        transport_->send_ephemeral(
            TypingStopEvent{state_.runtime_config.node_id, conversation->id});
    }
}

}  // namespace tindral::plugin::parley

/*
 * Turns the view model into the strings, rows and sizes that the panel shows, without touching a
 * widget or keeping state. Small helpers each choose one word or phrase and return an empty string
 * when there is nothing to say. The line builders hand these to bulleted, which skips the empty
 * ones, so an optional part needs no branch of its own.
 */
#include "parley/ui/panel_texts.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "parley/protocol/peer_text.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr const char* kTyping = "Typing...";
constexpr const char* kConnected = "Connected";

// Bounds for preview_surface_size; the smallest applies to each side separately.
constexpr ImageSize kSmallestSurface{120, 84};
constexpr ImageSize kLargestSurface{260, 180};

// By the value of the enumerator.
constexpr std::array kDeliveryWords{"Sending", "Sent", "Delivered", "Failed"};
// The first word is empty, so that bulleted leaves that status out.
constexpr std::array kStatusWords{"", "Uploading", "Downloading", "Transfer failed", "Unavailable"};

const char* word_for(auto enumerator, const auto& words) {
    // A negative enumerator turns into a huge index here, so the one comparison below rejects
    // values on both sides of the range.
    const auto index = static_cast<std::size_t>(enumerator);
    return index < words.size() ? words[index] : "";
}

std::string unread_text(std::uint32_t count) {
    return count > 0 ? std::to_string(count) + " unread" : "";
}

const char* presence(const ConversationItem& item) {
    // The order is the priority: typing hides the connection, and a connection hides mere
    // discovery.
    if (item.typing) {
        return kTyping;
    }
    if (item.connected) {
        return kConnected;
    }
    return item.online ? "Discovered" : "Offline";
}

std::string sidebar_status(const ConversationItem& item) {
    if (item.typing) {
        return kTyping;
    }
    // The last message outranks the connection, which shows only for a conversation without a
    // preview.
    if (!item.preview.empty()) {
        return item.preview;
    }
    return item.connected ? kConnected : "No messages yet";
}

bool is_trusted(const ChatViewModel& model, NodeId peer) {
    const auto found = model.peer_security.find(peer);
    // A peer without an entry counts as not trusted.
    return found != model.peer_security.end() &&
           found->second.trust_state == security::TrustState::Trusted;
}

std::string size_text(std::uint64_t bytes) {
    if (bytes < 1024) {
        return std::to_string(bytes) + " B";
    }
    const double kilobytes = static_cast<double>(bytes) / 1024;
    // MB is the largest unit, so 5 GiB reads "5120 MB".
    const bool large = kilobytes >= 1024;
    const double amount = large ? kilobytes / 1024 : kilobytes;
    // One decimal below 10 and none from there on: 1536 bytes give "1.5 KB", and 20480 give "20
    // KB".
    return sdk::format("%.*f %s", amount < 10 ? 1 : 0, amount, large ? "MB" : "KB");
}

std::string conversation_count(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " conversation" : " conversations");
}

const char* history_state(const ChatViewModel& model) {
    // Comes first, because whether history is kept matters only once it is open.
    if (!model.history_open) {
        return "History unavailable";
    }
    return model.history_kept ? "" : "History not kept after this run";
}

}  // namespace

std::string bulleted(std::initializer_list<std::string> texts) {
    std::string line;
    for (const std::string& text : texts) {
        // The bullet goes in only between two texts that have content: "", "a", "", "b" gives "a •
        // b", with no bullet at either end.
        line += line.empty() || text.empty() ? "" : " • ";
        line += text;
    }
    return line;
}

HeaderTexts header_texts(const ChatViewModel& model) {
    HeaderTexts texts{
        .header_status = bulleted({"Room: " + model.room, model.username,
                                   model.identity_available ? model.identity_fingerprint : "",
                                   unread_text(model.total_unread)}),
        .title = kNoSelection,
        .status = kNoSelection,
        .sidebar_summary = bulleted({conversation_count(model.conversations.size()),
                                     history_state(model), model.identity_fingerprint}),
        .typing = one_line(model.typing_text)};
    // Without a selection, title and status keep the kNoSelection set above and asks_for_trust
    // stays false.
    if (const ConversationItem* item = model.selected_item()) {
        texts.title = one_line(item->title);
        texts.status = bulleted({presence(*item), unread_text(item->unread)});
        texts.asks_for_trust = item->connected && !is_trusted(model, item->peer);
    }
    return texts;
}

std::vector<SidebarRow> sidebar_rows(const ChatViewModel& model) {
    std::vector<SidebarRow> rows;
    rows.reserve(model.conversations.size());
    for (const ConversationItem& item : model.conversations) {
        rows.push_back({.id = to_string(item.id),
                        .title = one_line(item.title),
                        .status = sidebar_status(item),
                        .badge = item.unread > 0 ? std::to_string(item.unread) : "",
                        .selected = item.id == model.selected_conversation});
    }
    return rows;
}

std::string meta_line(const ChatMessage& row) {
    if (row.direction == MessageDirection::Outgoing) {
        // An own message that is delivered, saved and not waiting reads "You • 10:15 • Delivered"
        // if its time text is "10:15".
        return bulleted({"You", row.time_text, word_for(row.delivery, kDeliveryWords),
                         row.waiting ? "Not received yet" : "", row.saved ? "" : "Not saved"});
    }
    return bulleted(
        {row.sender_name.empty() ? "unknown" : one_line(row.sender_name), row.time_text});
}

std::string attachment_info(const Attachment& attachment) {
    // Dimensions count only as a pair, and a size of 0 is left out: a.png of 800 by 600 and 1536
    // bytes gives "a.png • 800x600 • 1.5 KB".
    const bool measured = attachment.width > 0 && attachment.height > 0;
    return bulleted({attachment.name,
                     measured ? sdk::format("%dx%d", attachment.width, attachment.height) : "",
                     attachment.size > 0 ? size_text(attachment.size) : ""});
}

std::string attachment_status(const Attachment& attachment) {
    // The percentage appears only during a transfer, as in "Downloading • 40%".
    const bool moving = attachment.status == AttachmentStatus::Uploading ||
                        attachment.status == AttachmentStatus::Downloading;
    return bulleted({word_for(attachment.status, kStatusWords),
                     moving ? std::to_string(attachment.percent) + "%" : ""});
}

ImageSize preview_surface_size(const Preview& preview) {
    // Also keeps the divisions below from dividing by zero.
    if (preview.width <= 0 || preview.height <= 0) {
        return {kLargestSurface.width, kSmallestSurface.height};
    }
    // The 1.0 in the list means a picture is never enlarged, and the factors 1.0 * force
    // floating-point division. For 1040x360 the candidates are 1, 0.25 and 0.5, so the scale is
    // 0.25 and the surface 260x90.
    const double scale = std::min({1.0, 1.0 * kLargestSurface.width / preview.width,
                                   1.0 * kLargestSurface.height / preview.height});
    const auto scaled = [scale](int length) {
        return static_cast<int>(std::lround(length * scale));
    };
    // Raising one side leaves the other as it is: 2600x100 scales to 260x10 and becomes 260x84.
    return {std::max(scaled(preview.width), kSmallestSurface.width),
            std::max(scaled(preview.height), kSmallestSurface.height)};
}

}  // namespace tindral::plugin::parley

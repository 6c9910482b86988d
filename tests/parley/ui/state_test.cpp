/*
 * Follows messages on their way to the screen: a stored message becomes a row, the state holds the
 * rows, and free functions turn rows and view models into the texts compared here. The state cases
 * make their calls in a fixed order, since what a call does depends on those before it. The
 * composer case stands apart and checks only where text goes in.
 */
#include <gmock/gmock.h>

#include <ctime>

#include "parley/storage/downloads.hpp"
#include "parley/ui/chat_state.hpp"
#include "parley/ui/composer.hpp"
#include "parley/ui/panel_texts.hpp"
#include "support/environment.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr NodeId kSelf{1};
constexpr NodeId kAnn{2};

TEST(Rows, ShowTheFirstTextAndTheFirstAttachment) {
    const test::ScopedEnv zone("TZ", "UTC");
    // The C library may keep a zone it read earlier, so it is told to read TZ again; 9 * 60 + 5
    // minutes after the epoch is then 09:05.
    tzset();
    const ImagePart image{{.size = 1536, .width = 4, .height = 3}, "cat.png"};
    Message message{.sender = kSelf,
                    .timestamp_ms = (9 * 60 + 5) * 60'000,
                    .parts = {image, FilePart{{}, "ignored"}},
                    .delivery = DeliveryState::Failed};
    // There is no text part, so the first attachment's name becomes the text, and the second
    // attachment does not show. 1536 / 1024 gives the 1.5 KB.
    const ChatMessage own = to_chat_message(message, kSelf);
    EXPECT_EQ(meta_line(own), "You • 09:05 • Failed");
    EXPECT_EQ(own.text, "cat.png");
    EXPECT_EQ(attachment_info(own.attachment), "cat.png • 4x3 • 1.5 KB");

    // The assignment replaces the whole message, so the timestamp is back at its default and the
    // line has no time. A notice counts as text and goes before the image's name, though it comes
    // later in the list.
    message = {.sender = kAnn, .sender_name = "Ann", .parts = {image, NoticePart{"look"}}};
    EXPECT_EQ(meta_line(to_chat_message(message, kSelf)), "Ann");
    EXPECT_EQ(to_chat_message(message, kSelf).text, "look");
}

TEST(Rows, AFileIsShownUnderTheNameThatItIsSavedAs) {
    // A direction override or a line break becomes an underscore, a path keeps only its last part,
    // and ".." leaves no name at all.
    for (const auto& [announced, saved] : {std::pair{"\u202etxt.exe", "_txt.exe"},
                                           {"a\nb.txt", "a_b.txt"},
                                           {"../../.bashrc", ".bashrc"},
                                           {"..", ""}}) {
        const Message message{.sender = kAnn, .parts = {FilePart{{}, announced}}};
        const ChatMessage row = to_chat_message(message, kSelf);
        EXPECT_EQ(row.attachment.name, saved) << announced;
        EXPECT_EQ(row.text, saved) << announced;
        // The download has to arrive at the same name as the row, or the file on disk would not be
        // called what the user saw.
        EXPECT_EQ(download_name(announced).value_or(""), saved) << announced;
    }
}

TEST(Rows, SizesAreRoundedAndSurfacesHeldInBounds) {
    // Units step at 1024. In KB and MB, values below ten keep one decimal, as 5.0 MB, and larger
    // ones none, as 10 KB.
    for (const auto& [size, text] :
         {std::pair{1023U, "1023 B"}, {10240, "10 KB"}, {5 << 20, "5.0 MB"}, {16 << 20, "16 MB"}}) {
        EXPECT_EQ(attachment_info({.size = size}), text);
    }
    // 1000x500 shrinks by 0.26 to the greatest width. 100x50 is not enlarged to fill that width,
    // only raised to the least sides, 120 and 84. 50x1000 shrinks to 9x180, and its width is then
    // raised to 120. A width of 0 gives the greatest width and the least height.
    for (const auto [width, height, shown_width, shown_height] : {std::array{1000, 500, 260, 130},
                                                                  {100, 50, 120, 84},
                                                                  {50, 1000, 120, 180},
                                                                  {0, 9, 260, 84}}) {
        const ImageSize size = preview_surface_size({.width = width, .height = height});
        EXPECT_EQ(std::pair(size.width, size.height), std::pair(shown_width, shown_height));
    }
}

TEST(State, TheTranscriptIsCappedAndRevisedOnlyByVisibleChanges) {
    ChatState state;
    // One row more than the cap, so the oldest, id 1, drops out. Each blob shares its message's
    // id, which leaves BlobId{1} without a row.
    for (std::uint64_t id = 1; id <= ChatState::kMaxTranscriptRows + 1; ++id) {
        state.append_message({.id = MessageId{id},
                              .direction = MessageDirection::Incoming,
                              .delivery = DeliveryState::Delivered,
                              .attachment{.kind = AttachmentKind::File, .blob = BlobId{id}}});
    }
    EXPECT_EQ(state.transcript().front().id, MessageId{2});

    state.update_attachment_progress(BlobId{2}, 0.499);
    EXPECT_EQ(attachment_status(state.transcript().front().attachment), "Downloading • 50%");
    const std::uint64_t revision = state.transcript_revision();
    // None of these three calls alters what is shown: 50.1% still rounds to 50%, blob 1 has lost
    // its row, and a late Sent does not take back Delivered.
    state.update_attachment_progress(BlobId{2}, 0.501);
    state.update_attachment_status(BlobId{1}, AttachmentStatus::Failed);
    state.update_message_delivery(MessageId{2}, DeliveryState::Sent);
    EXPECT_EQ(state.transcript_revision(), revision);
}

TEST(State, AnOwnPostThatWaitedLongForItsPeerSaysSoUntilItIsDelivered) {
    ChatState state;
    // Only the first is an own post, still Sent, and stamped before the 2000 given to
    // mark_waiting. The others are too recent, failed or incoming.
    for (const auto& [id, sent_ms, direction, delivery] :
         {std::tuple{1, 1000, MessageDirection::Outgoing, DeliveryState::Sent},
          {2, 5000, MessageDirection::Outgoing, DeliveryState::Sent},
          {3, 1000, MessageDirection::Outgoing, DeliveryState::Failed},
          {4, 1000, MessageDirection::Incoming, DeliveryState::Delivered}}) {
        state.append_message({.id = MessageId{static_cast<std::uint64_t>(id)},
                              .direction = direction,
                              .time_text = "09:05",
                              .delivery = delivery,
                              .timestamp_ms = static_cast<std::uint64_t>(sent_ms)});
    }
    state.mark_waiting(2000);
    std::vector<std::string> lines;
    std::ranges::transform(state.transcript(), std::back_inserter(lines), meta_line);
    EXPECT_THAT(lines,
                testing::ElementsAre("You • 09:05 • Sent • Not received yet", "You • 09:05 • Sent",
                                     "You • 09:05 • Failed", "unknown • 09:05"));

    // Delivery takes the note away, and marking again with the same limit does not bring it back.
    state.update_message_delivery(MessageId{1}, DeliveryState::Delivered);
    state.mark_waiting(2000);
    EXPECT_EQ(meta_line(state.transcript().front()), "You • 09:05 • Delivered");
}

TEST(State, TheHeaderFollowsTheSelectedPeer) {
    ChatState state;
    // Builds a new view model at each call, so every expectation sees the state as it is then.
    const auto header = [&] { return header_texts(state.make_view_model()); };
    EXPECT_EQ(header().status, "No conversation selected");

    // The header adds up the unread counts of both conversations, 4 + 3 = 7, while the status
    // counts only the selected one's 3.
    state.ensure_conversation(ConversationId{3}, NodeId{3}, "Bob").unread_count = 4;
    state.ensure_conversation(conversation_with(kAnn), kAnn, "Ann").unread_count = 3;
    state.set_selected_conversation(conversation_with(kAnn));
    EXPECT_EQ(header().header_status, "Room: main • Tindral • 7 unread");
    EXPECT_EQ(header().status, "Offline • 3 unread");
    state.peers = {{.id = kAnn, .state = PeerState::Connecting}};
    EXPECT_EQ(header().status, "Discovered • 3 unread");

    state.set_conversation_typing(conversation_with(kAnn), "Annie", Seconds(5));
    state.set_conversation_typing(ConversationId{3}, "Bob", Seconds(6));
    EXPECT_EQ(header().typing, "Annie is typing...");
    // An entry ends at its very time: at 5 s Ann's is gone, while Bob's, which runs to 6 s, still
    // shows in the sidebar.
    state.clear_expired_typing(Seconds(5));
    EXPECT_EQ(header().typing, "");
    EXPECT_EQ(sidebar_rows(state.make_view_model()).at(0).status, "Typing...");
}

TEST(Composer, NeverInsertsInsideACharacter) {
    // In UTF-8 ë takes bytes 1 and 2, so cursor 2 lies inside it and moves back to 1. Cursors
    // outside the text go to its nearer end: -5 to 0 and 99 to 4.
    for (const auto& [cursor, text] :
         {std::pair{-5, "|aëb"}, {2, "a|ëb"}, {3, "aë|b"}, {99, "aëb|"}}) {
        Composer composer;
        composer.load({"aëb", cursor});
        composer.insert("|");
        EXPECT_EQ(composer.text(), text);
    }
}

}  // namespace
}  // namespace tindral::plugin::parley

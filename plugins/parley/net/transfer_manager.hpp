#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "parley/protocol/chat_protocol.hpp"
#include "parley/storage/blob_store.hpp"

namespace tindral::plugin::parley {

enum class TransferDirection : std::uint32_t { upload = 0, download = 1 };

enum class TransferState : std::uint32_t {
    offered = 0,   ///< an upload that the peer has not answered
    accepted = 1,  ///< a download before its first chunk
    active = 2,
    complete = 3,
    failed = 4,
};

struct TransferInfo {
    BlobId blob_id{};
    std::uint16_t stream_id = 0;
    ConversationId conv_id{};
    MessageId msg_id{};
    NodeId peer{};
    TransferDirection direction{};
    std::string filename;
    std::uint64_t total_bytes = 0;
    /// An upload's: where the latest chunk ended. A download's: how many bytes have arrived,
    /// whatever the order of the chunks.
    std::uint64_t bytes_done = 0;
    TransferState state{};
    /// An upload that is complete on this side, while the receiver may still refuse to keep it:
    /// until the session that carried it ends.
    bool may_be_refused = false;
    /// When it last moved: began, was accepted, or a chunk went or came.
    Seconds moved_at{};

    bool finished() const { return state >= TransferState::complete; }
};

/// Each may be empty: a question then counts as answered with yes, a frame as not sent.
struct TransferManagerCallbacks {
    /// True when the whole frame was queued.
    std::function<bool(NodeId, std::string_view frame)> send_raw_frame;
    /// Whether the peer's queue is short enough for another chunk.
    std::function<bool(NodeId)> has_room;
    /// Whether the message that an offer refers to has arrived.
    std::function<bool(MessageId)> is_known_message;
    /// Progress, and for each transfer one completion or one failure.
    std::function<void(EphemeralEvent)> on_event;
    std::function<void(const std::string&)> on_log;
    /// What a peer can make happen once for each offer or chunk.
    std::function<void(const std::string&)> on_debug;
};

/// Moves attachments between the blob store and peers: offer, accept, chunks, completion. It owns
/// no socket. A blob is transferred once. A finished transfer leaves the table, so that what a peer
/// has done costs nothing later: the store keeps its outcome, and an upload's blob id is kept.
class TransferManager {
public:
    static constexpr std::size_t kChunkSize = 48 << 10;
    static constexpr int kChunksPerTick = 4;
    /// Each holds a file open, and the descriptors are the host's.
    static constexpr std::size_t kMaxDownloadsPerPeer = 8;
    /// A transfer that has not moved for this long fails on both sides, and frees its place.
    static constexpr Seconds kStallTimeout{45};
    static constexpr const char* kTimedOut = "timed_out";

    /// The store is borrowed. Without one, every transfer fails.
    void init(BlobStore* store, TransferManagerCallbacks callbacks);

    void begin_upload(NodeId peer, ConversationId conversation, MessageId message,
                      const std::string& filename, const BlobInfo& blob);

    /// Takes any frame of the six blob types.
    void handle_frame(NodeId from, const Frame& frame);

    /// Sends the next chunks of every accepted upload, and ends those that have stalled. `now`
    /// is the caller's clock, which frames that come later are timed by.
    void tick(Seconds now);

    /// Fails the unfinished transfers of the chosen peers, and tells those that still listen. The
    /// uploads that they completed can no longer be refused.
    void abort_transfers(const std::function<bool(NodeId)>& chosen, const std::string& reason);

    /// Null once the transfer has finished, unless the receiver may still refuse the upload.
    const TransferInfo* get_transfer(BlobId blob) const;
    bool has_active_transfer(BlobId blob) const;

private:
    void handle_blob_offer(NodeId from, std::uint16_t stream, std::string_view payload);
    void refuse_invalid_offer(NodeId from, std::uint16_t stream, std::string_view payload);
    void handle_blob_accept(NodeId from, std::string_view payload);
    void handle_blob_reject(NodeId from, std::string_view payload);
    void handle_blob_chunk(NodeId from, std::string_view payload);
    void handle_blob_complete(NodeId from, std::string_view payload);
    void handle_blob_cancel(NodeId from, std::string_view payload);

    /// The unfinished transfer with this peer that a decoded payload names, if it runs that way.
    template <class Payload>
    TransferInfo* named_by(const std::optional<Payload>& payload, NodeId from,
                           std::optional<TransferDirection> direction);

    std::size_t downloads_from(NodeId peer) const;
    std::uint16_t alloc_stream_id();
    bool send(NodeId peer, std::string_view frame) const;
    bool send(const TransferInfo& transfer, FrameType type, std::string_view payload) const;
    bool may_send_chunk(const TransferInfo& upload) const;
    void pump_upload(TransferInfo& upload);
    void send_chunk(TransferInfo& upload, const UniqueFd& file);
    void emit_progress(const TransferInfo& transfer) const;
    void complete_transfer(TransferInfo& transfer);
    void fail_transfer(TransferInfo& transfer, const std::string& reason);
    void cancel_transfer(TransferInfo& transfer, const std::string& reason, std::string told);
    void log(const std::string& line) const { emit(callbacks_.on_log, line); }
    void debug(const std::string& line) const { emit(callbacks_.on_debug, line); }
    /// Forgets the finished transfers; run where no loop over the table is under way.
    void forget_finished();

    BlobStore* store_ = nullptr;
    TransferManagerCallbacks callbacks_;
    std::map<BlobId, TransferInfo> transfers_;
    std::set<BlobId> uploaded_;
    std::uint16_t next_stream_id_ = 1;
    Seconds now_{};
};

}  // namespace tindral::plugin::parley

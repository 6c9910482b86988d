/*
 * Runs both sides of attachment transfers as a state machine over one table keyed by blob id. An
 * upload begins as offered, becomes active when the peer accepts, and is then pumped by the tick
 * until its bytes and the completion frame have gone. A download enters the table once the store
 * has reserved room for it, and incoming frames drive it from there. Every ending of a tabled
 * transfer passes through the complete or fail helpers, which set the state and report the event.
 * Finished entries are erased only after handlers and loops are done with them, since those hold
 * references into the table.
 */
#include "parley/net/transfer_manager.hpp"

#include <fcntl.h>

#include <algorithm>
#include <utility>

#include "base/files.hpp"
#include "parley/protocol/peer_text.hpp"

namespace tindral::plugin::parley {
namespace {

using Direction = TransferDirection;
using State = TransferState;

// A peer is told only this short reason; the detail stays in the debug line or the local event.
constexpr const char* kStorageError = "storage_error";

}  // namespace

// The bare pointer is kept, so the store must outlive its use here.
void TransferManager::init(BlobStore* store, TransferManagerCallbacks callbacks) {
    store_ = store;
    callbacks_ = std::move(callbacks);
}

// The pointer leads into the table and dangles once the entry is erased, which a later frame, tick
// or abort may do.
const TransferInfo* TransferManager::get_transfer(BlobId blob) const {
    const auto found = transfers_.find(blob);
    return found != transfers_.end() ? &found->second : nullptr;
}

// The lookup can also give a completed upload that may still be refused, so being found is not
// enough.
bool TransferManager::has_active_transfer(BlobId blob) const {
    const TransferInfo* transfer = get_transfer(blob);
    return transfer != nullptr && !transfer->finished();
}

// Odd numbers, so the wrap-around never reaches stream 0.
std::uint16_t TransferManager::alloc_stream_id() {
    // After 65535 comes 65537, which is cut to 16 bits as 1.
    return std::exchange(next_stream_id_, static_cast<std::uint16_t>(next_stream_id_ + 2));
}

void TransferManager::begin_upload(NodeId peer, ConversationId conversation, MessageId message,
                                   const std::string& filename, const BlobInfo& blob) {
    // The id is recorded at the first attempt and is not taken back on failure, so a second call
    // for the same blob does nothing and reports no event.
    if (!uploaded_.insert(blob.id).second) {
        return;
    }
    // The stream id only labels this transfer's frames; answers are matched by blob id and peer.
    // The state stays offered, and no chunk goes, until the peer accepts.
    TransferInfo& upload = transfers_[blob.id] = {.blob_id = blob.id,
                                                  .stream_id = alloc_stream_id(),
                                                  .conv_id = conversation,
                                                  .msg_id = message,
                                                  .peer = peer,
                                                  .direction = Direction::upload,
                                                  .filename = filename,
                                                  .total_bytes = blob.byte_size,
                                                  .state = State::offered,
                                                  .moved_at = now_};
    const BlobOfferPayload offer{message,    conversation,   blob.id,
                                 filename,   blob.mime_type, blob.byte_size,
                                 blob.width, blob.height,    blob.duration_ms};
    if (!send(upload, FrameType::blob_offer, encode_blob_offer(offer))) {
        return fail_transfer(upload, "send failed");
    }
    log("upload offer sent: " + filename + " (" + std::to_string(blob.byte_size) + " bytes)");
}

// Handlers work through pointers into the table, so finished entries are erased only after the
// handler has returned.
void TransferManager::handle_frame(NodeId from, const Frame& frame) {
    switch (frame.header.type) {
        case FrameType::blob_offer:
            handle_blob_offer(from, frame.header.stream_id, frame.payload);
            break;
        case FrameType::blob_accept: handle_blob_accept(from, frame.payload); break;
        case FrameType::blob_reject: handle_blob_reject(from, frame.payload); break;
        case FrameType::blob_chunk: handle_blob_chunk(from, frame.payload); break;
        case FrameType::blob_complete: handle_blob_complete(from, frame.payload); break;
        case FrameType::blob_cancel: handle_blob_cancel(from, frame.payload); break;
        default: return;
    }
    forget_finished();
}

void TransferManager::handle_blob_offer(NodeId from, std::uint16_t stream,
                                        std::string_view payload) {
    const std::optional<BlobOfferPayload> offer = decode_blob_offer(payload);
    if (!offer) {
        return refuse_invalid_offer(from, stream, payload);
    }
    // A draft that also serves to address a rejection; it is copied into the table only if the
    // offer is accepted.
    const TransferInfo download{.blob_id = offer->blob_id,
                                .stream_id = stream,
                                .conv_id = offer->conv_id,
                                .msg_id = offer->msg_id,
                                .peer = from,
                                .direction = Direction::download,
                                .filename = one_line(offer->filename),
                                .total_bytes = offer->byte_size,
                                .state = State::accepted,
                                .moved_at = now_};
    const BlobId blob = offer->blob_id;
    // The short reason goes to the peer, the explanation only to the debug line.
    const auto reject = [&](const char* reason, const std::string& explanation) {
        send(download, FrameType::blob_reject, encode_blob_reject({blob, reason}));
        debug("rejected blob offer: " + explanation);
    };
    // A failure under the id of another blob would be reported for that one.
    const bool fresh = store_ != nullptr && !transfers_.contains(blob) && !store_->has_blob(blob);

    // The order matters. The failure event for size is limited to fresh blobs, and the test for
    // fresh also guards against a null store before it is used. The reservation comes last because
    // it changes the store: an offer refused for any earlier cause must leave nothing reserved.
    if (callbacks_.is_known_message && !callbacks_.is_known_message(offer->msg_id)) {
        reject("no_message_context", "no message context for " + download.filename);
    } else if (fresh && offer->byte_size > kMaxBlobSize) {
        reject("too_large", "too large (" + std::to_string(offer->byte_size) + " bytes)");
        emit(callbacks_.on_event, TransferFailedEvent{blob, "too_large"});
    } else if (!fresh || downloads_from(from) >= kMaxDownloadsPerPeer ||
               !store_->reserve_incoming(blob, offer->byte_size, offer->mime_type,
                                         offer->filename)) {
        reject(kStorageError, "storage error for " + download.filename);
    } else {
        transfers_.emplace(blob, download);
        send(download, FrameType::blob_accept, encode_blob_accept({blob}));
        debug("accepted blob offer: " + download.filename);
    }
}

// The sender waits for an answer, and a size that no file has is too large for any.
void TransferManager::refuse_invalid_offer(NodeId from, std::uint16_t stream,
                                           std::string_view payload) {
    // Full decoding has failed, so only the blob id is recovered here; without it there is nothing
    // to address an answer to.
    const std::optional<BlobId> blob = blob_offered_with_invalid_size(payload);
    if (!blob) {
        return debug("failed to decode blob offer");
    }
    // Carries just the peer and stream that sending needs, and never enters the table.
    const TransferInfo refused{
        .blob_id = *blob, .stream_id = stream, .peer = from, .direction = Direction::download};
    send(refused, FrameType::blob_reject, encode_blob_reject({*blob, "too_large"}));
    debug("rejected blob offer: its size is not a valid number");
    emit(callbacks_.on_event, TransferFailedEvent{*blob, "too_large"});
}

// Finished transfers and uploads do not count. With 8 downloads under way, the ninth offer from
// that peer is refused until one ends.
std::size_t TransferManager::downloads_from(NodeId peer) const {
    return static_cast<std::size_t>(std::ranges::count_if(transfers_, [peer](const auto& entry) {
        const TransferInfo& transfer = entry.second;
        return transfer.peer == peer && transfer.direction == Direction::download &&
               !transfer.finished();
    }));
}

// Gives null for a payload that failed to decode, an unknown blob, another peer, the wrong
// direction or a finished transfer. The peer is compared because a frame names its blob by id
// alone, and one peer must not steer another's transfer. No direction means either will do.
template <class Payload>
TransferInfo* TransferManager::named_by(const std::optional<Payload>& payload, NodeId from,
                                        std::optional<Direction> direction) {
    const auto found = payload ? transfers_.find(payload->blob_id) : transfers_.end();
    if (found == transfers_.end()) {
        return nullptr;
    }
    TransferInfo& transfer = found->second;
    const bool runs_that_way = !direction || transfer.direction == *direction;
    return transfer.peer == from && runs_that_way && !transfer.finished() ? &transfer : nullptr;
}

void TransferManager::handle_blob_accept(NodeId from, std::string_view payload) {
    TransferInfo* upload = named_by(decode_blob_accept(payload), from, Direction::upload);
    // Only the first accept counts. A repeated one would otherwise renew the time of the last
    // movement and put off the stall timeout.
    if (upload != nullptr && upload->state == State::offered) {
        upload->state = State::active;
        upload->moved_at = now_;
        log("upload accepted: " + upload->filename);
    }
}

void TransferManager::handle_blob_reject(NodeId from, std::string_view payload) {
    const std::optional<BlobRejectPayload> reject = decode_blob_reject(payload);
    // A match implies that the payload was decoded, so the reason can be read. The peer may reject
    // an upload that is already active, too.
    if (TransferInfo* upload = named_by(reject, from, Direction::upload)) {
        fail_transfer(*upload, "rejected: " + one_line(reject->reason));
    }
}

void TransferManager::handle_blob_chunk(NodeId from, std::string_view payload) {
    const std::optional<BlobChunk> chunk = parse_blob_chunk(payload);
    if (!chunk) {
        return debug("failed to parse blob chunk");
    }
    TransferInfo* download = named_by(chunk, from, Direction::download);
    if (download == nullptr) {
        return;
    }
    // No null check is needed for the store: a download is in the table only after the store
    // reserved room for it.
    if (!store_->write_chunk(chunk->blob_id, chunk->offset, chunk->bytes)) {
        return cancel_transfer(*download, "write_chunk failed", "write_error");
    }
    download->state = State::active;
    download->moved_at = now_;
    // Taken from the store instead of adding the chunk's size, since chunks may arrive in any
    // order.
    download->bytes_done = store_->received_bytes(chunk->blob_id);
    emit_progress(*download);
}

void TransferManager::handle_blob_complete(NodeId from, std::string_view payload) {
    TransferInfo* download = named_by(decode_blob_complete(payload), from, Direction::download);
    if (download == nullptr) {
        return;
    }
    // The sender's word is not enough: the download is complete only if the store can finalize it,
    // and otherwise the sender gets a cancel, which it can still apply to an upload it has
    // completed.
    if (store_->finalize(download->blob_id)) {
        complete_transfer(*download);
    } else {
        cancel_transfer(*download, "finalize failed", kStorageError);
    }
}

void TransferManager::handle_blob_cancel(NodeId from, std::string_view payload) {
    const std::optional<BlobCancelPayload> cancel = decode_blob_cancel(payload);
    TransferInfo* transfer = named_by(cancel, from, std::nullopt);
    if (transfer == nullptr && cancel) {
        // The last chunks were still on their way when this side called the upload complete.
        const auto found = transfers_.find(cancel->blob_id);
        const bool refusable =
            found != transfers_.end() && found->second.peer == from && found->second.may_be_refused;
        transfer = refusable ? &found->second : nullptr;
    }
    if (transfer != nullptr) {
        // Cleared so that a second cancel finds nothing to refuse, and so that the entry can be
        // erased after this frame.
        transfer->may_be_refused = false;
        fail_transfer(*transfer, "cancelled: " + one_line(cancel->reason));
    }
}

void TransferManager::tick(Seconds now) {
    // Set first, because chunks sent below are stamped with it.
    now_ = now;
    for (auto& [blob, transfer] : transfers_) {
        if (transfer.direction == Direction::upload && transfer.state == State::active) {
            pump_upload(transfer);
        }
        // A peer that answers pings but sends no chunk, or reads none, would hold the place and
        // the partial file for as long as its session lasts.
        if (!transfer.finished() && now_ - transfer.moved_at >= kStallTimeout) {
            cancel_transfer(transfer, kTimedOut, kTimedOut);
        }
    }
    forget_finished();
}

// A finished download goes at once. A completed upload stays until it is refused or its peer's
// transfers are aborted.
void TransferManager::forget_finished() {
    std::erase_if(transfers_, [](const auto& entry) {
        return entry.second.finished() && !entry.second.may_be_refused;
    });
}

bool TransferManager::may_send_chunk(const TransferInfo& upload) const {
    // The finished test is needed within a tick: a failed read cancels the upload while the pump
    // loop is still running.
    return !upload.finished() && upload.bytes_done < upload.total_bytes &&
           (!callbacks_.has_room || callbacks_.has_room(upload.peer));
}

// Opens the file anew for each tick, so a waiting upload holds no descriptor. A blob of 102400
// bytes goes as chunks of 49152, 49152 and 4096, and its completion frame can follow in the same
// tick.
void TransferManager::pump_upload(TransferInfo& upload) {
    const UniqueFd file =
        store_ != nullptr ? open_file(store_->blob_path(upload.blob_id), O_RDONLY) : UniqueFd();
    if (!file) {
        return cancel_transfer(upload, "cannot open blob file for reading", kStorageError);
    }
    for (int sent = 0; sent < kChunksPerTick && may_send_chunk(upload); ++sent) {
        send_chunk(upload, file);
    }
    // An empty blob gets here without any chunk. If the completion frame cannot be queued, the
    // upload stays active and the next tick tries again, until the stall timeout.
    if (!upload.finished() && upload.bytes_done == upload.total_bytes &&
        send(upload, FrameType::blob_complete, encode_blob_complete({upload.blob_id}))) {
        complete_transfer(upload);
    }
}

void TransferManager::send_chunk(TransferInfo& upload, const UniqueFd& file) {
    std::string bytes(std::min(kChunkSize, upload.total_bytes - upload.bytes_done), '\0');
    const ssize_t count = TEMP_FAILURE_RETRY(
        ::pread(file.get(), bytes.data(), bytes.size(), static_cast<off_t>(upload.bytes_done)));
    // Zero means that the file ends before the announced size, so the upload can never be
    // completed.
    if (count <= 0) {
        return cancel_transfer(upload, "read failed", kStorageError);
    }
    // A short read is sent as it is, and the next chunk starts where it ended.
    bytes.resize(static_cast<std::size_t>(count));
    const BlobChunk chunk{upload.blob_id, upload.bytes_done, bytes};
    // The position moves only when the frame was queued; after a refusal the same bytes are read
    // and sent again.
    if (send(upload.peer, build_blob_chunk_frame(upload.stream_id, chunk))) {
        upload.bytes_done += bytes.size();
        upload.moved_at = now_;
        emit_progress(upload);
    }
}

void TransferManager::abort_transfers(const std::function<bool(NodeId)>& chosen,
                                      const std::string& reason) {
    for (auto& [blob, transfer] : transfers_) {
        if (!chosen(transfer.peer)) {
            continue;
        }
        // Cleared for finished transfers too: a completed upload keeps its outcome, gets no
        // further event, and is erased below.
        transfer.may_be_refused = false;
        if (!transfer.finished()) {
            cancel_transfer(transfer, reason, reason);
        }
    }
    forget_finished();
}

bool TransferManager::send(NodeId peer, std::string_view frame) const {
    // Without a callback this is false, so a new upload fails at its offer.
    return callbacks_.send_raw_frame && callbacks_.send_raw_frame(peer, frame);
}

bool TransferManager::send(const TransferInfo& transfer, FrameType type,
                           std::string_view payload) const {
    return send(transfer.peer, build_frame_with_stream(type, transfer.stream_id, payload));
}

void TransferManager::emit_progress(const TransferInfo& transfer) const {
    emit(callbacks_.on_event,
         TransferProgressEvent{transfer.blob_id, transfer.bytes_done, transfer.total_bytes});
}

void TransferManager::complete_transfer(TransferInfo& transfer) {
    // The state is set before the events go out, so a callback that looks the transfer up finds it
    // finished.
    transfer.state = State::complete;
    // The receiver may still fail to finalize the blob, and its cancel must then find this entry.
    transfer.may_be_refused = transfer.direction == Direction::upload;
    debug("transfer complete: " + transfer.filename);
    emit_progress(transfer);
    emit(callbacks_.on_event, TransferCompleteEvent{transfer.blob_id});
}

void TransferManager::fail_transfer(TransferInfo& transfer, const std::string& reason) {
    transfer.state = State::failed;
    // Only a download has something incoming in the store to give up; an upload's blob is the
    // local copy and is left alone.
    if (transfer.direction == Direction::download) {
        store_->fail(transfer.blob_id);
    }
    debug("transfer failed: " + transfer.filename + " (" + reason + ")");
    emit(callbacks_.on_event, TransferFailedEvent{transfer.blob_id, reason});
}

// The transfer fails locally whether or not the cancel frame could be sent, as the peer may be
// gone. One reason is for the local event, the other for the peer.
void TransferManager::cancel_transfer(TransferInfo& transfer, const std::string& reason,
                                      std::string told) {
    send(transfer, FrameType::blob_cancel, encode_blob_cancel({transfer.blob_id, std::move(told)}));
    fail_transfer(transfer, reason);
}

}  // namespace tindral::plugin::parley

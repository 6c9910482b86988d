/*
 * Keeps the TCP sessions with other devices: it accepts and dials connections, takes them through
 * the handshake, and then carries sealed frames both ways. Each tick polls the sockets once and
 * lets every session read and write within limits, so no peer can hold up the others. An inbound
 * session lives under a temporary key until its handshake has shown which node it is, and only
 * then can it be found by node. Sending merely queues bytes, which the write step hands to the
 * system. Faults met while reading or writing mark a session with a reason, while close_session is
 * what removes it and reports the loss.
 */
#include "parley/net/chat_session.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>

#include "parley/net/room.hpp"
#include "parley/net/socket.hpp"
#include "parley/protocol/envelope.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

using enum PeerSessionState;
using Status = net::Transferred::Status;

/// All that the listener may hold, so that a flood of connections cannot keep one waiting.
constexpr int kMaxAcceptsPerTick = SOMAXCONN;
/// What one peer's input may cost in a tick, so that none takes the frame from the others: more
/// than a sender pumps of a file, and a few frames more than its chunks. The rest waits, in the
/// session's buffer or the system's, for the next ticks; nothing is dropped.
constexpr std::size_t kMaxReadPerTick = 256 << 10;
// Shared by both calls of process_frames in a tick: if 50 frames were left over from before, at
// most 14 of the newly read ones are handled.
constexpr int kMaxFramesPerTick = 64;
constexpr std::size_t kMaxLogLine = 255;
constexpr Seconds kMinute{60};
/// Quitting waits no longer than this for peers to take what is queued for them.
constexpr std::chrono::milliseconds kLongestFlush{500};

}  // namespace

// Port 0 lets the system choose, so the real port is read back from the socket. The read buffer is
// allocated once and is scratch space shared by all sessions: whatever has to last beyond one read
// is copied out of it.
bool ChatSessionManager::init(std::uint16_t port) {
    listen_fd_ = net::listen_on(port);
    self_.tcp_port = net::local_port(listen_fd_);
    read_buffer_.resize(kMaxReadPerTick);
    return static_cast<bool>(listen_fd_);
}

// Queued bytes go out first, for a limited time. The map is emptied without close_session, so
// on_lost is not called for the peers; the owner has to clean up after them itself.
void ChatSessionManager::shutdown() {
    flush();
    for (const auto& [key, session] : std::exchange(sessions_, {})) {
        net::finish_sending(session->socket);
        session->socket.reset();
    }
    announced_.clear();
    hello_tokens_.clear();
    recent_sessions_.clear();
    unproven_log_ = {};
    listen_fd_.reset();
    self_.tcp_port = 0;
    // The clock starts again at zero, which is why the token and session records above have to go:
    // their times would lie in the future of the next run.
    clock_ = {};
}

void ChatSessionManager::set_identity(const ChatIdentity* identity, const sdk::Host& host) {
    self_.identity = identity;
    self_.host = host;
}

// The order matters. Polling comes after accepting, so that new connections are covered too.
// Re-keying stands between reading and writing, because reading completes handshakes and frames
// behind them wait until the session has its final key. Writing comes late so that answers queued
// by the earlier steps leave in the same tick.
void ChatSessionManager::tick(Seconds dt, const ChatRuntimeConfig& config) {
    clock_ += dt;
    self_.name = config.username;
    accept_inbound();
    poll_sockets();
    drive_outbound_connects();
    read_sockets();
    rekey_inbound_sessions(config.node_id);
    write_sockets();
    check_keepalive();
    for (const std::string& summary : unproven_log_.due(clock_)) {
        emit(callbacks_.on_log, summary.substr(0, kMaxLogLine));
    }
}

// Hands every queue to the system, waiting a little for peers that are slow to take it.
void ChatSessionManager::flush() {
    // The deadline covers all the rounds together: if the first poll returns after 120 ms, the
    // next may wait 380 at most. Sessions that already have a close reason are left out, since a
    // broken socket would make poll return at once, over and over.
    const auto deadline = std::chrono::steady_clock::now() + kLongestFlush;
    for (;;) {
        write_sockets();
        std::vector<pollfd> waiting;
        for (const auto& [key, session] : sessions_) {
            if (!session->tx_buffer.empty() && session->close_reason == nullptr) {
                waiting.push_back({.fd = session->socket.get(), .events = POLLOUT});
            }
        }
        // Rounded up, so that the last fraction of a millisecond still counts as 1 and does not
        // end the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (waiting.empty() || left.count() <= 0) {
            return;
        }
        ::poll(waiting.data(), waiting.size(), static_cast<int>(left.count()));
    }
}

// Looks only under the key made from the node id. An inbound session that still has its temporary
// key is not found, even if its handshake is done. The returned pointer shares ownership, so the
// session outlives its removal from the map while the caller holds it.
ChatSessionManager::SessionPtr ChatSessionManager::find(NodeId node) const {
    const auto found = sessions_.find(SessionKey::of(node));
    return found != sessions_.end() ? found->second : nullptr;
}

// Loops that may close sessions, directly or through a callback, walk this copy: erasing from the
// map while iterating over it could invalidate the iterator in use. The shared pointers also keep
// a closed session valid until the loop is past it, so such loops have to check whether it is
// still open.
std::vector<ChatSessionManager::SessionPtr> ChatSessionManager::snapshot() const {
    std::vector<SessionPtr> all;
    all.reserve(sessions_.size());
    for (const auto& [key, session] : sessions_) {
        all.push_back(session);
    }
    return all;
}

std::size_t ChatSessionManager::connected_count() const {
    return std::ranges::count_if(snapshot(), &PeerSession::is_established);
}

// Null while the handshake is unfinished, so a result means that the peer is proven. The pointer
// leads into the session and must not be kept beyond its closing.
const RemoteDevice* ChatSessionManager::verified_peer(NodeId node) const {
    const SessionPtr session = find(node);
    return session && session->is_established() ? &session->peer : nullptr;
}

// Zero stands for an empty queue and for no session alike; send_raw_frame is what tells a sender
// that there is no session.
std::size_t ChatSessionManager::queued_bytes(NodeId node) const {
    const SessionPtr session = find(node);
    return session ? session->tx_buffer.size() : 0;
}

bool ChatSessionManager::can_connect() const {
    return handshake_count(/*inbound=*/false) < kMaxHandshakes;
}

void ChatSessionManager::connect_to(const std::string& address, std::uint16_t port, NodeId node,
                                    bool quiet) {
    // make_room comes last because it may close another session, which should not happen for a
    // dial that the first two checks refuse.
    if (has_session(node) || !can_connect() || !make_room(address)) {
        return;
    }
    // A dial that fails at once leaves no session and reports nothing. LanTransport has marked it
    // as dialling by then, so its next pass finds the session missing and counts a failed dial.
    if (UniqueFd socket = net::start_connecting(address, port)) {
        add_session(SessionKey::of(node), std::move(socket), address, port, quiet);
    }
}

void ChatSessionManager::accept_inbound() {
    for (int accepted = 0; listen_fd_ && accepted < kMaxAcceptsPerTick; ++accepted) {
        std::optional<net::Connection> connection = net::accept_from(listen_fd_);
        if (!connection) {
            return;
        }
        // The checks run in this order: the token count for the address, then a place among the
        // sessions, then the limit on handshakes. A connection that fails one is closed when the
        // local variable goes out of scope, as its socket was never moved into a session.
        const std::string& address = connection->address;
        if (may_begin_handshake(address) && make_room(address) &&
            limit_inbound_handshakes(address, offers_hello(connection->socket))) {
            // The key is temporary and numbered by a counter, because nobody knows yet which node
            // is calling. The port is given as 0, so log lines about inbound sessions show that.
            add_session({true, next_temp_id_++}, std::move(connection->socket), connection->address,
                        0);
        }
    }
}

// Tells whether a complete hello has already arrived. It only peeks, so the bytes stay in the
// socket for the session to read later, and it never waits for more.
bool ChatSessionManager::offers_hello(const UniqueFd& socket) {
    const std::size_t whole = kFrameHeaderSize + kMaxPayloadSize;
    const ssize_t got = ::recv(socket.get(), read_buffer_.data(),
                               std::min(whole, read_buffer_.size()), MSG_PEEK | MSG_DONTWAIT);
    // The size is cast to the signed type, not the other way round: recv gives -1 when nothing has
    // arrived, and as an unsigned number that would pass for a very large count.
    if (got < static_cast<ssize_t>(kFrameHeaderSize)) {
        return false;
    }
    const auto header =
        decode_frame_header(std::string_view(read_buffer_.data(), kFrameHeaderSize));
    return header && header->type == FrameType::auth_hello &&
           static_cast<std::size_t>(got) >= kFrameHeaderSize + header->payload_length;
}

void ChatSessionManager::add_session(SessionKey key, UniqueFd socket, const std::string& address,
                                     std::uint16_t port, bool quiet) {
    // An outbound session starts with the node id it was dialled for and waits for the connection;
    // an inbound one has no node and waits for a hello. The map does not replace an existing
    // entry, so callers make sure that the key is free.
    const bool inbound = key.temporary;
    const auto session = std::make_shared<PeerSession>(
        PeerSession{.key = key,
                    .socket = std::move(socket),
                    .address = address,
                    .port = port,
                    .state = inbound ? awaiting_hello : connecting,
                    .handshake = Handshake(),
                    .peer{.node_id = inbound ? NodeId::None : NodeId{key.value}},
                    .quiet = quiet,
                    .created = clock_,
                    .step_since = clock_,
                    .last_tx = clock_,
                    .last_rx = clock_});
    sessions_.emplace(key, session);
}

void ChatSessionManager::disconnect(NodeId node, std::string_view reason) {
    // This local pointer keeps the session alive while close_session removes it from the map.
    if (const SessionPtr session = find(node)) {
        close_session(*session, reason);
    }
}

// Closing twice is harmless, as the second call finds the session no longer open. The caller has
// to hold a shared pointer, since erasing the map entry may drop the last other one while the
// session is still used below.
void ChatSessionManager::close_session(PeerSession& session, std::string_view reason) {
    if (!session.is_open()) {
        return;
    }
    session.socket.reset();
    session.handshake.reset();
    session.channel.destroy();
    sessions_.erase(session.key);
    sess_log(session, "session_closed reason=" + std::string(reason));

    const NodeId node = session.peer.node_id;
    // The same node may have a second session that is to replace this one, so a loss is reported
    // only when none is left. The closed session is already out of the map and cannot count
    // itself.
    const bool still_connected = std::ranges::any_of(sessions_, [node](const auto& entry) {
        return entry.second->is_established() && entry.second->peer.node_id == node;
    });
    // Only a node in announced_ is reported lost, which leaves out failed handshakes. The callback
    // comes last, when the session is fully removed, because its receiver may call back into this
    // class.
    if (!still_connected && announced_.erase(node) > 0) {
        emit(callbacks_.on_lost, session.peer);
    }
}

// Handshakes have bounds of their own, and are never ended to make room here.
bool ChatSessionManager::make_room(const std::string& address) {
    // Occupants are listed in the same order as the settled sessions: the indexes that admit
    // passes to is_kept and returns as evicted are used on that list.
    std::vector<SessionPtr> settled = snapshot();
    std::erase_if(settled, &PeerSession::in_handshake);
    std::vector<Occupant> occupants;
    occupants.reserve(settled.size());
    for (const SessionPtr& session : settled) {
        occupants.push_back({session->address, session->created});
    }
    const auto is_kept = [&](std::size_t index) {
        const PeerSession& session = *settled[index];
        return session.is_established() && callbacks_.is_trusted &&
               callbacks_.is_trusted(session.peer);
    };
    // Handshakes take their places off the total: with 20 sessions, 5 of them in a handshake, the
    // settled ones may fill kMaxSessions - 5.
    const std::size_t room = kMaxSessions - (sessions_.size() - settled.size());
    const Admission admission = admit(occupants, address, room, kMaxSessionsPerAddress, is_kept);
    if (admission.evicted) {
        close_session(*settled[*admission.evicted], "session_limit");
    }
    return admission.admitted;
}

// Asks the system about all sockets in one call and without waiting. A socket that is still
// connecting is asked whether it can be written to, which is how the end of a connection attempt
// shows; the others are asked for input.
void ChatSessionManager::poll_sockets() {
    std::vector<pollfd> polled;
    polled.reserve(sessions_.size());
    for (const auto& [key, session] : sessions_) {
        const short wanted = session->is(connecting) ? POLLOUT : POLLIN;
        polled.push_back({.fd = session->socket.get(), .events = wanted});
    }
    ::poll(polled.data(), polled.size(), 0);

    // The answers are matched to the sessions by position, so the map must not change between the
    // two loops.
    auto answer = polled.begin();
    for (const auto& [key, session] : sessions_) {
        // Any event counts, errors and hang-ups included, so that the next steps look at a broken
        // socket and find out what happened to it.
        session->ready = (answer++)->revents != 0;
    }
}

void ChatSessionManager::drive_outbound_connects() {
    for (const SessionPtr& session : snapshot()) {
        if (!session->is(connecting) || !session->ready) {
            continue;
        }
        // Ready does not mean connected, because a refused attempt wakes the socket as well. An
        // attempt that is not ready is passed over and looked at again in the next tick.
        if (net::is_connected(session->socket)) {
            send_auth_hello(*session);
        } else {
            session->end("connect_failed");
        }
    }
}

void ChatSessionManager::read_sockets() {
    for (const SessionPtr& session : snapshot()) {
        // The copy may hold sessions that were closed earlier in this loop, for example by an
        // owner that disconnects a peer from within on_frame.
        if (!session->is_open() || session->close_reason != nullptr) {
            continue;
        }
        // What an earlier tick left comes first. Only once that is done does the socket get read,
        // so that the end of the stream is seen after every frame before it.
        session->frames_left = kMaxFramesPerTick;
        process_frames(*session);
        // Limits what may be buffered: with 200 KiB still unhandled, only 56 KiB more are read.
        // The inner minimum keeps the unsigned subtraction from wrapping if the buffer is ever
        // larger than the limit.
        const std::size_t room =
            kMaxReadPerTick - std::min(kMaxReadPerTick, session->rx_buffer.size());
        if (!session->ready || session->frames_left == 0 || room == 0 ||
            session->close_reason != nullptr) {
            continue;
        }
        // read_buffer_ is shared, so the bytes are appended to the session's own buffer before the
        // next session is served. A frame that arrives in pieces is put together there over
        // several ticks.
        const auto [count, status] =
            net::receive_some(session->socket, std::span(read_buffer_).first(room));
        if (status != Status::Open) {
            session->end(status == Status::Closed ? "remote_close" : "socket_error");
        } else if (count > 0) {
            session->last_rx = clock_;
            session->rx_buffer.append({read_buffer_.data(), count});
            process_frames(*session);
        }
    }
}

void ChatSessionManager::process_frames(PeerSession& session) {
    // Frames right behind an inbound handshake wait for the re-key pass: until then the owner could
    // neither look their sender up nor answer.
    while (session.frames_left > 0 &&
           (session.in_handshake() || (session.is_established() && !session.key.temporary))) {
        if (const std::optional<Frame> frame = session.rx_buffer.next()) {
            // Counted before it is handled, so frames that are ignored use up the allowance too.
            --session.frames_left;
            handle_frame(session, *frame);
        } else if (const char* fault = session.rx_buffer.fault()) {
            session.end(fault);
        } else {
            return;
        }
    }
}

// Each state of the handshake accepts one type of frame; anything else is dropped without an
// answer and leaves the state as it was.
void ChatSessionManager::handle_frame(PeerSession& session, const Frame& frame) {
    const FrameType type = frame.header.type;
    if (session.is(established)) {
        handle_established_frame(session, frame);
    } else if (session.is(awaiting_hello) && type == FrameType::auth_hello) {
        // The hello is only stored here and the state does not change, so a second one that is
        // handled before the first is answered takes its place.
        session.pending_hello = frame.payload;
    } else if (session.is(awaiting_response) && type == FrameType::auth_response) {
        handle_auth_response(session, frame.payload);
    } else if (session.is(awaiting_complete) && type == FrameType::auth_complete) {
        handle_auth_complete(session, frame.payload);
    }
}

// An established peer may send pings, a goodbye and sealed envelopes. An application frame outside
// an envelope is not delivered but ends the session just as a goodbye does. Frames of other types
// are ignored.
void ChatSessionManager::handle_established_frame(PeerSession& session, const Frame& frame) {
    constexpr const char* kFarewell = "goodbye_received";
    const FrameType type = frame.header.type;
    if (type == FrameType::ping) {
        queue_write(session, build_frame(FrameType::pong));
    } else if (type == FrameType::goodbye || is_application_frame(type)) {
        session.end(kFarewell);
    } else if (type == FrameType::secure_envelope) {
        if (const std::optional<Frame> inner =
                open_secure_envelope(session.channel, frame.payload)) {
            // The receiver may close this very session from within the callback. It stays valid
            // because read_sockets holds a pointer to it.
            emit(callbacks_.on_frame, session.peer.node_id, *inner);
        } else {
            // A replayed or forged frame is not a farewell, and the log says which it was.
            const std::optional<FrameHeader> sealed = decode_frame_header(frame.payload);
            const bool forged = sealed && is_application_frame(sealed->type);
            session.end(forged ? "envelope_auth_failed" : kFarewell);
        }
    }
}

bool ChatSessionManager::send_frame(NodeId node, FrameType type, std::string_view payload) {
    return send_raw_frame(node, build_frame(type, payload));
}

// True means queued, not delivered. False means that there is no established session under the
// node's key, that the frame is too large, or that the queue had no room, in which case the
// session is ended as well.
bool ChatSessionManager::send_raw_frame(NodeId node, std::string_view frame) {
    const SessionPtr session = find(node);
    if (!session || !session->is_established()) {
        return false;
    }
    const std::optional<FrameHeader> header = decode_frame_header(frame);
    const bool sealed = header && is_application_frame(header->type);
    // Measured before sealing, which is why a frame that goes into an envelope has a limit of its
    // own: the envelope around it takes up space too.
    if (frame.size() > kFrameHeaderSize + (sealed ? kMaxSealedPayloadSize : kMaxPayloadSize)) {
        return false;
    }
    return sealed ? queue_write(*session, wrap_secure_envelope(session->channel, frame))
                  : queue_write(*session, frame);
}

bool ChatSessionManager::queue_write(PeerSession& session, std::string_view frame) {
    // Exactly kMaxQueuedBytes may wait; one byte more ends the session. A peer that stops reading
    // therefore cannot make the queue grow without bound.
    if (session.tx_buffer.size() + frame.size() > kMaxQueuedBytes) {
        session.end("write_error");
        return false;
    }
    session.tx_buffer += frame;
    return true;
}

// Walks the map itself and not a copy, so nothing in this loop may call close_session; a failed
// socket is only marked with a reason.
void ChatSessionManager::write_sockets() {
    for (const auto& [key, session] : sessions_) {
        if (session->tx_buffer.empty()) {
            continue;
        }
        const auto [count, status] = net::send_some(session->socket, session->tx_buffer);
        if (status != Status::Open) {
            session->end("write_error");
        } else if (count > 0) {
            // The system may take only a part: of 1000 queued bytes it may accept 600, and the
            // other 400 stay at the front for the next tick. If it takes none, last_tx stays as it
            // was.
            session->tx_buffer.erase(0, count);
            session->last_tx = clock_;
        }
    }
}

void ChatSessionManager::sess_log(const PeerSession& session, const std::string& text) const {
    if (session.quiet) {
        return;
    }
    std::string line = sdk::format("[sess=0x%" PRIx64 "][peer=%s:%u] %s", session.key.value,
                                   session.address.c_str(), session.port, text.c_str());
    // The minimum makes this only ever shorten the line; a plain resize would pad short ones with
    // zero bytes.
    line.resize(std::min(line.size(), kMaxLogLine));
    // The same news of many connections that never proved who they are is one line, from however
    // many addresses they come.
    if (const auto written = session.proven ? std::optional(line)
                                            : unproven_log_.pass(text, std::move(line), clock_)) {
        emit(callbacks_.on_log, *written);
    }
}

// Handshakes cost their responder a signature each, and hold a place that others wait for. One
// address may begin a burst of them, and then so many a second; a connection beyond that is
// closed at once and may come again.
bool ChatSessionManager::may_begin_handshake(const std::string& address) {
    // The table is tidied only once it has outgrown the number of sessions. An entry may go when
    // its address has waited long enough to be back at the full burst, since its past no longer
    // limits it.
    if (hello_tokens_.size() > kMaxSessions) {
        std::erase_if(hello_tokens_, [this](const auto& entry) {
            return (clock_ - entry.second.at).count() * kHellosPerSecond >= kHelloBurst;
        });
    }
    Tokens& tokens = hello_tokens_[address];
    tokens.left =
        std::min(kHelloBurst, tokens.left + (clock_ - tokens.at).count() * kHellosPerSecond);
    // Set even when the answer is no, because the time up to now has just been credited. With none
    // left at 10 seconds, a call at 12 adds two seconds' worth; without this line the next call
    // would add those two again.
    tokens.at = clock_;
    if (tokens.left < 1) {
        return false;
    }
    tokens.left -= 1;
    return true;
}

// Allows a node a fixed number of sessions within a sliding minute. A true answer also records the
// session, so it should be asked once for each. A refusal is not recorded and does not lengthen
// the wait.
bool ChatSessionManager::may_establish(NodeId node) {
    if (recent_sessions_.size() > kMaxSessions) {
        std::erase_if(recent_sessions_, [this](const auto& entry) {
            // The newest time is last, so if that one is a minute old, the whole entry has
            // expired.
            return entry.second.empty() || clock_ - entry.second.back() >= kMinute;
        });
    }
    std::deque<Seconds>& times = recent_sessions_[node];
    // With sessions at 5 and 30 seconds, a call at 65 drops the first, which is exactly a minute
    // old, and still counts the second.
    while (!times.empty() && clock_ - times.front() >= kMinute) {
        times.pop_front();
    }
    if (times.size() >= kMaxSessionsPerPeerPerMinute) {
        return false;
    }
    times.push_back(clock_);
    return true;
}

}  // namespace tindral::plugin::parley

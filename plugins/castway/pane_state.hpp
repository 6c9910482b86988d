// What the host keeps of a panel between runs: its stream, its search provider and the queue.
#pragma once

#include <cstddef>
#include <string>

#include "castway/playback/media_queue.hpp"
#include "castway/playback/stream_session.hpp"
#include "castway/search/search_session.hpp"

namespace tindral::plugin::castway {

/// Whether a stream in this state was playing, or on its way to it, as far as the user can tell.
/// Only such a stream starts again with the pane.
bool is_playing_for_user(SessionState state);

/// What the panels' states may hold of the queue in all: the host reads back a file of them of at
/// most 1 MiB.
inline constexpr std::size_t kSavedQueueBytes = std::size_t{384} << 10;
/// An address longer than this is not kept.
inline constexpr std::size_t kSavedUrlBytes = std::size_t{16} << 10;

/// One JSON object. The queue's history and its items' artwork are left out, and so are the items
/// past `queue_bytes` of them, from the end. `volume` is the session's, or the one that a mute has
/// put aside.
std::string save_pane_state(const StreamSession& session, float volume, const SearchSession& search,
                            const MediaQueue& queue, std::size_t queue_bytes = kSavedQueueBytes);

/// Takes what it can from a text that is damaged. A stream that was playing starts again, and the
/// saved items join those that the queue already holds, unless they are the very same.
void restore_pane_state(const char* text, StreamSession& session, SearchSession& search,
                        MediaQueue& queue);

}  // namespace tindral::plugin::castway

// What the host keeps of a panel between runs: its stream, its search provider and the queue.
#pragma once

#include <string>

#include "castway/playback/media_queue.hpp"
#include "castway/playback/stream_session.hpp"
#include "castway/search/search_session.hpp"

namespace tindral::plugin::castway {

/// One JSON object. The queue's history and its items' artwork are left out.
std::string save_pane_state(const StreamSession& session, const SearchSession& search,
                            const MediaQueue& queue);

/// Takes what it can from a text that is damaged. The stream starts to play, and the saved items
/// join those that the queue already holds, unless they are the very same.
void restore_pane_state(const char* text, StreamSession& session, SearchSession& search,
                        MediaQueue& queue);

}  // namespace tindral::plugin::castway

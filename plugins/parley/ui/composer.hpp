#pragma once

#include <string>
#include <string_view>

#include "parley/protocol/frames.hpp"
#include "parley/storage/conversation.hpp"

namespace tindral::plugin::parley {

/// The text that is being written. Its cursor always stands between two whole characters.
class Composer {
public:
    /// A draft holds at most what one message can carry, so that it fits where it is kept: the
    /// pane state among them, which the host reads back only up to a size.
    static constexpr std::size_t kMaxBytes = kMaxPayloadSize;

    const Draft& draft() const { return draft_; }
    const std::string& text() const { return draft_.text; }
    bool is_blank() const;

    // Each keeps the first kMaxBytes of the text, ending on a whole character, and returns false
    // when it had to leave the rest out.

    /// Moves a cursor that is out of place back to where it may stand.
    bool load(Draft draft);
    /// Leaves the cursor at the end.
    bool set_text(std::string text);
    bool insert(std::string_view text);

private:
    Draft draft_;
};

}  // namespace tindral::plugin::parley

#pragma once

#include <string>
#include <string_view>

#include "parley/storage/conversation.hpp"

namespace tindral::plugin::parley {

/// The text that is being written. Its cursor always stands between two whole characters.
class Composer {
public:
    const Draft& draft() const { return draft_; }
    const std::string& text() const { return draft_.text; }
    bool is_blank() const;

    /// Moves a cursor that is out of place back to where it may stand.
    void load(Draft draft);
    /// Leaves the cursor at the end.
    void set_text(std::string text);
    void insert(std::string_view text);

private:
    Draft draft_;
};

}  // namespace tindral::plugin::parley

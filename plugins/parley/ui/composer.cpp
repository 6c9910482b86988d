/*
 * Keeps a draft within its byte limit and its cursor on a character boundary. Loading, replacing
 * and inserting all cut the text first and then derive the cursor from what was kept, so the
 * cursor cannot point past the end.
 */
#include "parley/ui/composer.hpp"

#include <algorithm>

#include "sdk/text.hpp"

namespace tindral::plugin::parley {

bool Composer::is_blank() const {
    return sdk::trim(draft_.text).empty();
}

namespace {

/// Cuts the text to the bound; false when it had to.
bool bound(std::string& text) {
    const std::size_t kept = sdk::cut_utf8(text, Composer::kMaxBytes).size();
    const bool whole = kept == text.size();
    text.resize(kept);
    return whole;
}

}  // namespace

bool Composer::load(Draft draft) {
    draft_ = std::move(draft);
    const bool whole = bound(draft_.text);
    // A negative cursor becomes 0, and one past the end becomes the end. With "é", which takes two
    // bytes, a cursor of 1 goes back to 0.
    const std::string_view before = sdk::cut_utf8(draft_.text, std::max(draft_.cursor_byte, 0));
    draft_.cursor_byte = static_cast<std::int32_t>(before.size());
    return whole;
}

bool Composer::set_text(std::string text) {
    draft_.text = std::move(text);
    const bool whole = bound(draft_.text);
    draft_.cursor_byte = static_cast<std::int32_t>(draft_.text.size());
    return whole;
}

bool Composer::insert(std::string_view text) {
    // The inner minimum keeps the unsigned subtraction from wrapping.
    const std::size_t room = kMaxBytes - std::min(kMaxBytes, draft_.text.size());
    const std::string_view kept = sdk::cut_utf8(text, room);
    draft_.text.insert(draft_.cursor_byte, kept);
    draft_.cursor_byte += static_cast<std::int32_t>(kept.size());
    return kept.size() == text.size();
}

}  // namespace tindral::plugin::parley

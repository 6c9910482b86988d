#include "parley/ui/composer.hpp"

#include <algorithm>

#include "sdk/text.hpp"

namespace tindral::plugin::parley {

bool Composer::is_blank() const {
    return sdk::trim(draft_.text).empty();
}

void Composer::load(Draft draft) {
    draft_ = std::move(draft);
    const std::string_view before = sdk::cut_utf8(draft_.text, std::max(draft_.cursor_byte, 0));
    draft_.cursor_byte = static_cast<std::int32_t>(before.size());
}

void Composer::set_text(std::string text) {
    draft_.text = std::move(text);
    draft_.cursor_byte = static_cast<std::int32_t>(draft_.text.size());
}

void Composer::insert(std::string_view text) {
    draft_.text.insert(draft_.cursor_byte, text);
    draft_.cursor_byte += static_cast<std::int32_t>(text.size());
}

}  // namespace tindral::plugin::parley

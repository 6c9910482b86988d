/*
 * Reads a written key combination into the modifier bits and the key code of a press. Modifiers
 * are peeled off the front one by one through a table, and what remains is the key, either a
 * single character or a name from a second table. One unknown part makes the whole result empty.
 */
#include "host/core/keys.hpp"

#include <algorithm>
#include <cctype>
#include <span>

namespace tindral::host {
namespace {

struct Named {
    std::string_view name;
    int value;
};

constexpr Named kModifiers[] = {
    {"Shift", TINDRAL_MOD_SHIFT}, {"Ctrl", TINDRAL_MOD_CONTROL}, {"Control", TINDRAL_MOD_CONTROL},
    {"Alt", TINDRAL_MOD_ALT},     {"Super", TINDRAL_MOD_SUPER},
};

constexpr Named kKeys[] = {
    {"Space", TINDRAL_KEY_SPACE},
    {"Escape", TINDRAL_KEY_ESCAPE},
    {"Esc", TINDRAL_KEY_ESCAPE},
    {"Enter", TINDRAL_KEY_ENTER},
    {"Tab", TINDRAL_KEY_TAB},
    {"Backspace", TINDRAL_KEY_BACKSPACE},
    {"Delete", TINDRAL_KEY_DELETE},
    {"Right", TINDRAL_KEY_RIGHT},
    {"Left", TINDRAL_KEY_LEFT},
    {"Down", TINDRAL_KEY_DOWN},
    {"Up", TINDRAL_KEY_UP},
    {"PageUp", TINDRAL_KEY_PAGE_UP},
    {"PageDown", TINDRAL_KEY_PAGE_DOWN},
    {"Home", TINDRAL_KEY_HOME},
    {"End", TINDRAL_KEY_END},
    {"Slash", '/'},
};

// The whole name must match. The fold takes an unsigned char because `toupper` is undefined for
// other negative values.
std::optional<int> look_up(std::span<const Named> table, std::string_view name) {
    const auto fold = [](unsigned char c) { return std::toupper(c); };
    const auto found = std::ranges::find_if(table, [&](const Named& entry) {
        return std::ranges::equal(entry.name, name, {}, fold, fold);
    });
    return found != table.end() ? std::optional(found->value) : std::nullopt;
}

std::optional<int> key_code(std::string_view name) {
    // A single visible character is its own code in upper case, so "n" gives 'N'. A blank is not
    // visible and has to be written "Space".
    if (name.size() == 1 && std::isgraph(static_cast<unsigned char>(name[0])) != 0) {
        return std::toupper(name[0]);
    }
    return look_up(kKeys, name);
}

}  // namespace

// "Ctrl++" splits at index 4 and leaves "+", which is the key. "Ctrl+" leaves nothing and gives no
// result. Modifiers may repeat and come in any order.
std::optional<KeyEvent> parse_keys(std::string_view combination) {
    int mods = 0;
    // The search starts at 1 because the key itself may be a plus.
    for (std::size_t plus = 0; (plus = combination.find('+', 1)) != std::string_view::npos;) {
        const std::optional<int> modifier = look_up(kModifiers, combination.substr(0, plus));
        if (!modifier) {
            return std::nullopt;
        }
        mods |= *modifier;
        combination.remove_prefix(plus + 1);
    }
    const std::optional<int> key = key_code(combination);
    return key ? std::optional(KeyEvent{.key = *key, .mods = mods}) : std::nullopt;
}

}  // namespace tindral::host

#pragma once

#include <cstdint>
#include <string>

#include "sdk/plugin.h"

namespace glaze {

/// What an effect is applied to. The host takes the values as they stand.
enum class EffectLayer : std::int32_t {
    Composite = TINDRAL_LAYER_COMPOSITE,
    Background = TINDRAL_LAYER_BACKGROUND,
    Content = TINDRAL_LAYER_CONTENT,
    Cursor = TINDRAL_LAYER_CURSOR,
    Scrollbar = TINDRAL_LAYER_SCROLLBAR,
};

/// An effect that the host has compiled.
struct EffectEntry {
    std::uint32_t effect_id = 0;
    std::string name;
    EffectLayer layer = EffectLayer::Composite;
    std::string path{};       ///< of the user's file
    std::int64_t mtime = 0;   ///< of the version of that file that was last handed to the host
    bool too_costly = false;  ///< the host switched it off; it stays off until its file changes
    int looks_missed = 0;     ///< at the latest looks in a row, its file was not there

    bool builtin() const { return path.empty(); }
};

}  // namespace glaze

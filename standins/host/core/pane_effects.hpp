#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/owner.hpp"

namespace tindral::host {

/// The pane that shows the log. It is the only one that takes effects.
inline constexpr int kContentPane = 1;

struct EffectPass {
    std::string source;
    float scale = 1;
};

/// An effect that the host took off because it cost too much to draw.
struct SwitchedOff {
    std::uint32_t effect = 0;
    std::string name;
    double seconds = 0;  ///< its slowest frame
};

/// What stands behind the `fx_` operations, whose contracts apply. It needs OpenGL, so the core
/// is lent one.
class PaneEffects {
public:
    virtual ~PaneEffects() = default;

    virtual std::uint32_t create(Owner owner, const std::string& name,
                                 const std::vector<EffectPass>& passes) = 0;
    virtual bool reload(std::uint32_t effect, int pass, const std::string& source) = 0;
    virtual void destroy(std::uint32_t effect) = 0;
    virtual void remove_owned_by(Owner owner) = 0;
    virtual const char* last_error(std::uint32_t effect) = 0;

    virtual void attach(std::uint32_t effect, int layer, int order) = 0;
    virtual void detach(std::uint32_t effect, int layer) = 0;

    virtual const char* params_json(std::uint32_t effect) = 0;
    virtual void set_param(std::uint32_t effect, const std::string& name, float value) = 0;

    /// Those taken off since the last call.
    virtual std::vector<SwitchedOff> take_switched_off() { return {}; }
};

}  // namespace tindral::host

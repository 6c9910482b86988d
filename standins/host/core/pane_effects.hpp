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

/// What stands behind the `fx_` operations, whose contracts apply. It needs OpenGL, so the core
/// is lent one.
class PaneEffects {
public:
    virtual ~PaneEffects() = default;

    virtual std::uint32_t create(Owner owner, const std::vector<EffectPass>& passes) = 0;
    virtual bool reload(std::uint32_t effect, int pass, const std::string& source) = 0;
    virtual void destroy(std::uint32_t effect) = 0;
    virtual void remove_owned_by(Owner owner) = 0;
    virtual const char* last_error(std::uint32_t effect) = 0;

    virtual void attach(std::uint32_t effect, int layer, int order) = 0;
    virtual void detach(std::uint32_t effect, int layer) = 0;

    virtual const char* params_json(std::uint32_t effect) = 0;
    virtual void set_param(std::uint32_t effect, const std::string& name, float value) = 0;
};

}  // namespace tindral::host

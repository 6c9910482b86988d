#pragma once

#include <vector>

#include "glaze/pane_effects.hpp"
#include "glaze/params_window.hpp"
#include "glaze/shader_folder.hpp"

namespace glaze {

/// The running plugin: the list of effects, which of them is the current one, and where they are
/// attached. It draws nothing itself; the host compiles the effects and runs them.
class GlazeState {
public:
    /// Creates the built-in effects and then the user's, leaving out those that do not compile.
    GlazeState(tindral::sdk::Host host, std::string shader_dir);
    GlazeState(const GlazeState&) = delete;
    GlazeState& operator=(const GlazeState&) = delete;
    ~GlazeState();

    /// The actions need at least one.
    std::size_t effect_count() const { return effects_.size(); }
    /// Those of the effects that are built in.
    std::size_t builtin_count() const;

    void on_frame(double dt);
    bool busy() const { return folder_.busy(); }

    // The actions, which work on the focused pane.
    void toggle();
    void action_next() { step(1); }
    void action_prev() { step(effects_.size() - 1); }
    void action_off();
    void action_params();

private:
    void create_builtins();
    bool add_builtin(std::uint32_t effect_id, const char* name, EffectLayer layer);
    /// Moves the current effect by `distance`, past those that the host has switched off.
    void step(std::size_t distance);
    void on_switched_off(const char* event, const char* payload);
    /// Frees the effects whose files are gone.
    void release_gone();

    tindral::sdk::Host host_;
    std::vector<EffectEntry> effects_;  ///< an effect leaves it only when its file is gone
    std::size_t current_ = 0;
    PaneEffects panes_{host_};
    ParamsWindow params_window_{host_};
    ShaderFolder folder_;
};

}  // namespace glaze

/*
 * Keeps the effect list and its current index in step with the host, the panes and the parameter
 * window. Built-ins are created first, and the folder then adds the user's effects to the same
 * list; each frame lets the folder work and then frees the effects whose files are gone. Actions
 * ask for the focused pane anew at each call. An effect is taken off its panes, and its window
 * closed, before it is destroyed, both on release and in the destructor.
 */
#include "glaze/glaze_state.hpp"

#include <algorithm>
#include <cstdlib>

#include "glaze/notices.hpp"
#include "glaze/shader_library.hpp"
#include "sdk/callback.hpp"

namespace glaze {

GlazeState::GlazeState(sdk::Host host, std::string shader_dir)
    : host_(host), folder_(host, std::move(shader_dir), effects_, panes_) {
    create_builtins();
    folder_.start();
    host_.subscribe_event(TINDRAL_EVENT_EFFECT_SWITCHED_OFF,
                          sdk::method<&GlazeState::on_switched_off>, this);
}

GlazeState::~GlazeState() {
    // Done first, so that no event reaches the object while it is being taken apart.
    host_.unsubscribe_event(TINDRAL_EVENT_EFFECT_SWITCHED_OFF, this);
    params_window_.close();
    panes_.detach_all();
    for (const EffectEntry& effect : effects_) {
        host_.fx_destroy_effect(effect.effect_id);
    }
}

void GlazeState::on_frame(double dt) {
    folder_.on_frame(dt);
    release_gone();
}

void GlazeState::release_gone() {
    // Goes backwards, so that an erase shifts just the entries already visited. The test comes
    // before the decrement, which ends the loop at once for an empty list.
    for (std::size_t i = effects_.size(); i-- > 0;) {
        const EffectEntry& effect = effects_[i];
        if (!ShaderFolder::gone(effect)) {
            continue;
        }
        panes_.detach_effect(effect.effect_id);
        if (params_window_.shows(effect.effect_id)) {
            params_window_.close();
        }
        host_.fx_destroy_effect(effect.effect_id);
        // Logged before the erase, after which the reference no longer names this entry.
        host_.log_debug("Released '" + effect.name + "': its file is gone");
        effects_.erase(effects_.begin() + static_cast<std::ptrdiff_t>(i));
        // The current effect stays current; if it was this one, the next one is.
        if (current_ > i || current_ == effects_.size()) {
            // With five effects and current_ at 3, erasing index 1 makes it 2, which is the same
            // effect. Erasing index 4 while current_ is 4 leaves no next one, so it steps back to
            // 3. An emptied list leaves it at 0.
            current_ = current_ > 0 ? current_ - 1 : 0;
        }
    }
}

std::size_t GlazeState::builtin_count() const {
    return std::ranges::count_if(effects_, &EffectEntry::builtin);
}

// Without built-ins, the list empties when the user's files are gone.
void GlazeState::toggle() {
    const int pane = host_.pane_get_focused();
    if (effects_.empty()) {
        host_.log_warn("toggle: no plugin or no effects");
    } else if (pane < 1) {
        host_.log_warn("toggle: no focused pane");
    } else if (panes_.detach(pane)) {
        notify_info(host_, sdk::format("Effect OFF on pane %d", pane));
    } else if (const EffectEntry& effect = effects_[current_]; effect.too_costly) {
        notify_error(host_, sdk::format(effect.builtin()
                                            ? "'%s' is too slow to draw here"
                                            : "'%s' is too slow to draw; it stays off until its "
                                              "file changes",
                                        effect.name.c_str()));
    } else {
        panes_.attach(pane, effects_[current_]);
        notify_info(host_, effects_[current_].name);
    }
}

void GlazeState::action_off() {
    if (panes_.detach(host_.pane_get_focused())) {
        notify_info(host_, "All effects removed");
    }
}

void GlazeState::action_params() {
    if (effects_.empty()) {
        return;
    }
    const std::uint32_t shown_id = panes_.effect_on(host_.pane_get_focused());
    const auto shown = std::ranges::find(effects_, shown_id, &EffectEntry::effect_id);
    params_window_.toggle(shown != effects_.end() ? *shown : effects_[current_]);
}

void GlazeState::step(std::size_t distance) {
    if (effects_.empty()) {
        return;
    }
    // Ends after one full circle when every effect is switched off, which brings current_ back to
    // where it began.
    for (std::size_t tries = 0; tries < effects_.size(); ++tries) {
        // Going back is a step of size minus one: with 5 effects and current_ at 2, (2 + 4) % 5 is
        // 1. On an empty list action_prev passes a wrapped-around distance, which the early return
        // above keeps from being used.
        current_ = (current_ + distance) % effects_.size();
        if (!effects_[current_].too_costly) {
            break;
        }
    }
    const EffectEntry& effect = effects_[current_];
    // Replaces an effect that is showing but leaves a bare pane bare; cycling there just picks
    // what toggle will attach.
    if (const int pane = host_.pane_get_focused(); panes_.effect_on(pane) != 0) {
        panes_.attach(pane, effect);
    }
    if (params_window_.is_open()) {
        params_window_.open_params_panel(effect);
    }
    notify_info(host_,
                sdk::format("[%zu/%zu] %s", current_ + 1, effects_.size(), effect.name.c_str()));
}

void GlazeState::create_builtins() {
    // Reads the error of the last creation, so it must run before another effect is created.
    const auto report = [&](const std::string& what) {
        const std::string message = "FAIL create " + what + ": " + last_error(host_, 0);
        host_.log_error(sdk::cut_utf8(message, kMediumText));
    };
    for (const ShaderDef& shader : get_shader_library()) {
        const std::uint32_t id = host_.fx_create_effect(shader.name, 1, &shader.source, nullptr);
        if (!add_builtin(id, shader.name, shader.layer)) {
            report(sdk::format("'%s' (layer=%d)", shader.name, static_cast<int>(shader.layer)));
        }
    }
    for (const MultiPassDef& chain : get_multipass_library()) {
        const std::uint32_t id = host_.fx_create_effect(chain.name, chain.pass_count,
                                                        chain.passes.data(), chain.scales.data());
        if (!add_builtin(id, chain.name, chain.layer)) {
            report(sdk::format("multi-pass '%s'", chain.name));
        }
    }
}

// The host has already taken it off every pane.
void GlazeState::on_switched_off(const char* /*event*/, const char* payload) {
    // The payload starts with the effect's id in decimal. Text without a leading number gives 0,
    // which the test below refuses.
    const auto id = static_cast<std::uint32_t>(std::strtoul(sdk::or_empty(payload), nullptr, 10));
    const auto found = std::ranges::find(effects_, id, &EffectEntry::effect_id);
    if (id != 0 && found != effects_.end()) {
        found->too_costly = true;
        panes_.forget(id);
    }
}

bool GlazeState::add_builtin(std::uint32_t effect_id, const char* name, EffectLayer layer) {
    if (effect_id != 0) {
        effects_.push_back({effect_id, name, layer});
    }
    return effect_id != 0;
}

}  // namespace glaze

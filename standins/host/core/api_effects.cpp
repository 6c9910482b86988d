/*
 * Fills in the fx_ entries, which forward to the PaneEffects of the caller's core. Only the
 * content pane takes effects: attaching to or detaching from another pane does nothing.
 */
#include "host/core/api.hpp"

namespace tindral::host {
namespace {

using Id = std::uint32_t;

PaneEffects& effects(TindralHost* host) {
    return *core(host).services.effects;
}

Id create_effect(TindralHost* host, const char* name, int pass_count,
                 const char* const* pass_sources, const float* pass_scales) {
    std::vector<EffectPass> passes;
    // A null array or a count below 1 gives no passes, and create is then called with an empty
    // list.
    for (const char* source : span_of(pass_sources, pass_count)) {
        // The size is read before the new pass is added, so it is the index of the current source:
        // 2 for the third one. Without scales each pass gets 1; otherwise the array needs
        // pass_count values.
        passes.push_back(
            {or_empty(source), pass_scales != nullptr ? pass_scales[passes.size()] : 1});
    }
    return effects(host).create(host, or_empty(name), passes);
}

}  // namespace

void add_effect_operations(TindralHostApi& api) {
    api.fx_create_effect = create_effect;
    api.fx_reload_effect = [](TindralHost* host, Id effect, int pass, const char* source) -> int {
        return effects(host).reload(effect, pass, or_empty(source));
    };
    api.fx_destroy_effect = [](TindralHost* host, Id effect) { effects(host).destroy(effect); };
    api.fx_last_error = [](TindralHost* host, Id effect) {
        return effects(host).last_error(effect);
    };
    api.fx_attach_effect = [](TindralHost* host, Id effect, int pane, int layer, int order) {
        // The pane number ends here, as attach itself takes only a layer and an order.
        if (pane == kContentPane) {
            effects(host).attach(effect, layer, order);
        }
    };
    api.fx_detach_effect = [](TindralHost* host, Id effect, int pane, int layer) {
        if (pane == kContentPane) {
            effects(host).detach(effect, layer);
        }
    };
    api.fx_get_params_json = [](TindralHost* host, Id effect) {
        return effects(host).params_json(effect);
    };
    api.fx_set_param = [](TindralHost* host, Id effect, const char* name, float value) {
        effects(host).set_param(effect, or_empty(name), value);
    };
}

}  // namespace tindral::host

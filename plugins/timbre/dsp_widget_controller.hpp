#pragma once

#include <array>
#include <list>

#include "sdk/widgets.hpp"
#include "timbre/dsp_models.hpp"

namespace tindral::plugin::timbre {

/// One panel: the playback chain, the parameters of its selected effect, and a level meter.
///
/// An edit goes to the host at once, and the next tick reads the chain back and rebuilds the
/// widgets from it. Slider moves are the exception, since they would lose their slider that way.
class DspWidgetController {
public:
    /// Fills the open panel `panel`.
    DspWidgetController(sdk::Host host, int panel);
    DspWidgetController(const DspWidgetController&) = delete;
    DspWidgetController& operator=(const DspWidgetController&) = delete;

    void tick();

private:
    /// Ties a slider to a parameter of an effect. It may outlive the chain that it was made from.
    struct DspParamBinding {
        DspWidgetController& owner;
        std::uint32_t effect_id;
        std::string param_id;
        TindralNode value_label;
        TindralNode row = 0;

        void on_param_change(float value) const;
    };

    /// Linear amplitudes.
    struct Levels {
        float left = 0;
        float right = 0;
    };

    void build_tree();
    TindralNode build_header();
    TindralNode build_chain_side();
    TindralNode build_param_side();
    TindralNode build_footer();

    void poll_levels();
    void refresh_catalog();
    void refresh_chain();
    void populate_add_dropdown();
    void rebuild_chain_list();
    void rebuild_param_editor();
    TindralNode build_param_row(const DspChainEffect& effect, const DspParamValue& param);
    void retire_param_rows();
    void remember_param(std::uint32_t effect_id, const std::string& param_id, float value);

    void on_add_effect_select(int index);
    void on_chain_select(int index);
    void on_remove_effect();
    void on_bypass_effect();
    void on_move_up() { move_selected_to(selected_ - 1); }
    void on_move_down() { move_selected_to(selected_ + 1); }
    void on_reset_params();
    void move_selected_to(int index);

    DspChainEffect* effect_at(int index);
    const DspEffectType* type_of(const DspChainEffect& effect) const;
    DspParamSpec spec_of(const DspChainEffect& effect, const std::string& param_id) const;

    sdk::Host host_;
    sdk::Widgets widgets_{host_};
    int panel_;

    DspCatalog catalog_;
    DspChain chain_;
    bool catalog_dirty_ = true;
    bool chain_dirty_ = true;
    int selected_ = -1;
    Levels levels_;
    using MeterText = std::array<char, 48>;
    MeterText shown_meter_{};

    TindralNode add_dropdown_ = 0;
    TindralNode chain_list_ = 0;
    TindralNode hint_label_ = 0;
    TindralNode param_column_ = 0;
    TindralNode meter_label_ = 0;
    std::list<DspParamBinding> param_bindings_;  ///< the sliders hold their addresses
    /// Those of rows that a host without `ui_clear_children` still shows.
    std::list<DspParamBinding> retired_bindings_;
};

}  // namespace tindral::plugin::timbre

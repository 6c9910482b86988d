/*
 * Builds a slider window from the parameters that the host reports for an effect and the ranges
 * found in its source, and sends each slider change back to the host. At most one window is
 * tracked, and param_effect_ names the effect that its changes go to. Opening starts with close,
 * which resets both fields, so an effect without parameters leaves no window behind.
 */
#include "glaze/params_window.hpp"

#include <algorithm>
#include <cstdlib>

#include "glaze/annotations.hpp"
#include "glaze/notices.hpp"
#include "glaze/shader_folder.hpp"
#include "glaze/shader_library.hpp"
#include "glaze/shader_params.hpp"
#include "sdk/callback.hpp"

namespace glaze {
namespace {

constexpr int kWidth = 300;
constexpr std::size_t kRowHeight = 20;
constexpr std::size_t kFrameHeight = 90;
constexpr std::size_t kLeastHeight = 120;
constexpr std::size_t kMostHeight = 500;

constexpr std::string_view kTunablePrefix = "u_";

// One row needs 110 and gets the least, 120; 5 rows get 190; 30 rows need 690 and get the most,
// 500.
int window_height(std::size_t rows) {
    return static_cast<int>(
        std::clamp(kRowHeight * rows + kFrameHeight, kLeastHeight, kMostHeight));
}

ParamHints hints_of(const sdk::Host& host, const EffectEntry& effect) {
    return effect.builtin() ? parse_builtin_hints(builtin_sources(effect.name))
                            : parse_user_hints(read_file(host, effect.path));
}

}  // namespace

void ParamsWindow::open_params_panel(const EffectEntry& effect) {
    close();
    const std::vector<ShaderParam> params =
        parse_params_json(sdk::or_empty(host_.fx_get_params_json(effect.effect_id)));
    if (params.empty()) {
        notify_info(host_, "No parameters for this effect");
        return;
    }
    const int window = host_.propwin_create("Shader Parameters", kWidth,
                                            window_height(params.size()), TINDRAL_WINDOW_RESIZABLE);
    // Returning before the fields are set keeps is_open false.
    if (window < 0) {
        host_.log_error("Failed to create params window");
        return;
    }
    param_window_ = window;
    param_effect_ = effect.effect_id;

    ParamHints hints = hints_of(host_, effect);
    host_.propwin_set_subtitle(window, effect.name);
    host_.propwin_begin(window);
    for (const ShaderParam& param : params) {
        // A parameter named u_speed gets a slider labelled "speed", with the full name passed
        // beside it; names without the prefix get no slider.
        if (param.name.starts_with(kTunablePrefix)) {
            const ParamHint range = hints[param.name];
            host_.propwin_add_slider(window, param.name, param.name.substr(kTunablePrefix.size()),
                                     param.value, range.min, range.max, range.step);
        }
    }
    host_.propwin_on_change(window, sdk::method<&ParamsWindow::on_param_change>, this);
    host_.propwin_end(window);
}

void ParamsWindow::toggle(const EffectEntry& effect) {
    if (is_open() && param_effect_ == effect.effect_id) {
        close();
    } else {
        open_params_panel(effect);
    }
}

void ParamsWindow::close() {
    if (is_open()) {
        // The exchange marks the window closed before the host call, so a second close does
        // nothing.
        host_.propwin_close(std::exchange(param_window_, -1));
        param_effect_ = 0;
    }
}

// Text that does not begin with a number sets the parameter to 0, which is what strtof returns for
// it.
void ParamsWindow::on_param_change(int /*window*/, const char* name, const char* value_text) const {
    if (name != nullptr && value_text != nullptr) {
        host_.fx_set_param(param_effect_, name, std::strtof(value_text, nullptr));
    }
}

}  // namespace glaze

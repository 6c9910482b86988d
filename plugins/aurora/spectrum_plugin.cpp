/*
 * Ties capture, processor, renderer and panel together and drives them once a frame. `start` has
 * to succeed first: it checks the capture, builds the shader, hands it to the renderer and only
 * then opens the panel that draws with it. Each visible frame requests a redraw, feeds new samples
 * to the processor and lets the controller tick. Actions change the same model between frames.
 */
#include "aurora/spectrum_plugin.hpp"

#include <cstdio>

#include "sdk/text.hpp"

namespace tindral::plugin {
namespace {

constexpr int kTransformsPerRead = 2;
constexpr int kLoggedFrames = 4;

}  // namespace

SpectrumPluginState::SpectrumPluginState(sdk::Host host, SpectrumConfig config)
    : host_(host), model_{std::move(config)} {
    // Before its first `init` the processor ignores the samples it is given.
    model_.rebuild_processor_state();
}

SpectrumPluginState::~SpectrumPluginState() {
    // Runs before the members are destroyed, so the panel is closed while the renderer and the
    // shader still exist.
    controller_.close_panel();
}

bool SpectrumPluginState::start() {
    if (!capture_.is_open()) {
        host_.log_error("Host audio capture is unavailable or permission was denied");
        return false;
    }
    if (!build_shader()) {
        host_.log_error("Failed to compile spectrum shader");
        return false;
    }
    // The renderer keeps the address of `shader_`, so the program has to be in place by now and
    // must outlive it, as the order of the members ensures.
    renderer_.init(shader_);
    if (controller_.open_panel() < 0) {
        host_.log_error("Failed to create widget panel");
        return false;
    }
    return true;
}

void SpectrumPluginState::on_frame(double dt) {
    // The bars move in every frame. Once hidden they leave an empty surface, which is drawn once
    // and then asks for nothing.
    if (controller_.panel() >= 0 && (model_.visible || bars_shown_)) {
        host_.ui_request_redraw(controller_.panel());
    }
    // Set after the test above, which needs the value of the previous frame to grant the one last
    // redraw.
    bars_shown_ = model_.visible;
    if (!model_.visible) {
        // While hidden, no sound is read and the processor stands still, so the bars resume from
        // where they stopped.
        return;
    }
    // Asks for twice the transform size, of which the processor uses the latest `fft_size` samples
    // at most.
    const std::span samples = capture_.read(kTransformsPerRead * model_.config.fft_size);
    model_.processor.process(samples, static_cast<float>(dt));
    log_early_frame(samples.size(), dt);
    controller_.tick();
}

void SpectrumPluginState::run(const SpectrumAction& action) {
    if (const std::string message = action.run(model_); !message.empty()) {
        host_.log_info(message);
    }
}

bool SpectrumPluginState::is_own_pane(int pane) const {
    const int own = host_.panel_get_pane(controller_.panel());
    return own == 0 || pane == 0 || own == pane;
}

// For whoever wonders whether any sound arrives: the host shows debug lines only when asked to.
void SpectrumPluginState::log_early_frame(std::size_t sample_count, double dt) {
    if (frames_logged_ < kLoggedFrames) {
        ++frames_logged_;
        host_.log_debug(sdk::format("on_frame samples=%zu dt=%.3f", sample_count, dt));
    }
}

bool SpectrumPluginState::build_shader() {
    auto program = load_spectrum_program();
    if (!program) {
        const std::string& reason = program.error().message;
        std::fprintf(stderr, "[aurora] Shader %s error: %s\n",
                     reason.starts_with("Failed to link") ? "link" : "compile", reason.c_str());
        return false;
    }
    shader_ = std::move(*program);
    return true;
}

}  // namespace tindral::plugin

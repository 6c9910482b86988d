#pragma once

#include "aurora/actions.hpp"
#include "aurora/audio_capture.hpp"
#include "aurora/spectrum_widget_controller.hpp"

namespace tindral::plugin {

/// The running visualizer: sound goes from the capture through the model's processor to the
/// renderer, which the panel calls on. It lives and dies with the host's OpenGL context current.
class SpectrumPluginState {
public:
    SpectrumPluginState(sdk::Host host, SpectrumConfig config);
    ~SpectrumPluginState();

    /// Opens the panel. When it fails it has said why, and the object is of no use.
    bool start();

    void on_frame(double dt);
    void run(const SpectrumAction& action);

    /// Whether the pane may be the one that holds the panel. Pane 0 stands for any.
    bool is_own_pane(int pane) const;
    SpectrumModel& model() { return model_; }

private:
    bool build_shader();
    void log_early_frame(std::size_t sample_count, double dt);

    sdk::Host host_;
    SpectrumModel model_;
    bool bars_shown_ = false;  ///< at the latest frame
    int frames_logged_ = 0;
    AudioCapture capture_{host_};
    render::ShaderProgram shader_;
    SpectrumRenderer renderer_;
    SpectrumWidgetController controller_{host_, model_, renderer_};
};

}  // namespace tindral::plugin

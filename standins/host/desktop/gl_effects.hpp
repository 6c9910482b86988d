#pragma once

#include <deque>
#include <functional>
#include <glm/vec2.hpp>
#include <map>
#include <optional>

#include "host/core/pane_effects.hpp"
#include "host/desktop/image_pass.hpp"
#include "render/texture.hpp"

namespace tindral::host {

/// What the effects are told about the frame that they run in.
struct EffectFrame {
    int width = 0;
    int height = 0;
    float time = 0;
    glm::vec2 cell_size{8, 16};
};

/// What one frame of an effect cost.
struct FrameCost {
    double at = 0;       ///< the frame's time, in seconds on the host's clock
    double seconds = 0;  ///< what drawing the effect took
};

/// Whether the latest frames of an effect, the oldest first, are more than the host can carry at
/// the time `now`: three of the last ten over a tenth of a second, or such slow frames that add up
/// to half a second within the last ten seconds. The second rule catches an effect that is heavy
/// only now and then.
bool too_slow(const std::deque<FrameCost>& costs, double now);

/// Compiles and runs pane effects, and takes off one that costs too much. Its OpenGL context must
/// be current for as long as it lives.
class GlEffects final : public PaneEffects {
public:
    /// How many of an effect's latest frames count, and for how long a slow one does.
    static constexpr std::size_t kFramesWatched = 10;
    static constexpr double kSecondsWatched = 10;

    std::uint32_t create(Owner owner, const std::string& name,
                         const std::vector<EffectPass>& passes) override;
    bool reload(std::uint32_t effect, int pass, const std::string& source) override;
    void destroy(std::uint32_t effect) override;
    void remove_owned_by(Owner owner) override;
    const char* last_error(std::uint32_t effect) override;
    void attach(std::uint32_t effect, int layer, int order) override;
    void detach(std::uint32_t effect, int layer) override;
    const char* params_json(std::uint32_t effect) override;
    void set_param(std::uint32_t effect, const std::string& name, float value) override;
    std::vector<SwitchedOff> take_switched_off() override;

    bool any_attached() const { return !attachments_.empty(); }
    bool any_attached(int layer) const;

    /// Runs the layer's effects over the texture `image` and returns the texture that holds the
    /// result. It changes the framebuffer binding and the viewport.
    GLuint apply(int layer, GLuint image, const EffectFrame& frame);

private:
    struct Tunable {
        std::string name;
        float initial = 0;
        float value = 0;
    };

    struct Effect {
        Owner owner = nullptr;
        std::string name;
        std::vector<EffectPass> sources;
        std::vector<ImagePass> passes{};
        std::vector<Tunable> tunables{};
        std::string error{};
    };

    struct Timing {
        render::GlQuery query;
        double at = 0;
    };

    struct Attachment {
        std::uint32_t effect = 0;
        int layer = 0;
        int order = 0;
        std::vector<render::RenderTarget> outputs{};  ///< one for each pass
        render::RenderTarget previous_output{};
        bool started = false;
        std::deque<Timing> timings{};   ///< begun and not yet read, the oldest first
        std::deque<FrameCost> costs{};  ///< of the latest frames, and the slow ones of late
    };

    Effect* find(std::uint32_t effect);
    static void read_tunables(Effect& effect);
    GLuint run(Attachment& attachment, GLuint original, const EffectFrame& frame);
    GLuint run_passes(Attachment& attachment, GLuint original, const EffectFrame& frame);
    /// Reads the timings that have come in; false once the effect costs too much.
    bool affordable(Attachment& attachment, double now);
    bool timer_offered();
    void remove_attachments(const std::function<bool(const Attachment&)>& which);

    std::map<std::uint32_t, Effect> effects_;
    std::vector<Attachment> attachments_;  ///< in rising order
    /// Targets of attachments that have ended, for the next ones: making and freeing textures
    /// again and again leaves the process holding memory that it no longer uses.
    std::vector<render::RenderTarget> spare_targets_;
    std::uint32_t last_id_ = 0;
    std::string creation_error_;
    std::string params_json_;
    std::optional<bool> timer_offered_;
    std::vector<render::GlQuery> spare_queries_;
    std::vector<SwitchedOff> switched_off_;
};

}  // namespace tindral::host

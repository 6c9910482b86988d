#pragma once

#include <gmock/gmock.h>

#include "host/desktop/gl_effects.hpp"
#include "support/gl_context.hpp"
#include "support/test_host.hpp"

namespace tindral::test {

/// The plugin in a host that really compiles and runs its effects, with a shader folder of its own.
class Glaze : public testing::Test {
protected:
    static constexpr int kSize = 48;

    bool launch();
    void act(const std::string& action) { EXPECT_TRUE(host.actions.invoke("glaze." + action)); }
    /// Cycles until the effect is the current one.
    void choose(const std::string& name);
    /// The latest notice; empty when there has been none since the last call.
    std::string notice();

    /// Writes a file into the shader folder, each time with a later modification time.
    void save(const std::string& file, const std::string& text);
    /// Lets the plugin look at the folder once, and waits for the checks of what it found.
    void check_folder();
    /// Runs frames that take `dt` each, and then waits for the checks.
    void run_frames(int count, double dt);
    /// A shader that paints its layer in the GLSL expression `color`.
    static std::string painter(const std::string& color, const std::string& declarations = "");

    /// What the effects on the layer make of `input`.
    Image apply(int layer, const Image& input, float time = 0);
    /// The same for a plain black layer.
    Rgba color_of(int layer);
    static Image picture(const std::function<Rgba(int x, int y)>& color_at);

    TempDir folder;
    GlContext context;
    std::shared_ptr<host::GlEffects> effects = std::make_shared<host::GlEffects>();
    TestHost host{{.effects = effects}};
    host::Plugin* plugin = nullptr;

private:
    std::uint64_t notices_read_ = 0;
    int saves_ = 0;
};

}  // namespace tindral::test

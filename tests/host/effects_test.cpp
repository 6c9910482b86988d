/*
 * Runs small shaders as effects through the plugin interface and compares one pixel of the result
 * with a colour worked out by hand. attach() creates an effect and attaches it to the focused
 * pane, and frame() applies whatever is attached to a one-colour layer. Effects may read their
 * previous output, so each call of frame() moves their state on and the number of calls matters.
 * The last test needs no OpenGL: it judges made-up frame timings by the rule for effects that are
 * too slow.
 */
#include <gmock/gmock.h>

#include "host/desktop/gl_effects.hpp"
#include "support/gl_context.hpp"
#include "support/test_host.hpp"

namespace tindral::host {
namespace {

using test::Rgba;

// The colour is a GLSL expression of type vec4 that is pasted into main, so it can use AT and the
// uniforms. Extra declarations land in front of main, at global scope.
std::string shader(const std::string& color, const std::string& declarations = "") {
    return "#version 330 core\nin vec2 v_texcoord;\nout vec4 frag_color;\n"
           "uniform sampler2D u_input, u_original, u_prev_frame;\n"
           "uniform vec2 u_resolution, u_cell_size;\nuniform float u_time;\n"
           "#define AT(sampler) texture(sampler, v_texcoord)\n" +
           declarations + "\nvoid main() { frag_color = " + color + "; }\n";
}

class HostEffects : public testing::Test {
protected:
    std::uint32_t attach(const std::vector<std::string>& passes, const float* scales = nullptr,
                         int order = 0) {
        // These pointers lead into the strings of `passes`, which outlive the call that reads
        // them.
        std::vector<const char*> sources(passes.size());
        std::ranges::transform(passes, sources.begin(), &std::string::c_str);
        const std::uint32_t effect = plugin.fx_create_effect(
            "test", static_cast<int>(sources.size()), sources.data(), scales);
        // This also runs with the 0 of a failed creation, and AFailedCreationSaysWhy relies on
        // nothing being attached then.
        plugin.fx_attach_effect(effect, plugin.pane_get_focused(), TINDRAL_LAYER_CONTENT, order);
        return effect;
    }

    /// One frame over a dark red layer of 40 by 20 pixels.
    Rgba frame() {
        const std::uint8_t dark_red[] = {100, 0, 0, 255};
        // A single texel covers the whole layer, so it makes no difference where a pass samples
        // it.
        const render::GlTexture layer = render::make_rgba_texture(1, 1, dark_red);
        const GLuint result =
            effects->apply(TINDRAL_LAYER_CONTENT, layer.get(), {40, 20, 7, {8, 16}});
        // The result is drawn once more, unchanged, into an image of one pixel that can be read
        // back.
        return test::pixel(
            test::draw_to_image(1, 1,
                                [&] { ImagePass::compile(shader("AT(u_input)"))->draw(result); }),
            0, 0);
    }

    // Members are built from top to bottom and destroyed in reverse, so the context is there
    // before the effects and outlives them.
    test::GlContext context;
    // Shared with the host, so that what the plugin attaches is what frame() applies.
    std::shared_ptr<GlEffects> effects = std::make_shared<GlEffects>();
    test::TestHost host{{.effects = effects}};
    sdk::Host plugin = host.client("test");
};

TEST_F(HostEffects, PassesRunAtTheirScalesAndSeeTheHostsUniforms) {
    // The first pass runs at half size and sees a width of 40 * 0.5 = 20, which becomes green. The
    // second adds the layer's red of 100, the time 7 as blue and the cell height 16 as alpha.
    const float scales[] = {0.5F, 1};
    attach({shader("vec4(0, u_resolution.x, 0, 0) / 255"),
            shader("AT(u_input) + AT(u_original) * vec4(1, 0, 0, 0) + vec4(0, 0, u_time, "
                   "u_cell_size.y) / 255")},
           scales);
    EXPECT_EQ(frame(), (Rgba{100, 20, 7, 16}));
}

TEST_F(HostEffects, AnEffectSeesItsOwnLastOutputAndRunsInItsOrder) {
    // Attached first but with order 1, so it runs after the counter and moves the counter's green
    // into red. In the opposite order the counter, which ignores its input, would leave green in
    // the result.
    attach({shader("AT(u_input).gbra")}, nullptr, 1);
    const std::uint32_t counter = attach({shader("AT(u_prev_frame) + vec4(0, 10, 0, 255) / 255")});
    EXPECT_EQ(frame(), (Rgba{10, 0, 0}));
    EXPECT_EQ(frame(), (Rgba{20, 0, 0}));
    EXPECT_EQ(frame(), (Rgba{30, 0, 0}));

    // With the counter gone, the swizzle works on the layer itself and turns (100, 0, 0) into (0,
    // 0, 100).
    plugin.fx_destroy_effect(counter);
    EXPECT_EQ(frame(), (Rgba{0, 0, 100}));
}

TEST_F(HostEffects, AnEffectAttachedAgainOrAfterAnotherStartsFromNothing) {
    const std::string counting = shader("AT(u_prev_frame) + vec4(0, 0, 10, 255) / 255");
    const std::uint32_t counter = attach({counting});
    frame();
    EXPECT_EQ(frame(), (Rgba{0, 0, 20}));

    const int pane = plugin.pane_get_focused();
    // Detaching drops the previous output. Had it been kept, the next frame would show 30.
    plugin.fx_detach_effect(counter, pane, TINDRAL_LAYER_CONTENT);
    plugin.fx_attach_effect(counter, pane, TINDRAL_LAYER_CONTENT, 0);
    EXPECT_EQ(frame(), (Rgba{0, 0, 10}));

    frame();
    // The count stands at 20 here, and the effect created next must not find that picture as its
    // own previous frame.
    plugin.fx_destroy_effect(counter);
    attach({counting});
    EXPECT_EQ(frame(), (Rgba{0, 0, 10}));
}

TEST_F(HostEffects, TunablesStartAtTheirDefaultsAndSurviveReloads) {
    // The default of 0.25 gives 0.25 * 255 = 63.75, read back as 64. A uniform without an
    // annotation is tunable too and starts at 0.
    const std::string tunables =
        "uniform float u_red; // @param min=0 default=0.25 step=1\nuniform float u_blue;";
    const std::uint32_t effect = attach({shader("vec4(u_red, 0, u_blue, 1)", tunables)});
    EXPECT_STREQ(plugin.fx_get_params_json(effect),
                 R"([{"name":"u_red","type":"float","value":0.25},)"
                 R"({"name":"u_blue","type":"float","value":0.0}])");
    plugin.fx_set_param(effect, "u_blue", 1);
    EXPECT_EQ(frame(), (Rgba{64, 0, 255}));

    // A reload that does not compile leaves the running shader and its values in place, so the
    // next frame looks the same.
    EXPECT_FALSE(plugin.fx_reload_effect(effect, 0, "broken"));
    EXPECT_THAT(plugin.fx_last_error(effect), testing::HasSubstr("error"));
    EXPECT_EQ(frame(), (Rgba{64, 0, 255}));

    // The new shader shows u_blue as green: 255 there proves that the value set before the reload
    // was carried over.
    EXPECT_TRUE(plugin.fx_reload_effect(effect, 0, shader("vec4(u_red, u_blue, 0, 1)", tunables)));
    EXPECT_EQ(plugin.fx_last_error(effect), nullptr);
    EXPECT_EQ(frame(), (Rgba{64, 255, 0}));
}

TEST_F(HostEffects, AFailedCreationSaysWhy) {
    // One pass that does not compile fails the whole effect. There is no handle to ask about then,
    // so the reason is found under 0.
    EXPECT_EQ(attach({shader("vec4(1)"), "broken"}), 0U);
    EXPECT_THAT(plugin.fx_last_error(0), testing::HasSubstr("Failed to compile"));
    EXPECT_EQ(attach({}), 0U);
    EXPECT_FALSE(effects->any_attached());
}

/// Frames 1/60 s apart that cost `seconds` each, the first at `at`.
std::deque<FrameCost> frames(std::initializer_list<double> seconds, double at = 0) {
    std::deque<FrameCost> costs;
    for (const double cost : seconds) {
        // The spacing does not depend on the cost, so a frame may cost far more than the 1/60 s to
        // the next one.
        costs.push_back({at, cost});
        at += 1.0 / 60;
    }
    return costs;
}

/// A frame of `heavy` seconds every `period` seconds of a minute at 60 frames a second, cheap
/// frames in between.
std::deque<FrameCost> now_and_then(double heavy, int period) {
    std::deque<FrameCost> costs;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        // With a period of 2, frames 0, 120, 240 and so on are heavy, which puts them at 0 s, 2 s
        // and 4 s.
        costs.push_back({frame / 60.0, frame % (60 * period) == 0 ? heavy : 0.002});
    }
    return costs;
}

TEST(EffectCost, AnEffectIsTooSlowAfterThreeSlowFramesOrHalfASecondOfThemWithinTenSeconds) {
    // Frames of 0.09 s do not count as slow, however many there are, but three of 0.15 s are
    // enough. Two frames must add up to half a second: 0.3 + 0.25 does, 0.3 + 0.15 does not. With
    // 0.2 s every 5 s the third slow frame comes exactly ten seconds after the first, which no
    // longer counts by then.
    const struct {
        std::deque<FrameCost> costs;
        bool too_slow;
    } cases[] = {
        {std::deque<FrameCost>(GlEffects::kFramesWatched, {0, 0.09}), false},
        {frames({0.2, 0.01, 0.2}), false},
        {frames({0.15, 0.01, 0.15, 0.15}), true},
        {frames({0.5}), true},
        {frames({0.3, 0.01, 0.25}), true},
        {frames({0.3, 0.15}), false},
        // Heavy now and then: 0.4 s every 2 s is a fifth of the time.
        {now_and_then(0.4, 2), true},
        {now_and_then(0.4, 11), false},
        {now_and_then(0.2, 5), false},
        {now_and_then(0.2, 3), true},
    };
    for (const auto& [costs, expected] : cases) {
        std::deque<FrameCost> seen;
        bool slow = false;
        // Each frame is judged at its own time, with only the frames up to it known. One bad
        // verdict settles the case, even if later frames would pass.
        for (const FrameCost& cost : costs) {
            seen.push_back(cost);
            slow = slow || too_slow(seen, cost.at);
        }
        EXPECT_EQ(slow, expected) << costs.size() << " frames, the slowest "
                                  << std::ranges::max(costs, {}, &FrameCost::seconds).seconds;
    }
}

}  // namespace
}  // namespace tindral::host

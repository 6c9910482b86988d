// What each of the five libraries owes to any host.
#include <gmock/gmock.h>

#include "base/child_process.hpp"
#include "base/files.hpp"
#include "base/json.hpp"
#include "host/desktop/gl_effects.hpp"
#include "support/gl_context.hpp"
#include "support/streaming_site.hpp"
#include "support/test_host.hpp"

namespace tindral::test {
namespace {

struct Operation {
    const char* name;
    void (*remove_from)(TindralHostApi& api);
};

constexpr Operation kOperations[] = {
#define TINDRAL_HOST_OPERATION(name, result) \
    {#name, [](TindralHostApi& api) { api.name = nullptr; }},
#include "sdk/host_operations.def"
};

class EveryPlugin : public testing::TestWithParam<std::string> {
protected:
    static constexpr int kRounds = 3;

    static std::filesystem::path library() {
        return build_dir() / "lib" / ("lib" + GetParam() + ".so");
    }

    /// Runs every action and works every widget that is shown, round after round with frames in
    /// between, so that what a round opens or leaves behind (a dialog, the rows of a selection) is
    /// worked as well, after the plugin has had its frames to forget it.
    void use(host::Plugin& plugin) {
        host.create_pane(plugin);
        host.run_frames(2);
        for (const host::Action& action : std::vector(host.actions.all())) {
            host.actions.invoke(action.id);
            host.run_frames();
        }
        host.create_pane(plugin);
        host.run_frames();
        for (int round = 0; round < kRounds; ++round) {
            std::vector<TindralNode> nodes;
            std::ranges::transform(host.user.shown(), std::back_inserter(nodes), &host::Node::id);
            for (const TindralNode node : nodes) {
                work(node);
            }
            host.run_frames(2);
        }
    }

    void work(TindralNode id) {
        if (const host::Node* node = host.widgets.find(id); node != nullptr && node->on_render) {
            const TindralUiRenderContext size{id, 16, 16};
            draw_to_image(size.surface_width, size.surface_height, [&] { node->on_render(&size); });
        }
        host.input.edit(id, "text");
        host.input.select(id, 1);
        host.input.slide(id, 0.5F);
        host.input.click(id);
    }

    /// The host keeps the chain that a start has built, and each start adds to it, so that the
    /// chain would grow with every operation and each frame would cost more than the last.
    void empty_sound_chain() {
        const Json chain = parse_json(host.mixer.dsp().chain_json()).value_or(Json::object());
        for (const auto& bus : chain.value("buses", Json::array())) {
            for (const auto& effect : bus.value("effects", Json::array())) {
                host.mixer.dsp().remove(effect.value("effect_id", 0U));
            }
        }
    }

    /// So that the next start begins with none.
    void close_windows() {
        while (!host.widgets.windows().empty()) {
            host.input.close(host.widgets.windows().begin()->first);
        }
        host.run_frames();
    }

    StreamingSite stand_ins_for_programs;
    GlContext context;
    TestHost host{{.effects = std::make_shared<host::GlEffects>()}};
};

TEST_P(EveryPlugin, ExportsItsEntryFunctionAlone) {
    auto symbols = ChildProcess::start(
        {.argv = {"nm", "--dynamic", "--defined-only", "--just-symbols", library()},
         .output = ChildProcess::Stream::Pipe});
    EXPECT_EQ(read_all(symbols->output()), "tindral_plugin_init\n");
}

TEST_P(EveryPlugin, WorksAgainAfterAShutDown) {
    host::Plugin* plugin = host.launch(GetParam());
    ASSERT_TRUE(plugin);
    const std::size_t actions = host.actions.all().size();
    EXPECT_GT(actions, 0U);
    use(*plugin);
    host.stop(*plugin);

    ASSERT_TRUE(host.start(*plugin));
    EXPECT_EQ(host.actions.all().size(), actions);
    use(*plugin);
    host.stop(*plugin);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_P(EveryPlugin, SurvivesAHostThatLacksAnyOneOperation) {
    host::Plugin* plugin = host.load(library());
    ASSERT_TRUE(plugin);
    const TindralHostApi whole = host.api;
    std::vector<std::string> indispensable;
    for (const Operation& operation : kOperations) {
        host.api = whole;
        operation.remove_from(host.api);
        empty_sound_chain();
        if (host.start(*plugin)) {
            use(*plugin);
            close_windows();
            host.stop(*plugin);
        } else {
            indispensable.emplace_back(operation.name);
        }
    }
    const std::map<std::string, std::vector<std::string>> expected{
        {"aurora", {"ui_create_panel", "audio_capture_open"}}, {"glaze", {"fx_create_effect"}}};
    EXPECT_EQ(indispensable,
              expected.contains(GetParam()) ? expected.at(GetParam()) : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(, EveryPlugin,
                         testing::Values("aurora", "castway", "glaze", "parley", "timbre"),
                         [](const auto& instance) { return instance.param; });

}  // namespace
}  // namespace tindral::test

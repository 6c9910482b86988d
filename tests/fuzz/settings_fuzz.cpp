// One text as every plugin's configuration, pane state, shader file and host document.
#include <algorithm>

#include "aurora/pane_state.hpp"
#include "aurora/spectrum_geometry.hpp"
#include "castway/config/config_store.hpp"
#include "castway/pane_state.hpp"
#include "fuzz/fuzz.hpp"
#include "glaze/annotations.hpp"
#include "glaze/shader_folder.hpp"
#include "glaze/shader_params.hpp"
#include "parley/chat_config.hpp"
#include "parley/pane_state.hpp"
#include "support/test_host.hpp"
#include "timbre/dsp_models.hpp"

namespace tindral::test {
namespace {

void read_as_aurora(const std::string& text) {
    static const std::vector<float> sound = tone(440, 0.1);
    plugin::SpectrumModel model{.config = plugin::parse_spectrum_config(text)};
    // `c_str()` makes the reader stop at the first zero byte, while the configuration above is
    // parsed from the whole string.
    plugin::apply_pane_state(text.c_str(), model);
    // Sound first and silence after it, so that the levels are worked out both with and without
    // input.
    model.processor.process(sound, TestHost::kFrameTime);
    model.processor.process({}, TestHost::kFrameTime);
    const std::span<const float> levels = model.processor.smoothed();
    // A NaN fails both comparisons, so it is caught here as well as a level out of range.
    require(std::ranges::all_of(levels, [](float level) { return level >= 0 && level <= 1; }),
            "the levels stay between 0 and 1");
    plugin::SpectrumGeometry().build(levels, model.processor.peaks(), {0, 0, 200, 50},
                                     model.config);
}

void read_as_castway(const std::string& text) {
    using namespace plugin::castway;
    // Without a folder, so that nothing is written.
    static const ScopedEnv no_home("HOME", std::nullopt);
    // Built after `no_home`, so the host never sees a HOME. Both are static: HOME stays unset for
    // the later readers too, and this one host serves every input.
    static TestHost host;
    static const sdk::Host client = host.client(kPluginId);

    // The text has to be set before the store is built on this client, since each input reuses the
    // host and its earlier configuration.
    client.config_set(text, TINDRAL_CONFIG_WRITE_SOON);
    ConfigStore config(client);
    config.migrate_legacy_credentials();
    config.persist_master_volume(0.5F);

    SearchManager manager({});
    StreamSession session(client, nullptr, 1);
    SearchSession search(manager, 1);
    MediaQueue queue;
    restore_pane_state(text.c_str(), session, search, queue);
    require(session.volume() >= 0 && session.volume() <= 1, "the volume stays between 0 and 1");
    // Saving follows restoring, so whatever state the text led to must also be fit to be written.
    save_pane_state(session, session.volume(), search, queue);
}

void read_as_parley(const std::string& text) {
    using namespace plugin::parley;
    const ChatRuntimeConfig config = load_runtime_config_from_json(text);
    // The old text goes into the rewrite along with the parsed configuration, so a malformed
    // document is tried as the base of a new one as well. Only the room is compared.
    require(load_runtime_config_from_json(build_persist_json(config, text)).room == config.room,
            "the room survives a rewrite");
    decode_pane_state(text.c_str());
}

}  // namespace

// All readers get the same text, and none depends on another accepting it. Where a result is
// dropped, only a crash or sanitizer report can be a finding.
void fuzz_one(const std::string& input) {
    read_as_aurora(input);
    read_as_castway(input);
    read_as_parley(input);
    glaze::choose_shader_dir(input.c_str());
    glaze::parse_layer_annotation(input);
    glaze::parse_user_hints(input);
    glaze::parse_params_json(input);
    plugin::timbre::parse_catalog(input.c_str());
    plugin::timbre::parse_chain(input.c_str());
}

}  // namespace tindral::test

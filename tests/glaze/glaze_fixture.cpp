/*
 * Gives the tests their common steps: saving shaders, launching the plugin on their folder,
 * running frames until its checks are done, and reading back notices and pixels. launch() must
 * come before any action or frame, as the plugin does not exist until then.
 */
#include "glaze_fixture.hpp"

#include <thread>

#include "glaze/entry_points.hpp"

namespace tindral::test {

bool Glaze::launch() {
    // Set before the launch, so that the plugin already finds the test's folder at its start.
    host.settings.set_config("glaze", R"({"shader_dir":")" + folder.path().string() + "\"}");
    plugin = host.launch(glaze::plugin_exports());
    return plugin != nullptr;
}

void Glaze::check_folder() {
    run_frames(1, 0.5);
}

void Glaze::run_frames(int count, double dt) {
    host.run_frames(count, dt);
    // Real time bounds the wait, so a check that never ends fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (glaze::busy() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // A frame of no length lets the plugin take in verdicts without bringing its next look at
        // the folder closer.
        host.run_frames(1, 0);
    }
    ASSERT_FALSE(glaze::busy());
}

void Glaze::choose(const std::string& name) {
    for (int tries = 0; tries < 32; ++tries) {
        act("next");
        // The "] " makes the whole name count: "Trail" does not match "[9/17] Cursor Trail".
        if (notice().ends_with("] " + name)) {
            return;
        }
    }
    FAIL() << "there is no effect " << name;
}

std::string Glaze::notice() {
    // Reading moves notices_read_ on, so earlier ones among several new notices are dropped.
    const std::vector<host::Entry> news = host.notices.read_from(notices_read_);
    return news.empty() ? "" : news.back().text();
}

void Glaze::save(const std::string& file, const std::string& text) {
    // Counted seconds, not the clock, keep two quick saves from sharing a time.
    last_write_time(write_file(folder / file, text),
                    std::filesystem::file_time_type(std::chrono::seconds(++saves_)));
}

std::string Glaze::painter(const std::string& color, const std::string& declarations) {
    return "#version 330 core\nin vec2 v_texcoord;\nout vec4 frag_color;\n" + declarations +
           "\nvoid main() { frag_color = " + color + "; }\n";
}

Image Glaze::apply(int layer, const Image& input, float time) {
    const render::GlTexture texture = render::make_rgba_texture(kSize, kSize, input.pixels.data());
    glBindTexture(GL_TEXTURE_2D, effects->apply(layer, texture.get(), {kSize, kSize, time}));
    // The copy provides the size and storage that glGetTexImage fills, 48 * 48 * 4 = 9,216 bytes.
    Image output = input;
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, output.pixels.data());
    return output;
}

Rgba Glaze::color_of(int layer) {
    return pixel(apply(layer, picture([](int, int) { return Rgba{}; })), 0, 0);
}

Image Glaze::picture(const std::function<Rgba(int x, int y)>& color_at) {
    Image image{kSize, kSize};
    for (int i = 0; i < kSize * kSize; ++i) {
        // Row by row: with kSize 48, i = 50 is x = 2, y = 1.
        const Rgba color = color_at(i % kSize, i / kSize);
        image.pixels.insert(image.pixels.end(), {color.r, color.g, color.b, color.a});
    }
    return image;
}

}  // namespace tindral::test

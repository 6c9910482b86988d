// A plugin that shows every kind of widget and logs all that happens to it.
#include <glad/gl.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <thread>

#include "sdk/callback.hpp"
#include "sdk/gl_loader.hpp"
#include "sdk/host.hpp"
#include "sdk/json.hpp"
#include "sdk/text.hpp"

namespace {

using namespace tindral;

// The object hands its own address to the host with each callback, so it must stay in one place
// for as long as the plugin runs. Most handlers do no more than log their arguments, which makes
// the log a record of what the host delivered.
class Sampler {
public:
    explicit Sampler(TindralHost* host) : host_(host, "sampler") {
        // The count is read once, at the start, and missing or unreadable configuration gives 0.
        // From then on clicks_ leads and on_count() writes it back.
        clicks_ = static_cast<int>(
            sdk::json::get_number(host_.config_get("sampler"), "clicks").value_or(0));
        // Each action names a member function and passes `this` beside it, which is how the call
        // finds its way back to this object.
        host_.register_action("sampler.open", "Open the sampler", sdk::method<&Sampler::open>,
                              this);
        host_.register_action("sampler.tune", "Tune", sdk::method<&Sampler::tune>, this);
        // The panel swallows X with any modifiers, so this proves that bound actions come first.
        host_.bind_action_shortcut("Ctrl+Shift+X", "sampler.tune");
        host_.register_action("sampler.tint", "Tint the next layer", sdk::method<&Sampler::tint>,
                              this);
        host_.register_action("sampler.keep", "Keep a secret", sdk::method<&Sampler::keep>, this);
        host_.register_action("sampler.stall", "Hold the frames after the next for a minute",
                              sdk::method<&Sampler::stall>, this);
        host_.register_action("sampler.alarm", "Raise an alarm", sdk::method<&Sampler::alarm>,
                              this);
        host_.register_action("sampler.shout", "Raise an alarm of 10 MB",
                              sdk::method<&Sampler::shout>, this);
        host_.register_action("sampler.redraw", "Draw the surface again",
                              sdk::method<&Sampler::redraw>, this);
        host_.register_action("sampler.drawings", "Count the surface's drawings",
                              sdk::method<&Sampler::count_drawings>, this);
    }

    // Builds the whole panel anew and stores the handles that the rest needs: header() sets name_,
    // footer() sets counter_. Opening again replaces them, so save(), restore() and on_count()
    // refer to the panel opened last.
    void open() {
        panel_ = host_.ui_create_panel("right", "Sampler", 0.5F);
        const TindralNode split = host_.ui_create_split(sidebar(), gallery(), 120, 220, 320);
        host_.ui_set_panel_root(panel_,
                                host_.ui_create_dock_layout(header(), split, footer(), 40, 28));
        host_.ui_set_panel_key_handler(panel_, sdk::method<&Sampler::on_key>, this);
        host_.ui_set_panel_drop_handler(panel_, sdk::method<&Sampler::on_drop>, this);
    }

    // Returns the name field's text as the state of the pane. The pointer leads into state_, so it
    // stays valid after the return but only until the next call.
    const char* save() {
        // The zeros end the string wherever the host stops writing, and the string's own
        // terminator closes it even when all 256 bytes are used.
        state_.assign(256, '\0');
        host_.ui_get_text(name_, state_.data(), static_cast<int>(state_.size()));
        return state_.c_str();
    }

    // Needs the field that open() creates, so the panel has to exist before its state is restored.
    void restore(const char* state) const { host_.ui_set_text(name_, state); }

    void say(const std::string& text) const { host_.log_info(text); }

    void on_frame() {
        // Counts down once a frame and rests at 0. From 3, the first two frames pass and the third
        // sleeps for a minute, which holds up the host's thread as well.
        if (stall_in_frames_ > 0 && --stall_in_frames_ == 0) {
            std::this_thread::sleep_for(std::chrono::minutes(1));
        }
    }

private:
    // Appends in the order given and returns the parent, so that a subtree can be written as one
    // expression.
    TindralNode fill(TindralNode parent, std::initializer_list<TindralNode> children) const {
        for (const TindralNode child : children) {
            host_.ui_append_child(parent, child);
        }
        return parent;
    }

    TindralNode header() {
        name_ = host_.ui_create_text_input("Name");
        host_.ui_on_text_change(name_, sdk::method<&Sampler::on_text>, this);
        const TindralNode dropdown = host_.ui_create_dropdown();
        const char* const options[] = {"Red", "Green"};
        host_.ui_set_options(dropdown, options, 2);
        // Chosen before the handler is registered, so this first choice is not logged as if the
        // user had made it.
        host_.ui_set_selected(dropdown, 0);
        host_.ui_on_select(dropdown, sdk::method<&Sampler::on_select>, this);
        const TindralNode toggle = host_.ui_create_toggle("Loud", 0);
        host_.ui_on_toggle(toggle, sdk::method<&Sampler::on_toggle>, this);
        const TindralNode button = host_.ui_create_button("Count", TINDRAL_BUTTON_PRIMARY);
        host_.ui_on_click(button, sdk::method<&Sampler::on_count>, this);
        return fill(host_.ui_create_row(8), {button, name_, dropdown, toggle});
    }

    TindralNode sidebar() {
        // One opaque pixel is enough to give the first row a picture. The other rows pass 0 for
        // none.
        const std::uint8_t orange[] = {255, 128, 0, 255};
        // The rows cover the edge cases of a list: accented letters, a title that has to be cut,
        // absent texts as null, and a last row whose final 0 makes it disabled.
        const TindralListItem rows[] = {
            {"1", "Crème brûlée", "With a picture", "3", host_.ui_upload_image_rgba(orange, 1, 1),
             1},
            {"2", "A title that is far too long for its row", "Cut with an ellipsis", "LIVE", 0, 1},
            {"3", "Disabled", nullptr, nullptr, 0, 0},
        };
        const TindralNode list = host_.ui_create_list();
        host_.ui_set_list_mode(list, TINDRAL_LIST_DETAILED);
        host_.ui_set_list_items(list, rows, 3);
        host_.ui_on_select(list, sdk::method<&Sampler::on_select>, this);
        host_.ui_on_activate(list, sdk::method<&Sampler::on_activate>, this);
        // The arrow buttons have no click handler, so pressing them leaves no trace in the log.
        return fill(
            host_.ui_create_column(8),
            {host_.ui_create_label("Rows", TINDRAL_TEXT_TITLE), list, host_.ui_create_spacer(0),
             fill(host_.ui_create_row(4), {host_.ui_create_button("↑", TINDRAL_BUTTON_SECONDARY),
                                           host_.ui_create_button("↓", TINDRAL_BUTTON_QUIET)})});
    }

    TindralNode gallery() {
        const TindralNode surface = host_.ui_create_render_surface(160, 90);
        host_.ui_on_render(surface, sdk::method<&Sampler::on_render>, this);
        // The nesting goes from the inside out: the surface lies in the card, the card in the
        // clickable, and that in the inset box further down. The clickable wraps the whole card,
        // so a click on the picture or the caption logs "activated".
        const TindralNode card =
            fill(host_.ui_create_card(10, 8, 1),
                 {surface,
                  host_.ui_create_text_block("Caption", TINDRAL_TEXT_MUTED, TINDRAL_ALIGN_CENTER)});
        const TindralNode clickable = fill(host_.ui_create_clickable(), {card});
        host_.ui_on_click(clickable, sdk::method<&Sampler::on_activate>, this);
        const TindralNode prose = host_.ui_create_text_block(
            "Running text • wraps — at the edge of its column… and goes on for long enough to "
            "need a second line.\nIt keeps its own line breaks.",
            TINDRAL_TEXT_BODY, TINDRAL_ALIGN_LEFT);
        const TindralNode notes = host_.ui_create_text_area("Notes", 3);
        host_.ui_on_text_change(notes, sdk::method<&Sampler::on_text>, this);
        const TindralNode page =
            fill(host_.ui_create_column(10),
                 {fill(host_.ui_create_group(), {prose}), host_.ui_create_separator(),
                  fill(host_.ui_create_inset_box(0, 8, 0, 120), {clickable}), notes});
        // Both children share one area: the scrolling page and a label that lies in the same
        // stack.
        return fill(host_.ui_create_stack(),
                    {fill(host_.ui_create_scroll(), {page}), host_.ui_create_label("Behind", 0)});
    }

    TindralNode footer() {
        // The text already includes the count from the configuration, so a restart shows "Clicks:
        // 1" before anything is clicked.
        counter_ = host_.ui_create_label(count_text(), TINDRAL_TEXT_MUTED);
        const TindralNode slider = host_.ui_create_slider(0, 10, 5, 0.5F);
        host_.ui_on_value_change(slider, sdk::method<&Sampler::on_slide>, this);
        return fill(host_.ui_create_row(8),
                    {counter_, host_.ui_create_separator(),
                     fill(host_.ui_create_sized_box(140, TINDRAL_SIZE_AUTO), {slider})});
    }

    std::string count_text() const { return sdk::format("Clicks: %d", clicks_); }

    // The count goes up first, because the label and the saved configuration are both made from
    // it.
    void on_count() {
        ++clicks_;
        host_.ui_set_text(counter_, count_text());
        // Replaces the whole configuration, which holds nothing but this count.
        host_.config_set(sdk::format(R"({"clicks":%d})", clicks_), TINDRAL_CONFIG_WRITE_SOON);
        host_.notify("Sampler", "Counted", "info", 2, 0);
    }

    void tune() {
        const int window = host_.propwin_create("Tuning", 300, 120, TINDRAL_WINDOW_RESIZABLE);
        host_.propwin_set_subtitle(window, "Two knobs");
        // The sliders are added between begin and end. The names "u_first" and "u_second" are what
        // on_property() gets back when one is moved.
        host_.propwin_begin(window);
        host_.propwin_add_slider(window, "u_first", "first", 0.5F, 0, 1, 0.01F);
        host_.propwin_add_slider(window, "u_second", "second", 4, 1, 20, 1);
        host_.propwin_on_change(window, sdk::method<&Sampler::on_property>, this);
        host_.propwin_end(window);
    }

    /// Paints one layer of the content pane magenta: the composite first, then each from the back.
    void tint() {
        // step() gives 1 from an alpha of 0.1 upwards and 0 below. The layer's visible parts turn
        // magenta and the rest stays fully transparent, so the layers beneath remain in view.
        const char* source = R"(#version 330 core
            in vec2 v_texcoord; uniform sampler2D u_input; out vec4 color;
            void main() { color = vec4(1, 0, 1, 1) * step(0.1, texture(u_input, v_texcoord).a); })";
        // Removes the tint of the call before, so that one layer is coloured at a time. On the
        // first call the handle is still 0.
        host_.fx_destroy_effect(effect_);
        effect_ = host_.fx_create_effect("Tint", 1, &source, nullptr);
        // The layer is used first and advanced afterwards, so each call colours the one after the
        // last.
        host_.fx_attach_effect(effect_, host_.pane_get_focused(), next_layer_++, 0);
    }

    /// A notice of a second, in the colour of errors.
    void alarm() const { host_.notify("Alarm", "Something is wrong", "error", 1, 0); }
    void shout() const {
        std::string words;
        // The phrase has 19 characters, so the text ends at most 18 bytes above ten million.
        while (words.size() < 10'000'000) {
            words += "something is wrong ";
        }
        host_.notify("Shout", words, "error", 60, 0);
    }

    /// Says what the vault holds (no real plugin would), then puts the clipboard's text there or,
    /// without one, nothing.
    void keep() const {
        char* value = nullptr;
        // The status is logged together with the value and the last error. Either text may be
        // absent, which or_empty() turns into an empty one.
        const int status = host_.vault_load("sampler", "secret", &value);
        say(sdk::format("vault: %d <%s%s>", status, sdk::or_empty(value),
                        sdk::or_empty(host_.vault_last_error())));
        // Freed only now, because the message above still had to read it.
        host_.vault_free(value);
        // An empty clipboard is treated like a missing one: the secret is deleted instead of being
        // stored as an empty text.
        if (const std::string text = sdk::or_empty(host_.clipboard_get_text()); !text.empty()) {
            host_.vault_store("sampler", "secret", text);
        } else {
            host_.vault_delete("sampler", "secret");
        }
    }

    /// Late enough for the action's reply to go out first.
    void stall() { stall_in_frames_ = 3; }

    // Asks for the whole panel, as the handle of the surface is not kept.
    void redraw() const { host_.ui_request_redraw(panel_); }
    // Reports the number of calls to on_render() since the plugin started, including those that
    // returned early without OpenGL.
    void count_drawings() const { say(sdk::format("drawn %d times", drawings_)); }

    /// Green above blue, and then as much mischief as OpenGL state allows.
    void on_render(const TindralUiRenderContext* context) {
        ++drawings_;
        // Loaded at the first drawing, when the host has a context current. The result is kept for
        // good, so a failure is not tried again.
        static const bool loaded = sdk::load_gl();
        if (!loaded) {
            return;
        }
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // OpenGL counts rows from the bottom, so the scissor keeps the blue clear to the lower
        // half. In a surface 90 high, rows 0 to 44 turn blue and the upper 45 stay green.
        glScissor(0, 0, context->surface_width, context->surface_height / 2);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);

        // None of this is undone, nor is the scissor. If the host did not set its own state again,
        // its next drawing would shrink to one pixel or write no colour at all, and its next
        // texture upload would read rows of the wrong length.
        glViewport(0, 0, 1, 1);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glActiveTexture(GL_TEXTURE3);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    }

    // X is claimed on press, repeat and release alike, but only the press is logged. Every other
    // key is left to the host.
    bool on_key(int /*panel*/, int key, int /*scancode*/, int action) const {
        if (key == 'X' && action == TINDRAL_KEY_PRESS) {
            say("swallowed X");
        }
        return key == 'X';
    }

    // Logs the first path only and expects the event to carry at least one.
    void on_drop(int /*panel*/, const TindralPanelDropEvent* event) const {
        say(sdk::format("dropped %s", event->paths[0]));
    }
    void on_property(int /*window*/, const char* name, const char* value) const {
        // The semicolon marks where the value ends, so a search for "u_second = 1;" does not also
        // match "u_second = 10;".
        say(sdk::format("%s = %s;", name, value));
    }
    void on_select(int index, const char* text) const {
        say(sdk::format("selected %d %s", index, text));
    }
    // The brackets make an empty text and blanks at either end visible in the log.
    void on_text(const char* text) const { say(sdk::format("text <%s>", text)); }
    void on_toggle(int checked) const { say(sdk::format("toggled %d", checked)); }
    void on_slide(float value) const { say(sdk::format("slid to %g;", value)); }
    void on_activate() const { say("activated"); }

    sdk::Host host_;
    int clicks_ = 0;
    int panel_ = 0;
    int drawings_ = 0;
    // Frames left until the long sleep, with 0 for none planned.
    int stall_in_frames_ = 0;
    std::uint32_t effect_ = 0;
    int next_layer_ = TINDRAL_LAYER_COMPOSITE;
    TindralNode name_ = 0;
    TindralNode counter_ = 0;
    // Backs the pointer that save() returns, which a local string could not do.
    std::string state_;
};

// Empty outside the time between start and shutdown. The object is built in place and never moved,
// so the address given to the host stays right, and a later start gets a new object with fresh
// handles.
std::optional<Sampler> g_sampler;

}  // namespace

// The host's way in. The table is static, so the pointer stays valid after the return, and the
// lambdas capture nothing, so each can serve as a plain function pointer. They reach the plugin
// through g_sampler and may run only between a successful start and the shutdown.
const TindralPluginExports* tindral_plugin_init() {
    static const TindralPluginExports exports{
        .plugin_init = [](TindralHost* host) -> int {
            g_sampler.emplace(host);
            return TINDRAL_PLUGIN_OK;
        },
        .plugin_shutdown =
            [](TindralHost*) {
                // Logged before the reset, because say() uses the host object that the reset
                // destroys.
                g_sampler->say("shut down");
                g_sampler.reset();
            },
        .plugin_on_frame = [](TindralHost*, double) { g_sampler->on_frame(); },
        .plugin_get_info =
            [] {
                return TindralPluginInfo{TINDRAL_API_VERSION, "sampler", "1", "Every widget",
                                         TINDRAL_PLUGIN_AUTHOR};
            },
        .plugin_save_pane_state = [](TindralHost*, int) { return g_sampler->save(); },
        .plugin_restore_pane_state = [](TindralHost*, int,
                                        const char* state) { g_sampler->restore(state); },
        .plugin_on_create_pane = [](TindralHost*) -> int {
            // Creating a pane and invoking "sampler.open" take the same path, so both lead to the
            // same panel.
            g_sampler->open();
            return TINDRAL_PLUGIN_OK;
        },
    };
    return &exports;
}

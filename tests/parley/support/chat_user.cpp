/*
 * Lets a test use the chat plugin as a person would, through the widgets that are on screen. Each
 * ChatUser has its own home folder, host and app, and puts that folder into HOME whenever the app
 * starts or draws a frame, since the environment belongs to the whole process. Actions look up a
 * widget by its text, fail with an exception if it is not there, and then run a frame so that the
 * app reacts before the next step. A restart replaces the app but keeps the host and the home
 * folder.
 */
#include "parley/support/chat_user.hpp"

#include <algorithm>
#include <stdexcept>

namespace tindral::plugin::parley {
namespace {

constexpr const char* kComposerPlaceholder = "Type a message";

// Global because the counting wrappers are plain function pointers and cannot carry a counter of
// their own. All users add to the same number.
int g_widget_writes = 0;

// Operation is not used in the body, but it gives each host function its own instance. Without it,
// two functions with the same signature would share one stored original.
template <auto Operation, class Result, class... Argument>
void count_calls(Result (*&entry)(Argument...)) {
    // Set only on the first call. If the entry is wrapped again, this still holds the real
    // function and not the wrapper, which would otherwise call itself without end.
    static auto* const original = entry;
    entry = [](Argument... arguments) {
        ++g_widget_writes;
        return original(arguments...);
    };
}

}  // namespace

ChatUser::ChatUser(std::string username, TransportFactory factory)
    : name(std::move(username)), factory_(factory) {
    const test::ScopedEnv own_home("HOME", home.path());
    client_ = host.emplace().client(kPluginId);
    start();
}

void ChatUser::start() {
    const test::ScopedEnv own_home("HOME", home.path());
    // Without a stored username the app falls back to HOSTNAME, so this is how the user gets their
    // name.
    const test::ScopedEnv own_name("HOSTNAME", name);
    app.emplace(client_.get(), factory_()).init();
    app->open_panel();
}

void ChatUser::restart(const std::function<void()>& meanwhile) {
    // The order matters: the state has to be taken while the app is running, and meanwhile runs
    // after the shutdown, when changes to the files or to other users happen behind the app's
    // back. The last frame shows the restored state.
    const std::string pane_state = app->save_pane_state(1);
    app->shutdown();
    emit(meanwhile);
    start();
    app->restore_pane_state(pane_state.c_str());
    frame();
}

void ChatUser::frame(Seconds dt) {
    const test::ScopedEnv own_home("HOME", home.path());
    app->on_frame(dt);
}

bool ChatUser::shows(std::string_view text) const {
    return std::ranges::count(host->user.shown(), text, &host::Node::text) > 0;
}

const host::Node& ChatUser::composer() const {
    const std::vector<const host::Node*> nodes = host->user.shown();
    return **std::ranges::find(nodes, kComposerPlaceholder, &host::Node::placeholder);
}

host::ListRow ChatUser::row(std::string_view title) const {
    for (const host::Node* node : host->user.shown()) {
        if (const auto found = std::ranges::find(node->rows, title, &host::ListRow::label);
            found != node->rows.end()) {
            return *found;
        }
    }
    throw std::runtime_error("no such conversation");
}

// Shared end of the actions: a widget that was not found stops the test at the step that needed
// it.
void ChatUser::done(bool found) {
    if (!found) {
        throw std::runtime_error(name + " finds no such widget");
    }
    frame();
}

void ChatUser::click(std::string_view text) {
    done(host->user.click(text));
}

void ChatUser::select(std::string_view title) {
    done(host->user.select(title));
}

void ChatUser::type(const std::string& text) {
    done(host->user.type(kComposerPlaceholder, text));
}

// type() has already run a frame, so the app knows the text when Send is clicked.
void ChatUser::say(const std::string& text) {
    type(text);
    click("Send");
}

void ChatUser::drop(const std::string& filename, const std::string& content) {
    done(host->user.drop("Parley", test::write_file(home / filename, content)));
}

void ChatUser::decide(std::string_view peer, std::string_view button) {
    select(peer);
    click("Peer");
    click(button);
    host->user.close("Peer");
}

// Returns a reference to the live counter, so the caller sees later writes without asking again.
const int& ChatUser::count_widget_writes() {
// The included list expands this once for each host operation. Names are tested when it runs: only
// those that start with ui_ are wrapped, and those ending in _is_open are left out because they
// ask and do not write.
#define TINDRAL_HOST_OPERATION(operation, result)                     \
    if (const std::string_view called = #operation;                   \
        called.starts_with("ui_") && !called.ends_with("_is_open")) { \
        count_calls<&TindralHostApi::operation>(host->api.operation); \
    }
#include "sdk/host_operations.def"
    // Starts from zero, so writes counted for an earlier caller do not show in this one's number.
    g_widget_writes = 0;
    return g_widget_writes;
}

}  // namespace tindral::plugin::parley

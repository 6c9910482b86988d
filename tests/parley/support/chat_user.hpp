#pragma once

#include <memory>
#include <optional>
#include <string>

#include "parley/chat_app.hpp"
#include "parley/support/device.hpp"

namespace tindral::plugin::parley {

/// The application with an open panel, in a host and a HOME of its own. Nothing is drawn.
class ChatUser {
public:
    using TransportFactory = std::unique_ptr<IChatTransport> (*)();

    explicit ChatUser(std::string username, TransportFactory factory = make_default_transport);
    ChatUser(const ChatUser&) = delete;
    ChatUser& operator=(const ChatUser&) = delete;
    ~ChatUser() { app->shutdown(); }

    /// Shuts down, lets the test interfere, and starts again with the saved pane state.
    void restart(const std::function<void()>& meanwhile = {});
    void frame(Seconds dt = kFrame);

    bool sees(std::string_view text) const { return host->user.sees(text); }
    /// Whether a widget has exactly this text.
    bool shows(std::string_view text) const;
    const host::Node& composer() const;
    /// The conversation list's row; throws when there is none.
    host::ListRow row(std::string_view title) const;

    // Each runs a frame afterwards, and throws when it finds nothing to act on.
    void click(std::string_view text);
    void select(std::string_view title);
    void type(const std::string& text);
    void say(const std::string& text);
    void drop(const std::string& filename, const std::string& content);
    /// Presses a button of the Peer dialog, and closes that.
    void decide(std::string_view peer, std::string_view button);

    std::filesystem::path data_dir() const { return home / ".config/tindral/plugins/parley"; }
    std::filesystem::path downloads() const { return home / ".config/tindral/downloads"; }
    /// From now on, counts the widget operations that are more than a question.
    const int& count_widget_writes();

    const std::string name;
    test::TempDir home;
    std::optional<test::TestHost> host;
    std::optional<ChatApp> app;

private:
    void start();
    void done(bool found);

    TransportFactory factory_;
    sdk::Host client_;
};

}  // namespace tindral::plugin::parley

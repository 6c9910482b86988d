#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/image.hpp"
#include "host/core/host_core.hpp"
#include "host/script/line_reader.hpp"

namespace tindral::host {

/// What a script needs of the window.
class Screen {
public:
    virtual ~Screen() = default;

    /// Queues a press and release, as if from the keyboard.
    virtual void press(const KeyEvent& key) = 0;
    virtual bool has_queued_input() const = 0;
    /// The last frame.
    virtual Image capture() = 0;
};

/// One line of JSON, and what it says.
struct ScriptReply {
    bool ok = true;
    std::string line;
    bool quit = false;
};

/// Asked after each frame until it has the answer to a command.
using PendingReply = std::function<std::optional<ScriptReply>()>;

/// Carries out the commands of docs/script-mode.md, one at a time, and answers each with a line.
class Script {
public:
    Script(HostCore& core, Screen& screen, UniqueFd commands, UniqueFd replies)
        : core_(core),
          screen_(screen),
          commands_(std::move(commands)),
          replies_(std::move(replies)) {}

    /// Call it after each frame. It never waits.
    void step();

    /// Whether the script has quit or run out.
    bool finished() const { return !pending_ && (quitting_ || commands_.ended()); }
    bool any_failed() const { return any_failed_; }
    /// Why the commands could not be read to their end, or 0.
    int read_error() const { return commands_.error(); }

private:
    HostCore& core_;
    Screen& screen_;
    LineReader commands_;
    UniqueFd replies_;
    PendingReply pending_;
    bool quitting_ = false;
    bool any_failed_ = false;
};

}  // namespace tindral::host

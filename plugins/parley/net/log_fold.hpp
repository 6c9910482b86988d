// What others make us log is bounded: the first line from a source is written, and those that
// follow within a minute are folded into one summary.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parley/protocol/chat_model.hpp"

namespace tindral::plugin::parley {

class LogFold {
public:
    static constexpr Seconds kWindow{60};
    /// Sources beyond these share one entry, so that many addresses cost no more than one.
    static constexpr std::size_t kMaxSources = 32;

    /// The line, when it may be written now; nothing when it is folded.
    std::optional<std::string> pass(std::string_view source, std::string line, Seconds now);
    /// The summaries of the windows that have ended by `now`.
    std::vector<std::string> due(Seconds now);

private:
    struct Source {
        Seconds opened{};
        std::size_t folded = 0;
        std::string first;  ///< the line that opened the window
    };

    std::map<std::string, Source, std::less<>> sources_;
};

}  // namespace tindral::plugin::parley

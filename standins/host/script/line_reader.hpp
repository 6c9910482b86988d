#pragma once

#include <optional>
#include <string>

#include "base/unique_fd.hpp"

namespace tindral::host {

/// Takes lines from a file or pipe without ever waiting for one.
class LineReader {
public:
    explicit LineReader(UniqueFd source) : source_(std::move(source)) {}

    /// The next line without its line break, if it has arrived whole.
    std::optional<std::string> next();

    bool ended() const { return !source_ && pending_.empty(); }

private:
    bool read_more();

    UniqueFd source_;
    std::string pending_;
};

}  // namespace tindral::host

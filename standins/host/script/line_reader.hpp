#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/unique_fd.hpp"

namespace tindral::host {

/// Takes lines from a file or pipe without ever waiting for one, and reads at most so much each
/// call, so that a caller that asks once a frame keeps its pace whatever the source holds.
class LineReader {
public:
    /// What a script's line may hold; longer lines are skipped up to their line break.
    static constexpr std::size_t kLongestLine = std::size_t{1} << 20;

    explicit LineReader(UniqueFd source, std::size_t longest = kLongestLine)
        : source_(std::move(source)), longest_(longest) {}

    /// The next line without its line break, if it has arrived whole. A line that was too long
    /// comes as an empty one for which `overlong` holds.
    std::optional<std::string> next();
    /// Whether the line that `next` gave last was too long to keep.
    bool overlong() const { return overlong_; }

    bool ended() const { return !source_ && pending_.empty(); }
    /// Why reading failed, or 0 when the source simply ended or has not.
    int error() const { return error_; }

private:
    bool read_more();
    std::optional<std::string> take(std::size_t end);

    UniqueFd source_;
    const std::size_t longest_;
    std::string pending_;
    /// How much of `pending_` holds no line break.
    std::size_t scanned_ = 0;
    /// Whether the line that is arriving has already passed the longest.
    bool skipping_ = false;
    bool overlong_ = false;
    int error_ = 0;
};

}  // namespace tindral::host

/*
 * Cuts the bytes of a descriptor into lines, polling with no timeout so that a quiet source ends
 * the call. While pending_ holds no line break, next calls read_more; once it does, take removes
 * the line. Bytes of a line past the limit are dropped, and skipping_ remembers that until its end
 * arrives.
 */
#include "host/script/line_reader.hpp"

#include <poll.h>

#include <array>
#include <cerrno>

namespace tindral::host {
namespace {

/// What one call reads at most.
constexpr int kBlocksPerCall = 64;

}  // namespace

std::optional<std::string> LineReader::next() {
    // Makes one pass more than it reads: the last only searches what the 64th read brought, so a
    // call takes in at most 64 * 16384 bytes, or 1 MiB.
    for (int block = 0; block <= kBlocksPerCall; ++block) {
        if (const std::size_t end = pending_.find('\n', scanned_); end != std::string::npos) {
            return take(end);
        }
        scanned_ = pending_.size();
        if (scanned_ > longest_) {
            // The rest of the line goes unread into memory.
            skipping_ = true;
            pending_.clear();
            scanned_ = 0;
        }
        if (block == kBlocksPerCall || !read_more()) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> LineReader::take(std::size_t end) {
    overlong_ = skipping_ || end > longest_;
    std::string line = overlong_ ? std::string() : pending_.substr(0, end);
    pending_.erase(0, end + 1);
    scanned_ = 0;
    skipping_ = false;
    return line;
}

bool LineReader::read_more() {
    pollfd request{.fd = source_.get(), .events = POLLIN};
    if (!source_ || ::poll(&request, 1, 0) <= 0) {
        return false;
    }
    std::array<char, 16384> block{};
    const ssize_t count = TEMP_FAILURE_RETRY(::read(source_.get(), block.data(), block.size()));
    if (count > 0) {
        pending_.append(block.data(), count);
        return true;
    }
    if (count < 0) {
        if (errno == EAGAIN) {
            return false;
        }
        error_ = errno;
    }
    source_.reset();
    // A last line without a line break gets one, and returning true sends next round again to find
    // it.
    if (!pending_.empty() || skipping_) {
        pending_ += '\n';
    }
    return true;
}

}  // namespace tindral::host

#include "host/script/line_reader.hpp"

#include <poll.h>

#include <array>
#include <cerrno>

namespace tindral::host {

std::optional<std::string> LineReader::next() {
    while (pending_.find('\n') == std::string::npos) {
        if (!read_more()) {
            return std::nullopt;
        }
    }
    std::string line = pending_.substr(0, pending_.find('\n'));
    pending_.erase(0, line.size() + 1);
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
    source_.reset();
    if (!pending_.empty()) {
        pending_ += '\n';
    }
    return true;
}

}  // namespace tindral::host

#include "base/files.hpp"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

namespace tindral {

namespace fs = std::filesystem;

std::optional<fs::path> user_config_dir() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        return std::nullopt;
    }
    return fs::path(home) / ".config" / "tindral";
}

UniqueFd open_file(const fs::path& path, int flags, mode_t mode) {
    return UniqueFd(::open(path.c_str(), flags | O_CLOEXEC, mode));
}

std::optional<std::string> read_all(const UniqueFd& file, std::size_t max_bytes) {
    std::string content;
    std::array<char, 16384> block{};
    while (content.size() < max_bytes) {
        const std::size_t wanted = std::min(block.size(), max_bytes - content.size());
        const ssize_t count = TEMP_FAILURE_RETRY(::read(file.get(), block.data(), wanted));
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        content.append(block.data(), static_cast<std::size_t>(count));
    }
    return content;
}

std::optional<std::string> read_file(const fs::path& path, std::size_t max_bytes) {
    const UniqueFd file = open_file(path, O_RDONLY);
    return file ? read_all(file, max_bytes) : std::nullopt;
}

bool write_all(const UniqueFd& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(::write(file.get(), bytes.data(), bytes.size()));
        if (count <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

bool replace_file(const fs::path& path, std::string_view bytes) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);

    std::string draft = path.string() + ".XXXXXX";
    const UniqueFd file(::mkostemp(draft.data(), O_CLOEXEC));
    if (!file) {
        return false;
    }
    if (write_all(file, bytes) && ::fsync(file.get()) == 0 &&
        ::rename(draft.c_str(), path.c_str()) == 0) {
        return true;
    }
    fs::remove(draft, ignored);
    return false;
}

}  // namespace tindral

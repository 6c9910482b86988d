#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/unique_fd.hpp"

namespace tindral {

inline constexpr std::size_t kNoSizeLimit = std::numeric_limits<std::size_t>::max();

/// `$HOME/.config/tindral`; nothing without a HOME.
std::optional<std::filesystem::path> user_config_dir();

/// open(2), close-on-exec. On failure errno says why.
UniqueFd open_file(const std::filesystem::path& path, int flags, mode_t mode = 0600);

/// Reads to the end, or until it has `max_bytes`.
std::optional<std::string> read_all(const UniqueFd& file, std::size_t max_bytes = kNoSizeLimit);
std::optional<std::string> read_file(const std::filesystem::path& path,
                                     std::size_t max_bytes = kNoSizeLimit);

bool write_all(const UniqueFd& file, std::string_view bytes);

/// Replaces the file so that a crash leaves the old content or the new, never a part of either.
/// Makes the folders that lead to it.
bool replace_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tindral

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

/// open(2), close-on-exec. With O_CREAT a symbolic link as the last part of `path` is refused
/// (ELOOP). On failure errno says why.
UniqueFd open_file(const std::filesystem::path& path, int flags, mode_t mode = 0600);

/// Reads to the end, or until it has `max_bytes`.
std::optional<std::string> read_all(const UniqueFd& file, std::size_t max_bytes = kNoSizeLimit);
/// Reads a regular file, or a link to one. Anything else is refused without blocking: errno is
/// EISDIR for a folder and EINVAL for a pipe, socket or device.
std::optional<std::string> read_file(const std::filesystem::path& path,
                                     std::size_t max_bytes = kNoSizeLimit);

bool write_all(const UniqueFd& file, std::string_view bytes);

/// Replaces the file so that a crash leaves the old content or the new, never a part of either.
/// Makes the folders that lead to it. A link in place of the file is replaced, not followed. The
/// draft beside it is named so that `is_abandoned_draft` knows it.
bool replace_file(const std::filesystem::path& path, std::string_view bytes);

/// Whether the file is a draft of `replace_file` whose writer is no longer running.
bool is_abandoned_draft(const std::filesystem::path& path);

}  // namespace tindral

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tindral::plugin::parley {

/// A file in the plugin's own folder; without a HOME, the bare name.
std::filesystem::path data_file(std::string_view name);

/// Makes a folder and those that lead to it. A failure shows when a file is opened there.
void make_folders(const std::filesystem::path& folder);

/// What follows the last slash or backslash: a peer's paths may use either.
std::string_view last_path_component(std::string_view path);

/// The system's reason for an error number, in the form of a sentence's middle: "no space left
/// on device".
std::string reason_of(int error);

}  // namespace tindral::plugin::parley

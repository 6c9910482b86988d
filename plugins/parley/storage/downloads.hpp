// Where received files are put for the user.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "parley/storage/blob_store.hpp"

namespace tindral::plugin::parley {

std::filesystem::path downloads_folder();

/// The name that a peer announced, without any folders, and with each control, format or direction
/// character replaced; nothing when no file can be called that.
std::optional<std::string> download_name(std::string_view announced);

/// Copies a blob into the folder under `name` or, when that is taken, a name like it. Nothing that
/// is there already is overwritten or followed, and a failure leaves no file.
std::optional<std::filesystem::path> save_download(const BlobInfo& blob, const std::string& name,
                                                   const std::filesystem::path& folder);

}  // namespace tindral::plugin::parley

#pragma once

#include <string>

#include "render/expected.hpp"
#include "render/render_error.hpp"

namespace tindral::render {

/// The folder in which `read_file_to_string` looks for relative paths. It is empty or ends in "/".
const std::string& resource_base_path();
void set_resource_base_path(const std::string& path);

/// A relative path is tried below the base folder first, then below the working folder.
Expected<std::string, RenderError> read_file_to_string(const std::string& path);

}  // namespace tindral::render

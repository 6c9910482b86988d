/*
 * Reads whole files into strings, resolving relative paths against a base folder that is shared by
 * the process.
 */
#include "render/resources.hpp"

#include <fcntl.h>

#include "base/files.hpp"

namespace tindral::render {
namespace {

std::string s_resource_base_path;

UniqueFd open_resource(const std::string& path) {
    if (!path.empty() && !path.starts_with('/')) {
        // With base "data/", the path "a.txt" is tried as "data/a.txt"; if that cannot be opened,
        // the plain path below is tried.
        if (UniqueFd file = open_file(s_resource_base_path + path, O_RDONLY)) {
            return file;
        }
    }
    return open_file(path, O_RDONLY);
}

}  // namespace

const std::string& resource_base_path() {
    return s_resource_base_path;
}

void set_resource_base_path(const std::string& path) {
    // An empty base stays empty, because adding a slash would turn relative paths into absolute
    // ones.
    s_resource_base_path = path.empty() || path.ends_with('/') ? path : path + '/';
}

Expected<std::string, RenderError> read_file_to_string(const std::string& path) {
    const UniqueFd file = open_resource(path);
    if (!file) {
        return unexpected(RenderError{"Failed to open file: " + path});
    }
    std::optional<std::string> content = read_all(file);
    if (!content) {
        return unexpected(RenderError{"Failed to read file: " + path});
    }
    return std::move(*content);
}

}  // namespace tindral::render

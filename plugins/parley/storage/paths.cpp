#include "parley/storage/paths.hpp"

#include <sys/stat.h>

#include <cstring>

#include "base/files.hpp"

namespace tindral::plugin::parley {

namespace fs = std::filesystem;

fs::path data_file(std::string_view name) {
    const std::optional<fs::path> config = user_config_dir();
    return config ? *config / "plugins" / "parley" / name : fs::path(name);
}

void make_folders(const fs::path& folder) {
    fs::path walked;
    for (const fs::path& step : folder) {
        walked /= step;
        ::mkdir(walked.c_str(), 0755);
    }
}

std::string_view last_path_component(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string reason_of(int error) {
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

}  // namespace tindral::plugin::parley

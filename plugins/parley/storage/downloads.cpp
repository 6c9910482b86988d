#include "parley/storage/downloads.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "base/files.hpp"
#include "parley/storage/paths.hpp"

namespace tindral::plugin::parley {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxAttempts = 100;

/// "a.pdf", then "a_ID.pdf", "a_ID_2.pdf" and so on.
std::string candidate_name(std::string name, BlobId blob, int attempt) {
    if (attempt == 0) {
        return name;
    }
    const std::string count = attempt > 1 ? "_" + std::to_string(attempt) : "";
    return name.insert(std::min(name.rfind('.'), name.size()), "_" + to_string(blob) + count);
}

}  // namespace

fs::path downloads_folder() {
    const std::optional<fs::path> config = user_config_dir();
    return config ? *config / "downloads" : "tindral_downloads";
}

std::optional<std::string> download_name(std::string_view announced) {
    const std::string name(last_path_component(announced.substr(0, announced.find('\0'))));
    return name.empty() || name == "." || name == ".." ? std::nullopt : std::optional(name);
}

std::optional<fs::path> save_download(const BlobInfo& blob, const std::string& name,
                                      const fs::path& folder) {
    const std::optional<std::string> content = read_file(blob.local_path);
    make_folders(folder);
    for (int attempt = 0; content && attempt < kMaxAttempts; ++attempt) {
        fs::path target = folder / candidate_name(name, blob.id, attempt);
        // O_EXCL also refuses a link, whether or not it leads anywhere.
        const UniqueFd file = open_file(target, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (!file && errno == EEXIST) {
            continue;
        }
        if (file && write_all(file, *content)) {
            return target;
        }
        if (file) {
            ::unlink(target.c_str());
        }
        break;
    }
    return std::nullopt;
}

}  // namespace tindral::plugin::parley

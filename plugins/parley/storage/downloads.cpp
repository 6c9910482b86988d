#include "parley/storage/downloads.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "base/files.hpp"
#include "parley/protocol/peer_text.hpp"
#include "parley/storage/paths.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxAttempts = 100;

/// "a.pdf", then "a_ID.pdf", "a_ID_2.pdf" and so on; the stem gives way so that the whole fits
/// the system's limit on a name.
std::string candidate_name(const std::string& name, BlobId blob, int attempt) {
    std::size_t dot = std::min(name.rfind('.'), name.size());
    const std::string suffix =
        attempt == 0 ? ""
                     : "_" + to_string(blob) + (attempt > 1 ? "_" + std::to_string(attempt) : "");
    // An extension that leaves no room for a stem is no extension.
    if (name.size() - dot + suffix.size() >= NAME_MAX / 2) {
        dot = name.size();
    }
    const std::size_t room = NAME_MAX - suffix.size() - (name.size() - dot);
    const std::string_view stem = sdk::cut_utf8(std::string_view(name).substr(0, dot), room);
    return std::string(stem) + suffix + name.substr(dot);
}

}  // namespace

fs::path downloads_folder() {
    const std::optional<fs::path> config = user_config_dir();
    return config ? *config / "downloads" : "tindral_downloads";
}

std::optional<std::string> download_name(std::string_view announced) {
    const std::string name =
        replace_hidden(last_path_component(announced.substr(0, announced.find('\0'))), "_");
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

#include "parley/storage/downloads.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "base/files.hpp"
#include "parley/storage/paths.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxAttempts = 100;
constexpr char kReplacement = '_';

/// Characters that change how a name reads without showing: controls, and the marks that
/// reorder text or hide in it, so that "\u202etxt.exe" cannot pass for "exe.txt".
bool is_hidden(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x061C || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
           (c >= 0xE0000 && c <= 0xE007F);
}

/// The length of the UTF-8 sequence at the start of `text`, and the character it holds; a byte
/// that starts no sequence stands for itself.
std::pair<std::size_t, char32_t> next_character(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length == 1 || length > text.size()) {
        return {1, lead};
    }
    char32_t c = lead & (0x7F >> length);
    for (std::size_t index = 1; index < length; ++index) {
        const auto next = static_cast<unsigned char>(text[index]);
        if ((next & 0xC0) != 0x80) {
            return {1, lead};
        }
        c = (c << 6) | (next & 0x3F);
    }
    return {length, c};
}

std::string without_hidden_characters(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    while (!text.empty()) {
        const auto [length, c] = next_character(text);
        if (is_hidden(c)) {
            clean += kReplacement;
        } else {
            clean += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return clean;
}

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
        without_hidden_characters(last_path_component(announced.substr(0, announced.find('\0'))));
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

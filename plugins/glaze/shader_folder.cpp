#include "glaze/shader_folder.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <span>

#include "base/files.hpp"
#include "glaze/annotations.hpp"
#include "glaze/notices.hpp"
#include "sdk/json.hpp"

namespace glaze {
namespace {

constexpr double kSecondsBetweenLooks = 0.5;
constexpr int kMostEntries = 64;
constexpr std::uint64_t kMostBytes = 1 << 20;
constexpr std::string_view kExtension = ".glsl";

std::optional<TindralFileStat> stat_file(const sdk::Host& host, const std::string& path) {
    TindralFileStat stat{};
    return host.fs_stat(path, &stat) == 0 ? std::optional(stat) : std::nullopt;
}

/// The file's name without the extension; empty when it is not a shader.
std::string_view effect_name(const TindralDirEntry& entry) {
    const std::string_view file = entry.name;
    const bool is_shader = entry.is_dir == 0 && file.ends_with(kExtension);
    return is_shader ? file.substr(0, file.size() - kExtension.size()) : "";
}

}  // namespace

std::string choose_shader_dir(const char* config) {
    const std::string_view value =
        sdk::trim(sdk::or_empty(sdk::json::find_value(config, "shader_dir")), " \t\r\n:");
    const std::size_t close = value.find('"', 1);
    if (value.starts_with('"') && close != std::string_view::npos && close > 1) {
        return std::string(value.substr(1, close - 1));
    }
    const auto home = tindral::user_config_dir();
    return home ? (*home / "plugins/glaze/shaders").string() : "";
}

std::string read_file(const sdk::Host& host, const std::string& path) {
    const std::optional<TindralFileStat> stat = stat_file(host, path);
    if (!stat || stat->is_dir != 0 || stat->size == 0) {
        return {};
    }
    const auto size = static_cast<int>(std::min(stat->size, kMostBytes));
    std::string text(size, '\0');
    text.resize(std::clamp(host.fs_read_file(path, text.data(), size), 0, size));
    return text;
}

void ShaderFolder::start() {
    if (!shader_dir_.empty()) {
        scan_shader_dir();
        host_.log_info("Shader directory: " + shader_dir_);
    }
}

void ShaderFolder::on_frame(double dt) {
    reload_accum_ += dt;
    if (shader_dir_.empty() || reload_accum_ < kSecondsBetweenLooks) {
        return;
    }
    reload_accum_ = 0;
    scan_shader_dir();
    for (EffectEntry& effect : effects_) {
        if (!effect.builtin()) {
            reload_if_changed(effect);
        }
    }
}

void ShaderFolder::scan_shader_dir() {
    if (host_.fs_is_dir(shader_dir_) == 0) {
        return;
    }
    std::array<TindralDirEntry, kMostEntries> entries{};
    const int count = host_.fs_list_dir(shader_dir_, entries.data(), kMostEntries);
    std::set<std::string> listed;
    for (const TindralDirEntry& entry :
         std::span(entries).first(std::clamp(count, 0, kMostEntries))) {
        const std::string_view name = effect_name(entry);
        const std::string path = shader_dir_ + "/" + entry.name;
        if (!name.empty() && std::ranges::count(effects_, path, &EffectEntry::path) == 0) {
            load(name, path);
            listed.insert(path);
        }
    }
    // Only failures of the files that are still there are remembered.
    std::erase_if(failures_, [&](const auto& failure) { return !listed.contains(failure.first); });
}

// A file that fails gets no entry, so every scan looks at it again. Its text is read again in case
// it can be read now, but one that was read and refused is only tried again once it has changed.
void ShaderFolder::load(std::string_view name, const std::string& path) {
    // The time is taken before the text, so that a save in between is seen as a change.
    const TindralFileStat stat = stat_file(host_, path).value_or(TindralFileStat{});
    const auto version = [&](bool unreadable) {
        return Failure{stat.size, stat.mtime, unreadable};
    };
    const auto known = failures_.find(path);
    if (known != failures_.end() && known->second == version(/*unreadable=*/false)) {
        return;
    }
    // Remembers the failure; true when this one of this version has been told of already.
    const auto told = [&](bool unreadable) {
        const bool same = known != failures_.end() && known->second == version(unreadable);
        failures_[path] = version(unreadable);
        return same;
    };

    const std::string text = read_file(host_, path);
    if (text.empty()) {
        if (!told(/*unreadable=*/true)) {
            host_.log_warn("Failed to read shader: " + path);
        }
        return;
    }
    EffectEntry effect{0, std::string(name), parse_layer_annotation(text), path, stat.mtime};
    if (const std::string refused = refusal(effect, text); !refused.empty()) {
        told(/*unreadable=*/false);
        host_.log_error(refused);
        return;
    }
    const char* source = text.c_str();
    effect.effect_id = host_.fx_create_effect(effect.name, 1, &source, nullptr);
    if (effect.effect_id == 0) {
        told(/*unreadable=*/false);
        host_.log_error(sdk::format("Compile error in '%s': %s", effect.name.c_str(),
                                    last_error(host_, 0, "unknown")));
        return;
    }
    failures_.erase(path);
    host_.log_info(sdk::format("Loaded external shader '%s' => eid=%u layer=%s",
                               effect.name.c_str(), effect.effect_id, layer_name(effect.layer)));
    mend_params(effect, text);
    effects_.push_back(std::move(effect));
}

void ShaderFolder::reload_if_changed(EffectEntry& effect) {
    const std::optional<TindralFileStat> stat = stat_file(host_, effect.path);
    if (!stat || stat->mtime == effect.mtime) {
        return;
    }
    // An editor that is in the middle of saving has emptied the file.
    const std::string text = read_file(host_, effect.path);
    if (text.empty()) {
        return;
    }
    effect.mtime = stat->mtime;

    if (const std::string refused = refusal(effect, text); !refused.empty()) {
        notify_error(host_, refused);
        host_.log_error(refused);
        return;
    }
    if (host_.fx_reload_effect(effect.effect_id, /*pass=*/0, text) == 0) {
        const std::string message = sdk::format("Reload failed: %s\n%s", effect.name.c_str(),
                                                last_error(host_, effect.effect_id));
        notify_error(host_, message);
        host_.log_error(message);
        return;
    }
    effect.layer = parse_layer_annotation(text);
    effect.too_costly = false;
    panes_.follow_layer(effect);
    const std::string message = "Reloaded: " + effect.name;
    notify_info(host_, message, kMediumText);
    host_.log_info(message);
    mend_params(effect, text);
}

std::string ShaderFolder::refusal(const EffectEntry& effect, const std::string& text) {
    const std::size_t params = count_params(text);
    if (params <= kMostParams) {
        return {};
    }
    return sdk::format("Refused '%s': it declares %zu parameters, more than %zu",
                       effect.name.c_str(), params, kMostParams);
}

// The sliders take the mended ranges from the file each time they open.
void ShaderFolder::mend_params(const EffectEntry& effect, const std::string& text) {
    std::set<std::string> mended;
    const ParamHints hints = parse_user_hints(text, &mended);
    for (const auto& [name, initial] : parse_defaults(text)) {
        const auto hint = hints.find(name);
        if (hint != hints.end() && (initial < hint->second.min || initial > hint->second.max)) {
            host_.fx_set_param(effect.effect_id, name,
                               std::clamp(initial, hint->second.min, hint->second.max));
            mended.insert(name);
        }
    }
    if (!mended.empty()) {
        std::string names;
        for (const std::string& name : mended) {
            names += (names.empty() ? "" : ", ") + name;
        }
        host_.log_warn(sdk::cut_utf8(
            sdk::format("Mended the parameters of '%s': %s", effect.name.c_str(), names.c_str()),
            kLongText));
    }
}

}  // namespace glaze

#include "glaze/shader_folder.hpp"

#include <algorithm>
#include <optional>
#include <set>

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
constexpr int kLooksMissedBeforeGone = 2;

std::optional<TindralFileStat> stat_file(const sdk::Host& host, const std::string& path) {
    TindralFileStat stat{};
    return host.fs_stat(path, &stat) == 0 ? std::optional(stat) : std::nullopt;
}

bool is_shader(const TindralDirEntry& entry) {
    const std::string_view file = entry.name;
    return entry.is_dir == 0 && file.size() > kExtension.size() && file.ends_with(kExtension);
}

/// The file's name without the extension.
std::string effect_name(std::string_view path) {
    const std::string_view file = path.substr(path.find_last_of("/\\") + 1);
    return std::string(file.ends_with(kExtension) ? file.substr(0, file.size() - kExtension.size())
                                                  : file);
}

/// Why a file of this size may not be compiled; empty when it may.
std::string size_refusal(std::uint64_t size) {
    return size <= kMostShaderBytes
               ? ""
               : sdk::format("it holds %llu bytes, more than the %llu that a shader may hold",
                             static_cast<unsigned long long>(size),
                             static_cast<unsigned long long>(kMostShaderBytes));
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

ShaderFolder::ShaderFolder(sdk::Host host, std::string dir, std::vector<EffectEntry>& effects,
                           PaneEffects& panes)
    : host_(host), shader_dir_(std::move(dir)), effects_(effects), panes_(panes) {
    if (!shader_dir_.empty()) {
        lister_.emplace(host_, shader_dir_, kMostEntries);
    }
}

// The first files are waited for, so that the host starts with them.
void ShaderFolder::start() {
    if (lister_) {
        if (const std::optional<TindralFileStat> folder = folder_stat()) {
            listed_mtime_ = folder->mtime;
            settling_ = true;
            take_listing(lister_->list_now());
        }
        take_verdicts(checks_.wait_for_verdicts());
        host_.log_info("Shader directory: " + shader_dir_);
    }
}

bool ShaderFolder::busy() const {
    return checks_.any_pending() || (lister_ && lister_->busy());
}

// Whatever has come in is taken at once; the folder and the files are looked at twice a second.
void ShaderFolder::on_frame(double dt) {
    if (checks_.any_pending()) {
        take_verdicts(checks_.take_verdicts());
    }
    if (!lister_) {
        return;
    }
    if (std::optional<Listing> listing = lister_->take()) {
        take_listing(*listing);
    }
    reload_accum_ += dt;
    if (reload_accum_ < kSecondsBetweenLooks) {
        return;
    }
    reload_accum_ = 0;
    look_at_folder();
    for (EffectEntry& effect : effects_) {
        if (!effect.builtin()) {
            reload_if_changed(effect);
        }
    }
}

std::optional<TindralFileStat> ShaderFolder::folder_stat() const {
    const std::optional<TindralFileStat> stat = stat_file(host_, shader_dir_);
    return stat && stat->is_dir != 0 && host_.fs_is_dir(shader_dir_) != 0 ? stat : std::nullopt;
}

// The folder is listed only when it has changed, which is when files have come or gone, and once
// more at the next look: a file that came just after a listing may have left the folder's time as
// it was, since that time is coarse. A file that failed is looked at by itself, since a change of
// the file leaves the folder as it was.
void ShaderFolder::look_at_folder() {
    const std::optional<TindralFileStat> folder = folder_stat();
    if (!folder) {
        return;
    }
    if (folder->mtime != listed_mtime_) {
        if (lister_->request()) {
            listed_mtime_ = folder->mtime;
            settling_ = true;
        }
    } else if (settling_ && lister_->request()) {
        settling_ = false;
    }
    std::vector<std::string> failing;
    for (const auto& [path, failure] : failures_) {
        failing.push_back(path);
    }
    for (const std::string& path : failing) {
        if (stat_file(host_, path)) {
            load(path);
        }
    }
}

void ShaderFolder::take_listing(const Listing& entries) {
    std::set<std::string> listed;
    for (const TindralDirEntry& entry : entries) {
        const std::string path = shader_dir_ + "/" + entry.name;
        if (is_shader(entry) && std::ranges::count(effects_, path, &EffectEntry::path) == 0) {
            load(path);
            listed.insert(path);
        }
    }
    // Only failures of the files that are still there are remembered.
    std::erase_if(failures_, [&](const auto& failure) { return !listed.contains(failure.first); });
    for (const EffectEntry& effect : effects_) {
        listed.insert(effect.path);
    }
    checks_.keep_only(listed);
}

// A file that fails gets no entry, so every scan looks at it again. Its text is read again in case
// it can be read now, but one that was read and refused is only tried again once it has changed.
void ShaderFolder::load(const std::string& path) {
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

    if (const std::string too_large = size_refusal(stat.size); !too_large.empty()) {
        if (!told(/*unreadable=*/false)) {
            refuse(path, too_large);
        }
        return;
    }
    const std::string text = read_file(host_, path);
    if (text.empty()) {
        if (!told(/*unreadable=*/true)) {
            host_.log_warn("Failed to read shader: " + path);
        }
        return;
    }
    if (const std::string refused = refusal(text); !refused.empty()) {
        told(/*unreadable=*/false);
        refuse(path, refused);
        return;
    }
    if (!checks_.checking(path, text)) {
        checks_.submit(path, text, stat.mtime);
    }
}

void ShaderFolder::take_verdicts(std::vector<ShaderChecks::Verdict> verdicts) {
    for (const ShaderChecks::Verdict& verdict : verdicts) {
        const auto loaded = std::ranges::find(effects_, verdict.path, &EffectEntry::path);
        if (!verdict.refusal.empty()) {
            if (loaded == effects_.end()) {
                failures_[verdict.path] = {verdict.text.size(), verdict.mtime, false};
            }
            refuse(verdict.path, verdict.refusal);
        } else if (loaded != effects_.end()) {
            reload(*loaded, verdict.text);
        } else {
            create(verdict.path, verdict.text, verdict.mtime);
        }
    }
}

void ShaderFolder::create(const std::string& path, const std::string& text, std::int64_t mtime) {
    EffectEntry effect{0, effect_name(path), parse_layer_annotation(text), path, mtime};
    const char* source = text.c_str();
    effect.effect_id = host_.fx_create_effect(effect.name, 1, &source, nullptr);
    if (effect.effect_id == 0) {
        failures_[path] = {text.size(), mtime, false};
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

bool ShaderFolder::gone(const EffectEntry& effect) {
    return effect.looks_missed >= kLooksMissedBeforeGone;
}

void ShaderFolder::reload_if_changed(EffectEntry& effect) {
    const std::optional<TindralFileStat> stat = stat_file(host_, effect.path);
    effect.looks_missed = stat ? 0 : effect.looks_missed + 1;
    if (!stat || stat->mtime == effect.mtime) {
        return;
    }
    if (const std::string too_large = size_refusal(stat->size); !too_large.empty()) {
        effect.mtime = stat->mtime;
        refuse(effect.path, too_large);
        return;
    }
    // An editor that is in the middle of saving has emptied the file.
    const std::string text = read_file(host_, effect.path);
    if (text.empty()) {
        return;
    }
    effect.mtime = stat->mtime;

    if (const std::string refused = refusal(text); !refused.empty()) {
        refuse(effect.path, refused);
        return;
    }
    checks_.submit(effect.path, text, stat->mtime);
}

void ShaderFolder::reload(EffectEntry& effect, const std::string& text) {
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

std::string ShaderFolder::refusal(const std::string& text) {
    const std::size_t params = count_params(text);
    if (params <= kMostParams) {
        return {};
    }
    return sdk::format("it declares %zu parameters, more than %zu", params, kMostParams);
}

// Unlike a compile error, a refusal of a new file is also shown: the user's editor did not say no.
void ShaderFolder::refuse(const std::string& path, const std::string& why) {
    const std::string message(sdk::cut_utf8(
        sdk::format("Refused '%s': %s", effect_name(path).c_str(), why.c_str()), kLongText));
    notify_error(host_, message);
    host_.log_error(message);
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

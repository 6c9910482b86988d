#pragma once

#include <map>
#include <string>
#include <vector>

#include "glaze/folder_lister.hpp"
#include "glaze/pane_effects.hpp"
#include "glaze/shader_check.hpp"

namespace glaze {

/// The configuration's "shader_dir", else the usual folder below HOME; empty when there is neither.
std::string choose_shader_dir(const char* config);

/// The file's first MiB; empty on any failure.
std::string read_file(const tindral::sdk::Host& host, const std::string& path);

/// More than this many parameters make every frame and the sliders slow.
inline constexpr std::size_t kMostParams = 64;

/// Makes an effect of each .glsl file in the user's folder, and keeps it in step with the file. An
/// effect outlives its file.
class ShaderFolder {
public:
    /// An empty `dir` stands for no folder. It appends to `effects`.
    ShaderFolder(tindral::sdk::Host host, std::string dir, std::vector<EffectEntry>& effects,
                 PaneEffects& panes);

    /// Loads the files that are there now.
    void start();
    /// Looks for new and changed files twice a second, and takes in the checks that have ended.
    void on_frame(double dt);
    /// Whether the effect's file has been missing long enough for it to go: an editor may delete a
    /// file before it writes the new version.
    static bool gone(const EffectEntry& effect);
    /// True while a listing or a check is under way. Tests wait on it.
    bool busy() const;

private:
    /// Files change between looks; a file that failed is told of again only once it has.
    struct Failure {
        std::uint64_t size = 0;
        std::int64_t mtime = 0;
        bool unreadable = false;

        bool operator==(const Failure&) const = default;
    };

    /// The folder's own record, when it is a folder.
    std::optional<TindralFileStat> folder_stat() const;
    void look_at_folder();
    void take_listing(const Listing& entries);
    void load(const std::string& path);
    void reload_if_changed(EffectEntry& effect);
    void take_verdicts(std::vector<ShaderChecks::Verdict> verdicts);
    void create(const std::string& path, const std::string& text, std::int64_t mtime);
    void reload(EffectEntry& effect, const std::string& text);
    /// Tells of a file that may not become an effect, or may not change the one it is.
    void refuse(const std::string& path, const std::string& why);
    /// Why the text cannot be an effect; empty when it can.
    static std::string refusal(const std::string& text);
    void mend_params(const EffectEntry& effect, const std::string& text);

    tindral::sdk::Host host_;
    std::string shader_dir_;
    std::vector<EffectEntry>& effects_;
    PaneEffects& panes_;
    double reload_accum_ = 0;                  ///< seconds since the last look
    std::map<std::string, Failure> failures_;  ///< by path, the last that was told of
    ShaderChecks checks_{{checker_program().string()}};
    std::int64_t listed_mtime_ = 0;       ///< of the folder, when it was last listed
    bool settling_ = false;               ///< the folder is listed once more after a change
    std::optional<FolderLister> lister_;  ///< when there is a folder; its thread ends first
};

}  // namespace glaze

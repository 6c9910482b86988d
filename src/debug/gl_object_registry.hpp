#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tindral::debug {

enum class GlObjectType : std::uint8_t { Vao, Buffer, Program, Texture, Framebuffer };

struct GlObjectEntry {
    std::string label;
    GlObjectType type = GlObjectType::Vao;
    std::uint32_t gl_name = 0;
    const void* owner = nullptr;
    std::string owner_name;
    void* context = nullptr;  ///< the GLFW window whose context it was made in; null: unknown
    std::int64_t created_ms = 0;
    std::int64_t released_ms = 0;
    std::int32_t created_frame = -1;
    std::int32_t released_frame = -1;
    bool alive = true;
    bool released_wrong_context = false;
    const char* file = nullptr;
    std::int32_t line = 0;
};

struct GlLabelStats {
    std::string label;
    std::string owner_name;                 ///< of the last creation
    GlObjectType type = GlObjectType::Vao;  ///< likewise
    std::int32_t creates = 0;
    std::int32_t releases = 0;
    std::int32_t wrong_context_releases = 0;
    std::int32_t unregistered_releases = 0;
};

/// A book of the OpenGL objects that were made and released, for finding leaks and releases in the
/// wrong context. It keeps released entries too, until `clear`. Any thread may call it.
class GlObjectRegistry {
public:
    static GlObjectRegistry& instance();

    /// Returns the entry's index. `file` must outlive the registry.
    std::size_t register_create(const std::string& label, GlObjectType type, std::uint32_t gl_name,
                                const void* owner, const char* owner_name, void* context,
                                const char* file, int line);

    /// Releases the newest living match. Under `gl_sentinel_abort` a release from another context
    /// than the object's ends the process.
    void register_release(const std::string& label, GlObjectType type, std::uint32_t gl_name,
                          void* context);

    // These log and count the living objects that the driver does not recognise.

    /// The caller has made `context` current.
    int validate_for_context(void* context) const;
    /// Makes each known context current in turn, and then the caller's again.
    int validate_all_alive_grouped() const;
    int validate_all_alive() const { return validate_all_alive_grouped(); }

    // These log the first living object that should be gone, and then return false.
    bool assert_empty_for_owner(const void* owner) const;
    bool assert_empty_for_label_prefix(std::string_view prefix) const;

    void dump_alive() const;
    void dump_by_owner(const char* owner_name) const;

    // Copies of the entries, living or released, oldest first.
    std::vector<GlObjectEntry> find_by_gl_name(GlObjectType type, std::uint32_t gl_name) const;
    std::vector<GlObjectEntry> find_by_label(std::string_view prefix) const;
    std::vector<GlObjectEntry> snapshot() const { return find_by_label(""); }

    std::size_t alive_count() const { return alive().size(); }
    std::size_t total_count() const;
    std::vector<GlLabelStats> label_stats() const;

    void clear();

private:
    std::vector<GlObjectEntry> select(
        const std::function<bool(const GlObjectEntry&)>& wanted) const;
    std::vector<GlObjectEntry> alive() const { return select(&GlObjectEntry::alive); }

    mutable std::mutex mutex_;  // taken before the ledger's and the logger's
    std::vector<GlObjectEntry> entries_;
    std::unordered_map<std::string, GlLabelStats> stats_;
};

}  // namespace tindral::debug

/*
 * Records OpenGL objects in an append-only list, with running totals per label beside it, both
 * under one mutex. A release marks the newest living match as dead instead of removing it, so the
 * history stays available to the queries and dumps. Most queries pass a predicate to `select`,
 * which copies the matches under the lock, and the caller then logs from the copies. Validation
 * also asks the driver about living entries, which needs the right context to be current on the
 * calling thread.
 */
#include "debug/gl_object_registry.hpp"

#include <GLFW/glfw3.h>
#include <glad/gl.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "base/enum_table.hpp"
#include "debug/context_ledger.hpp"
#include "debug/debug_harness_config.hpp"
#include "debug/logger.hpp"
#include "sdk/text.hpp"

namespace tindral::debug {
namespace {

std::string describe(GlObjectType type, const std::string& label, std::uint32_t gl_name) {
    // The words stand in the order of GlObjectType, as do the queries in `driver_knows`; a new
    // type needs a row in both.
    constexpr std::array kWords{"VAO", "VBO", "program", "texture", "FBO"};
    return sdk::format("%s %s id=%u", row_for(kWords, type, "?"), label.c_str(), gl_name);
}

std::string describe(const GlObjectEntry& entry) {
    return describe(entry.type, entry.label, entry.gl_name);
}

// The glIs* functions answer for the context that is current, so an entry from another context
// would give a meaningless result. They also return false for a vertex array, buffer, texture or
// framebuffer name that was generated but never bound.
bool driver_knows(const GlObjectEntry& entry) {
    const std::array queries{glIsVertexArray, glIsBuffer, glIsProgram, glIsTexture,
                             glIsFramebuffer};
    const auto query = row_for(queries, entry.type, nullptr);
    return query != nullptr && query(entry.gl_name) == GL_TRUE;
}

void report_wrong_context(const GlObjectEntry& entry, void* current) {
    TINDRAL_LOG(Error, Gl, "registry: WRONG CONTEXT release %s owner_ctx=%p cur_ctx=%p owner=%s",
                describe(entry).c_str(), entry.context, current, entry.owner_name.c_str());
    if (harness_config().gl_sentinel_abort) {
        // `register_release` calls this with the registry's mutex held, so nothing here may call
        // back into the registry. The flush has to come before the abort, because std::abort need
        // not write out buffered streams and the last lines could be lost.
        ContextLedger::instance().dump_recent(16);
        TindralLogger::instance().flush_all();
        std::abort();
    }
}

}  // namespace

GlObjectRegistry& GlObjectRegistry::instance() {
    static GlObjectRegistry registry;
    return registry;
}

std::size_t GlObjectRegistry::register_create(const std::string& label, GlObjectType type,
                                              std::uint32_t gl_name, const void* owner,
                                              const char* owner_name, void* context,
                                              const char* file, int line) {
    const std::lock_guard lock(mutex_);
    entries_.push_back({.label = label,
                        .type = type,
                        .gl_name = gl_name,
                        .owner = owner,
                        .owner_name = owner_name,
                        .context = context,
                        .created_ms = wall_clock_ms(),
                        .created_frame = current_log_context().frame,
                        .file = file,
                        .line = line});
    // Totals are kept by label alone: objects of different types or owners that share a label
    // share one row, and the latest creation sets its owner and type.
    GlLabelStats& stats = stats_[label];
    stats.label = label;
    stats.owner_name = owner_name;
    stats.type = type;
    ++stats.creates;
    TINDRAL_LOG(Trace, Gl, "registry: CREATE %s ctx=%p owner=%s", describe(entries_.back()).c_str(),
                context, owner_name);
    // Entries are only ever appended, so an index stays valid until `clear`.
    return entries_.size() - 1;
}

void GlObjectRegistry::register_release(const std::string& label, GlObjectType type,
                                        std::uint32_t gl_name, void* context) {
    const std::lock_guard lock(mutex_);
    // This adds a row for a label that was never created, so that its unregistered releases are
    // counted too.
    GlLabelStats& stats = stats_[label];
    stats.label = label;
    // Drivers hand out deleted names again, so several entries can match on label, type and name.
    // If texture 5 is created, released and created again under one label, entry 0 is dead and
    // entry 1 alive, and the next release marks entry 1. One more release finds nothing alive and
    // counts as unregistered.
    const auto entry = std::find_if(entries_.rbegin(), entries_.rend(), [&](const auto& e) {
        return e.alive && e.type == type && e.gl_name == gl_name && e.label == label;
    });
    if (entry == entries_.rend()) {
        TINDRAL_LOG(Warn, Gl, "registry: release for unregistered %s ctx=%p",
                    describe(type, label, gl_name).c_str(), context);
        ++stats.unregistered_releases;
        return;
    }
    // A null context on either side means unknown and is not taken for a mismatch. A release from
    // the wrong context still goes on to mark the entry dead, so it is counted both here and in
    // `releases`.
    if (entry->context != nullptr && context != nullptr && entry->context != context) {
        report_wrong_context(*entry, context);
        entry->released_wrong_context = true;
        ++stats.wrong_context_releases;
    }
    entry->alive = false;
    entry->released_ms = wall_clock_ms();
    entry->released_frame = current_log_context().frame;
    ++stats.releases;
    TINDRAL_LOG(Trace, Gl, "registry: RELEASE %s ctx=%p", describe(*entry).c_str(), context);
}

int GlObjectRegistry::validate_for_context(void* context) const {
    // The driver is asked last, and so only about living objects of this context. The predicate
    // runs under the registry's lock, while the logging below works on copies after the lock is
    // gone.
    const auto invalid =
        select([&](auto& e) { return e.alive && e.context == context && !driver_knows(e); });
    for (const GlObjectEntry& entry : invalid) {
        TINDRAL_LOG(Error, Gl, "registry: INVALID alive %s ctx=%p owner=%s — glIs* returned false",
                    describe(entry).c_str(), context, entry.owner_name.c_str());
    }
    return static_cast<int>(invalid.size());
}

int GlObjectRegistry::validate_all_alive_grouped() const {
    std::set<void*> contexts;
    for (const GlObjectEntry& entry : alive()) {
        contexts.insert(entry.context);
    }
    // Objects with an unknown context have nothing that could be made current, so this validation
    // leaves them out.
    contexts.erase(nullptr);

    int invalid = 0;
    GLFWwindow* const previous = glfwGetCurrentContext();
    for (void* context : contexts) {
        glfwMakeContextCurrent(static_cast<GLFWwindow*>(context));
        // glfwMakeContextCurrent returns no result, so reading the current context back shows
        // whether the switch worked. Without this check, objects would be looked up in some other
        // context and reported as invalid.
        if (glfwGetCurrentContext() == context) {
            invalid += validate_for_context(context);
        } else {
            TINDRAL_LOG(Warn, Gl,
                        "registry: cannot make context %p current for validation — skipping",
                        context);
        }
    }
    // `previous` may be null, in which case this detaches the last context and leaves the thread
    // with none, as it was before.
    glfwMakeContextCurrent(previous);
    return invalid;
}

bool GlObjectRegistry::assert_empty_for_owner(const void* owner) const {
    const auto left = select([&](auto& e) { return e.alive && e.owner == owner; });
    if (!left.empty()) {
        TINDRAL_LOG(Error, Gl, "registry: owner %p still has alive %s — expected empty", owner,
                    describe(left.front()).c_str());
    }
    return left.empty();
}

bool GlObjectRegistry::assert_empty_for_label_prefix(std::string_view prefix) const {
    const auto left = select([&](auto& e) { return e.alive && e.label.starts_with(prefix); });
    if (!left.empty()) {
        TINDRAL_LOG(Error, Gl, "registry: label prefix \"%s\" still has alive %s — expected empty",
                    std::string(prefix).c_str(), describe(left.front()).c_str());
    }
    return left.empty();
}

void GlObjectRegistry::dump_alive() const {
    const auto entries = alive();
    TINDRAL_LOG(Info, Gl, "=== GL Object Registry: %zu alive objects ===", entries.size());
    for (const GlObjectEntry& entry : entries) {
        TINDRAL_LOG(Info, Gl, "  %s ctx=%p owner=%s frame=%d", describe(entry).c_str(),
                    entry.context, entry.owner_name.c_str(), entry.created_frame);
    }
}

void GlObjectRegistry::dump_by_owner(const char* owner_name) const {
    TINDRAL_LOG(Info, Gl, "=== GL Objects owned by %s ===", owner_name);
    // Compares the text of the names, not the pointers, and takes released entries as well as
    // living ones.
    for (const auto& entry : select([&](auto& e) { return e.owner_name == owner_name; })) {
        TINDRAL_LOG(Info, Gl, "  [%s] %s ctx=%p", entry.alive ? "ALIVE" : "RELEASED",
                    describe(entry).c_str(), entry.context);
    }
}

std::vector<GlObjectEntry> GlObjectRegistry::find_by_gl_name(GlObjectType type,
                                                             std::uint32_t gl_name) const {
    return select([&](auto& e) { return e.type == type && e.gl_name == gl_name; });
}

std::vector<GlObjectEntry> GlObjectRegistry::find_by_label(std::string_view prefix) const {
    // An empty prefix matches every label, which is how `snapshot` gets the whole list.
    return select([&](auto& e) { return e.label.starts_with(prefix); });
}

std::size_t GlObjectRegistry::total_count() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

std::vector<GlLabelStats> GlObjectRegistry::label_stats() const {
    const std::lock_guard lock(mutex_);
    std::vector<GlLabelStats> all;
    all.reserve(stats_.size());
    for (const auto& [label, stats] : stats_) {
        all.push_back(stats);
    }
    return all;
}

void GlObjectRegistry::clear() {
    const std::lock_guard lock(mutex_);
    // Objects that are still alive are forgotten too, so releasing one afterwards is logged and
    // counted as unregistered.
    entries_.clear();
    stats_.clear();
}

std::vector<GlObjectEntry> GlObjectRegistry::select(
    const std::function<bool(const GlObjectEntry&)>& wanted) const {
    const std::lock_guard lock(mutex_);
    std::vector<GlObjectEntry> found;
    // `wanted` runs with the non-recursive mutex held and must not call a locking method of the
    // registry. The copies keep the order of creation.
    std::ranges::copy_if(entries_, std::back_inserter(found), wanted);
    return found;
}

}  // namespace tindral::debug

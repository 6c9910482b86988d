#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "castway/resolve/resolve_models.hpp"
#include "castway/resolve/yt_dlp_command.hpp"
#include "castway/workers/worker_log.hpp"
#include "castway/workers/worker_table.hpp"

namespace tindral::plugin::castway {

/// Turns page URLs into playable streams by running yt-dlp in the background. Every request ends in
/// exactly one completion, also a cancelled one. All operations belong to the frame thread.
class YtDlpResolver {
public:
    YtDlpResolver(std::string ytdlp_path, WorkerLogCallback log,
                  std::chrono::milliseconds time_limit = kYtDlpTimeout);
    /// Stops every run and waits for it: a second or so for a program that ignores SIGTERM.
    ~YtDlpResolver();

    /// From now on every request fails at once with this reason, as a missing program's would.
    void set_unavailable(std::string reason) { unavailable_ = std::move(reason); }

    /// Leaves the session's earlier requests running.
    void resolve(const ResolveRequest& request, std::uint64_t session_id, std::uint64_t generation);
    void cancel(std::uint64_t session_id, std::uint64_t generation);
    void cancel_all() { workers_.cancel_all(); }
    void drain_completions(std::vector<ResolveCompletion>& out) { workers_.drain_completions(out); }

private:
    const std::string ytdlp_path_;
    const WorkerLog log_;
    const std::chrono::milliseconds time_limit_;
    std::string unavailable_;
    WorkerTable<WorkerKey, ResolveCompletion> workers_;
};

}  // namespace tindral::plugin::castway

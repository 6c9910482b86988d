#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "castway/artwork/artwork_cache.hpp"
#include "castway/workers/endpoints.hpp"
#include "castway/workers/worker_log.hpp"
#include "castway/workers/worker_table.hpp"

namespace tindral::plugin::castway {

struct ArtworkCompletion {
    std::string url;  ///< as it was requested
    bool ok = false;
    DecodedArtwork artwork;
};

/// Downloads and decodes each image on a thread of its own. Every operation belongs to the frame
/// thread. Cancelling gives up the requests under way at once, so destruction is prompt.
class ArtworkLoader {
public:
    static constexpr std::size_t kMaxDownloads = 4;
    // The addresses come from remote services, so an image beyond either limit is a failure.
    static constexpr std::size_t kMaxBodyBytes = std::size_t{8} << 20;
    static constexpr std::int64_t kMaxPixels = 3000 * 3000;

    ArtworkLoader(Endpoints endpoints, WorkerLogCallback log)
        : endpoints_(std::move(endpoints)), log_(std::move(log)) {}

    /// Ends in exactly one completion, unless it returns false: the URL is empty or all downloads
    /// are busy.
    bool request(const std::string& url);

    void cancel_all() { workers_.cancel_all(); }

    /// Replaces the content of `out`.
    void drain_completions(std::vector<ArtworkCompletion>& out) { workers_.drain_completions(out); }

private:
    std::optional<DecodedArtwork> download(const std::string& url, const CancelFlag& cancel) const;
    std::optional<DecodedArtwork> load(const std::string& url, const CancelFlag& cancel,
                                       const WorkerLog& log) const;

    Endpoints endpoints_;
    WorkerLog log_;
    WorkerTable<std::string, ArtworkCompletion> workers_;
};

/// The image if it is ready. Otherwise null, and its download is started if it is new and the
/// loader has room; ask again when the loader's next completions are in the cache.
const DecodedArtwork* find_or_request_artwork(ArtworkCache& cache, ArtworkLoader& loader,
                                              const std::string& url);

}  // namespace tindral::plugin::castway

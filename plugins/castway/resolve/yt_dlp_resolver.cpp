/*
 * Runs yt-dlp for a page URL on a worker and turns the way the run ended into a source or an
 * error. A request becomes a job in the worker table under its session and generation; the job
 * passes through run_ytdlp and FinishedRun, and to_completion packs the outcome for the frame
 * thread to drain. Jobs read the resolver's path, time limit and log from their worker, and these
 * members are const. A cancel reaches a job through its CancelFlag, which is looked at before the
 * run, handed to the process runner, and looked at again afterwards.
 */
#include "castway/resolve/yt_dlp_resolver.hpp"

#include <cinttypes>

#include "castway/resolve/yt_dlp_output.hpp"
#include "castway/workers/process_runner.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

using enum StreamErrorCategory;
using Outcome = Expected<ResolvedMediaSource, ResolveError>;

constexpr std::size_t kExcerptBytes = 500;

// Pairs each category with the text for the user and with whether a retry makes sense. Only
// NotFound and Refused quote the status: 404 with NotFound ends the message in " (HTTP 404)",
// while the other cases ignore it. A category without a case of its own gets the general failure.
ResolveError error_for(StreamErrorCategory category, std::optional<int> status = std::nullopt) {
    const auto error = [category](std::string message, bool retryable) {
        return ResolveError{
            .category = category, .message = std::move(message), .retryable = retryable};
    };
    const std::string quoted = status ? " (HTTP " + std::to_string(*status) + ")" : "";
    switch (category) {
        case NotFound:
            return error("Not found — the server has nothing at this address" + quoted, false);
        case Refused: return error("Refused by the server" + quoted, false);
        case UnsupportedUrl: return error("URL not supported or video unavailable", false);
        case AuthenticationRequired:
            return error("Authentication required — try enabling browser cookies", true);
        case RateLimited: return error("Rate limited by server — try again later", true);
        case Network: return error("Network error — check your connection", true);
        case Cancelled: return error("Resolve cancelled", false);
        default: return error("Failed to resolve URL", false);
    }
}

std::string describe(const ResolvedMediaSource& source) {
    std::string text =
        sdk::format("\"%s\" — %zu variants", source.title.c_str(), source.variants.size());
    // The default index may name no variant; the text then ends after the count.
    if (const StreamVariant* variant = source.variant(source.default_variant_index)) {
        text += ", default: " + variant->label;
    }
    return text;
}

std::string describe(WorkerKey key) {
    return sdk::format("session=%" PRIu64 " gen=%" PRIu64, key.session_id, key.generation);
}

/// A run of yt-dlp that has ended, and what to make of it.
struct FinishedRun {
    ProcessResult process;
    std::string elapsed;
    // Held by reference, so a FinishedRun must not outlive the log it was given; run_ytdlp keeps
    // it on its own stack.
    const WorkerLog& log;

    Outcome outcome(const std::string& url, bool cancelled) const {
        // The order of these checks decides which reason is reported. Cancelling comes first, so a
        // run that was stopped, or that ended well just as the cancel came, does not show up as a
        // failure of yt-dlp or as a result.
        if (cancelled) {
            return failure(error_for(Cancelled));
        }
        // Tested ahead of `ok`, so that an answer over the limit is never parsed. It is not
        // retryable, unlike the timeout below. The excerpt is left empty here because failure()
        // fills it in.
        if (process.output_too_large) {
            log.warn("Resolve gave up: " + process.error);
            return failure({ResolveFailed,
                            "yt-dlp's answer is too large to be read",
                            process.error,
                            {},
                            -1,
                            false});
        }
        if (process.timed_out) {
            log.warn("Resolve timed out after " + elapsed);
            return failure({ResolveFailed, "yt-dlp timed out", process.error, {}, -1, true});
        }
        return process.ok ? parse(url) : classify();
    }

    Outcome parse(const std::string& url) const {
        log.info(sdk::format("yt-dlp completed in %s, parsing JSON (%zu bytes)", elapsed.c_str(),
                             process.stdout_text.size()));
        Outcome source = parse_ytdlp_json(process.stdout_text, url);
        // A run that ended well can still fail here, when its output is not one JSON object. The
        // parser's own error is kept, and failure() adds what yt-dlp wrote to stderr.
        if (!source) {
            log.warn("JSON parse failed: " + source.error().detail);
            return failure(source.error());
        }
        log.info("Resolved: " + describe(*source) + " (" + elapsed + ")");
        return source;
    }

    Outcome classify() const {
        log.warn("Resolve failed (" + elapsed + "): " + process.error);
        // Category and status are both read from the same stderr text. The status only adds to the
        // message; it does not change the category or whether the error is retryable.
        ResolveError error = error_for(classify_ytdlp_stderr(process.stderr_text),
                                       http_status_in(process.stderr_text));
        error.detail = process.error;
        error.exit_code = process.exit_code;
        return failure(std::move(error));
    }

    Outcome failure(ResolveError error) const {
        // Errors made from a finished run pass through here, which is what gives them their
        // excerpt. A stderr shorter than 500 bytes is taken whole, and an empty one gives an empty
        // excerpt.
        error.stderr_excerpt = process.stderr_text.substr(0, kExcerptBytes);
        return unexpected(std::move(error));
    }
};

Outcome run_ytdlp(const std::vector<std::string>& command, const std::string& url,
                  const ProcessOptions& options, const WorkerLog& log) {
    // A cancel that arrives before the worker gets this far costs no process. There is no stderr
    // yet, so this error is built without FinishedRun.
    if (is_cancelled(options.cancel)) {
        return unexpected(ResolveError{Cancelled, "Resolve cancelled before starting"});
    }
    const auto start = std::chrono::steady_clock::now();
    log.info("Running: " + describe_command(command));
    ProcessResult process = run_process(command, options);
    // Dividing one duration by another gives a plain whole number, rounded down: 1.2348 s becomes
    // 1234.
    const auto elapsed = (std::chrono::steady_clock::now() - start) / std::chrono::milliseconds(1);
    const FinishedRun run{std::move(process), std::to_string(elapsed) + " ms", log};
    // The flag is read a second time, since it may have been raised while the process ran.
    return run.outcome(url, is_cancelled(options.cancel));
}

ResolveCompletion to_completion(WorkerKey key, Outcome outcome) {
    // Generation comes before session here, the reverse of WorkerKey. Both are 64-bit integers, so
    // swapping them would still compile and send the completion to the wrong request. The failed
    // flag is taken before the outcome is moved from.
    ResolveCompletion completion{key.generation, key.session_id, !outcome};
    if (outcome) {
        completion.source = *std::move(outcome);
    } else {
        completion.error = outcome.error();
    }
    return completion;
}

}  // namespace

YtDlpResolver::YtDlpResolver(std::string ytdlp_path, WorkerLogCallback log,
                             std::chrono::milliseconds time_limit)
    : ytdlp_path_(std::move(ytdlp_path)), log_(std::move(log)), time_limit_(time_limit) {}

YtDlpResolver::~YtDlpResolver() {
    // Jobs hold `this` and use the path, the time limit and the log, so they have to end before
    // any member is destroyed.
    workers_.shut_down();
    log_.info("Resolver destroyed, all workers joined");
}

void YtDlpResolver::resolve(const ResolveRequest& request, std::uint64_t session_id,
                            std::uint64_t generation) {
    const WorkerKey key{session_id, generation};
    // The key and the request are copied into the job, because resolve() returns while the job may
    // still be waiting or running.
    const auto job = [this, key, request](const CancelFlag& cancel) {
        return to_completion(key,
                             run_ytdlp(build_resolve_command(ytdlp_path_, request), request.url,
                                       {.timeout = time_limit_, .cancel = &cancel}, log_));
    };
    log_.info("Resolve started: " + describe(key) + " url=" + request.url);
    // The last argument is a complete failure under the same key, built on the calling thread and
    // independent of anything the job does.
    workers_.start(key, job, to_completion(key, unexpected(error_for(ResolveFailed))));
}

void YtDlpResolver::cancel(std::uint64_t session_id, std::uint64_t generation) {
    // Logged only if the table reports that it cancelled something, so a cancel for an unknown key
    // leaves no line.
    if (const WorkerKey key{session_id, generation}; workers_.cancel(key)) {
        log_.info("Resolve cancelled: " + describe(key));
    }
}

}  // namespace tindral::plugin::castway

/*
 * Turns what yt-dlp printed into the plugin's own values: its JSON into a media source with
 * variants, and its error text into a StreamErrorCategory. For the JSON, parse_ytdlp_json checks
 * that it holds an object, and read_source reads the top members, makes a variant of each format
 * and then picks the default among them. Members that are absent get a default value, so sparse
 * output still yields a source. For errors, classify_ytdlp_stderr weighs known phrases and the
 * HTTP status in a fixed order. No process is run here, and no state is kept between calls.
 */
#include "castway/resolve/yt_dlp_output.hpp"

#include <algorithm>

#include "base/json.hpp"

namespace tindral::plugin::castway {
namespace {

// How long a resolved source counts as fresh, measured from the moment of parsing and not from
// anything in the output.
constexpr std::chrono::minutes kLiveLifetime{30};
constexpr std::chrono::minutes kRecordedLifetime = std::chrono::hours{4};

/// Empty when the format has no such stream, or does not say.
std::string codec(const Json& format, const char* key) {
    std::string name = member_or(format, key, "");
    return name == "none" ? "" : name;
}

// With height 1080 and codecs "avc1" and "mp4a" the label is "1080p avc1+mp4a", and without the
// sound "1080p avc1 (video only)". Sound alone at 128 kbps gives "audio opus 128k". A format that
// has no height and is not audio only shows its format_id.
std::string variant_label(const StreamVariant& variant, const std::string& video_codec,
                          const std::string& audio_codec) {
    if (variant.audio_only) {
        const int rate = variant.bitrate_kbps;
        return "audio " + audio_codec + (rate > 0 ? " " + std::to_string(rate) + "k" : "");
    }
    if (variant.height < 1) {
        return variant.format_id;
    }
    std::string label = std::to_string(variant.height) + "p";
    if (!video_codec.empty()) {
        label += " " + video_codec + (variant.video_only ? " (video only)" : "+" + audio_codec);
    }
    return label;
}

// The two named headers are matched by exact spelling; other text headers keep their order in the
// list. A "Cookie" header goes into that list too, and the cookies field stays empty. Values that
// are not text are dropped.
HttpAuthContext read_http_context(const Json& headers) {
    HttpAuthContext http;
    for (const auto& [name, value] : headers.items()) {
        const auto text = json_as<std::string>(value);
        if (!text) {
            continue;
        }
        if (name == "User-Agent") {
            http.user_agent = *text;
        } else if (name == "Referer") {
            http.referer = *text;
        } else {
            http.headers.emplace_back(name, *text);
        }
    }
    return http;
}

StreamVariant read_variant(const Json& format, std::size_t index, bool is_live) {
    const std::string video_codec = codec(format, "vcodec");
    const std::string audio_codec = codec(format, "acodec");
    // When neither codec is known, both flags at the end are false, so the variant counts as one
    // with picture and sound. That lets a direct link that names no codecs become the default.
    StreamVariant variant{
        .format_id = member_or(format, "format_id", ""),
        .manifest_url = member_or(format, "manifest_url", ""),
        .url = member_or(format, "url", ""),
        .http = read_http_context(object_member(format, "http_headers")),
        .width = member_or(format, "width", 0),
        .height = member_or(format, "height", 0),
        .fps = member_or(format, "fps", 0.0),
        .bitrate_kbps = member_or(format, "tbr", 0),
        .is_live = is_live,
        .seekable = !is_live,
        .audio_only = video_codec.empty() && !audio_codec.empty(),
        .video_only = audio_codec.empty() && !video_codec.empty(),
    };
    // The position makes up for a missing format_id: the third variant becomes "fmt_2". The
    // format_id itself stays empty, so such a variant cannot match a requested format.
    variant.id = !variant.format_id.empty() ? variant.format_id : "fmt_" + std::to_string(index);
    variant.label = variant_label(variant, video_codec, audio_codec);
    return variant;
}

/// What yt-dlp itself would download, as long as that has sound; else the best that is left.
int default_variant(const std::vector<StreamVariant>& variants, const Json& requested_formats) {
    // For separate streams yt-dlp lists several requested formats. If "v" is video only and "a" is
    // audio only, "v" is passed over and the index of "a" is returned.
    for (const Json& requested : requested_formats) {
        const std::string id = member_or(requested, "format_id", "");
        const auto named = std::ranges::find_if(
            variants, [&](auto& v) { return !id.empty() && v.format_id == id && !v.video_only; });
        if (named != variants.end()) {
            return static_cast<int>(named - variants.begin());
        }
    }
    // yt-dlp orders formats from worst to best, so the last match is the best one. Variants with
    // both picture and sound come first, then those with a manifest, then simply the last. With no
    // variants the result is 0 - 1 = -1.
    return last_variant(variants, [](auto& v) { return !v.audio_only && !v.video_only; })
        .value_or(last_variant(variants, [](auto& v) {
                      return !v.manifest_url.empty();
                  }).value_or(static_cast<int>(variants.size()) - 1));
}

ResolvedMediaSource read_source(const Json& root, const std::string& requested_url) {
    ResolvedMediaSource source{
        .requested_url = requested_url,
        .webpage_url = member_or(root, "webpage_url", ""),
        .title = member_or(root, "title", ""),
        .channel = member_or(root, "channel", ""),
        .thumbnail_url = member_or(root, "thumbnail", ""),
        .is_live = member_or(root, "is_live", false),
        .duration_seconds = member_or(root, "duration", 0.0),
        .resolved_at = std::chrono::steady_clock::now(),
    };
    if (source.channel.empty()) {
        source.channel = member_or(root, "uploader", "");
    }
    for (const Json& format : array_member(root, "formats")) {
        // Entries that are not objects are skipped without using up a position, since the index is
        // the number of variants so far. The live flag belongs to the whole source and is passed
        // to each variant.
        if (format.is_object()) {
            source.variants.push_back(read_variant(format, source.variants.size(), source.is_live));
        }
    }
    // A direct link to a file comes with its one address at the top, and no list of formats.
    if (source.variants.empty() &&
        (!member_or(root, "url", "").empty() || !member_or(root, "manifest_url", "").empty())) {
        source.variants.push_back(read_variant(root, 0, source.is_live));
    }
    // The result is an index into the variants, so the list must be complete and keep its order
    // from here on.
    source.default_variant_index =
        default_variant(source.variants, array_member(root, "requested_formats"));
    source.expires_at = source.resolved_at + (source.is_live ? kLiveLifetime : kRecordedLifetime);
    return source;
}

YtDlpParseResult parse_failure(const char* message, const char* detail) {
    return unexpected(ResolveError{StreamErrorCategory::ResolveFailed, message, detail});
}

}  // namespace

// Only text that does not parse or is not an object is an error. An object with neither formats
// nor an address succeeds with no variants and a default index of -1, which the caller must allow
// for.
YtDlpParseResult parse_ytdlp_json(std::string_view json, const std::string& requested_url) {
    const auto root = parse_json(json);
    if (!root) {
        return parse_failure("Failed to parse yt-dlp output as JSON",
                             "json::parse returned discarded");
    }
    if (!root->is_object()) {
        return parse_failure("yt-dlp returned unexpected JSON (not an object)",
                             "Top-level JSON is not an object");
    }
    return read_source(*root, requested_url);
}

// Reads the three characters after the first "HTTP Error ": "HTTP Error 403: Forbidden" gives 4 *
// 100 + 0 * 10 + 3 = 403. Text cut short after "HTTP Error 40" gives nothing, and later
// occurrences are not looked at.
std::optional<int> http_status_in(std::string_view error_output) {
    constexpr std::string_view kSign = "HTTP Error ";
    const std::size_t at = error_output.find(kSign);
    const std::string_view digits = at == std::string_view::npos
                                        ? std::string_view()
                                        : error_output.substr(at + kSign.size()).substr(0, 3);
    if (digits.size() != 3 ||
        !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
}

namespace {

/// What a refusal means: a server that is busy or failing may answer later, one that has nothing
/// there or forbids it will answer the same.
std::optional<StreamErrorCategory> category_of_status(int status) {
    using enum StreamErrorCategory;
    // The single codes must be tested before the ranges: 429, 404, 410 and 408 are all at least
    // 400 and would otherwise end as Refused.
    if (status == 429) {
        return RateLimited;
    }
    if (status == 404 || status == 410) {
        return NotFound;
    }
    if (status == 408 || status >= 500) {
        return Network;
    }
    return status >= 400 ? std::optional(Refused) : std::nullopt;
}

}  // namespace

StreamErrorCategory classify_ytdlp_stderr(std::string_view error_output) {
    using enum StreamErrorCategory;
    // One message often holds several of these. The first row that occurs decides, and a server's
    // status comes after the site's own words for the trouble.
    constexpr std::pair<std::string_view, StreamErrorCategory> kWords[] = {
        {"Video unavailable", UnsupportedUrl},
        {"Sign in", AuthenticationRequired},
        {"Login required", AuthenticationRequired},
    };
    constexpr std::pair<std::string_view, StreamErrorCategory> kSigns[] = {
        {"Unsupported URL", UnsupportedUrl},
        {"Requested format is not available", ResolveFailed},
        {"Unable to download", Network},
        {"urlopen error", Network},
    };
    for (const auto& [sign, category] : kWords) {
        if (error_output.find(sign) != std::string_view::npos) {
            return category;
        }
    }
    // Comes before the general signs because those often share a line with a status: "Unable to
    // download webpage: HTTP Error 404" is NotFound here, but would be Network below. A status
    // under 400 has no category and leaves the decision to the signs.
    if (const auto status = http_status_in(error_output)) {
        if (const auto category = category_of_status(*status)) {
            return *category;
        }
    }
    for (const auto& [sign, category] : kSigns) {
        if (error_output.find(sign) != std::string_view::npos) {
            return category;
        }
    }
    // Also the answer for empty text, so a failed run that printed nothing still gets a category.
    return ResolveFailed;
}

}  // namespace tindral::plugin::castway

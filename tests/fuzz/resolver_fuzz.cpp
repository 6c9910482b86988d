// What yt-dlp prints about a page, and the choice that is made from it.
#include "castway/playback/input_options.hpp"
#include "castway/playback/variant_choice.hpp"
#include "castway/resolve/media_open_request.hpp"
#include "castway/resolve/yt_dlp_output.hpp"
#include "fuzz/fuzz.hpp"

namespace tindral::test {
namespace {

/// Each header that is passed on ends in one "\r\n", and nothing else breaks a line.
bool keeps_to_its_lines(const plugin::MediaOpenRequest& request) {
    auto options = plugin::input_options(request);
    std::string text = options["headers"];
    for (const auto& [name, value] : request.http.headers) {
        const std::string line = std::string(name).append(": ").append(value);
        if (line.find_first_of("\r\n") == std::string::npos && text.starts_with(line + "\r\n")) {
            text.erase(0, line.size() + 2);
        }
    }
    return text.empty() &&
           (options["user_agent"] + options["referer"]).find_first_of("\r\n") == std::string::npos;
}

}  // namespace

void fuzz_one(const std::string& input) {
    using namespace plugin::castway;
    classify_ytdlp_stderr(input);
    const YtDlpParseResult source = parse_ytdlp_json(input, "https://example.invalid/page");
    if (!source) {
        return;
    }
    using enum QualityPolicy;
    for (const QualityPolicy policy : {Auto, Best, P1080, P720, Audio}) {
        const std::optional<int> index = select_variant_for_policy(*source, policy).index;
        if (!index) {
            continue;
        }
        const plugin::MediaOpenRequest request =
            build_media_open_request(source->variants.at(*index), source->title);
        require(!request.url.empty(), "the chosen variant has an address");
        require(keeps_to_its_lines(request), "no header, user agent or referer adds a line");
    }
}

}  // namespace tindral::test

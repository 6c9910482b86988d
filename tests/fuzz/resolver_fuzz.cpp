// What yt-dlp prints about a page, and the choice that is made from it.
#include "castway/playback/variant_choice.hpp"
#include "castway/resolve/media_open_request.hpp"
#include "castway/resolve/yt_dlp_output.hpp"
#include "fuzz/fuzz.hpp"

namespace tindral::test {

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
        std::string header_text = request.http.user_agent + request.http.referer;
        for (const auto& [name, value] : request.http.headers) {
            header_text += name + value;
        }
        require(header_text.find_first_of("\r\n") == std::string::npos,
                "no header holds a line break");
    }
}

}  // namespace tindral::test

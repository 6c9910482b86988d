// The answers to a search: from the three web services, and from yt-dlp.
#include "castway/search/soundcloud_search_provider.hpp"
#include "castway/search/twitch_search_provider.hpp"
#include "castway/search/youtube_search_provider.hpp"
#include "castway/search/youtube_ytdlp_search_provider.hpp"
#include "fuzz/fuzz.hpp"

namespace tindral::test {

void fuzz_one(const std::string& input) {
    using namespace plugin::castway;
    constexpr const char* kCredential = "s3cr3t";
    // The providers are built once and serve every input.
    static const YouTubeSearchProvider youtube({}, kCredential);
    static const TwitchSearchProvider twitch({}, "client", kCredential);
    static const SoundCloudSearchProvider soundcloud({}, kCredential);

    const WebSearchProvider* const providers[] = {&youtube, &twitch, &soundcloud};
    for (const WebSearchProvider* provider : providers) {
        // Any result will do for a status of 200; the input only has to be parsed without a crash
        // or a sanitizer report.
        std::ignore = provider->parse_response({.status = 200, .body = input});
        const SearchError refusal =
            provider->parse_response({.status = 403, .body = input}).error();
        // Joining message and detail lets one search cover both. Twitch's client id is not
        // searched for, only the credential.
        require((refusal.message + refusal.detail).find(kCredential) == std::string::npos,
                "an error holds no credential");
    }
    // No credential is involved here, so the result is dropped.
    parse_ytdlp_search({}, input);
}

}  // namespace tindral::test

/*
 * Feeds JSON in the shape that yt-dlp prints to parse_ytdlp_json and checks the source it gives:
 * variants, labels, default variant and expiry, and the open request built from a variant. Many
 * inputs hold values of the wrong type, which are passed over without failing the parse. The last
 * test is separate and covers the names and the cycle of the quality policies.
 */
#include "castway/resolve/yt_dlp_output.hpp"

#include <gmock/gmock.h>

#include "castway/resolve/media_open_request.hpp"

namespace tindral::plugin::castway {
namespace {

using namespace std::chrono_literals;

// Dereferences the result unchecked, so it is for text that parses. Failures are tested on
// parse_ytdlp_json itself.
ResolvedMediaSource parse(const std::string& json) {
    return *parse_ytdlp_json(json, "asked");
}

TEST(YtDlpOutput, ALiveSourceBecomesAnOpenRequest) {
    const auto source = parse(R"({"title": "T", "channel": "", "uploader": "U", "is_live": true,
        "formats": [7, {"url": "direct", "manifest_url": "manifest", "width": 1280.7,
            "http_headers": {"X-B": "2", "User-Agent": "UA", "Referer": "R", "A": "1", "N": 3}}]})");
    EXPECT_EQ(source.channel, "U");
    // A live source is kept for 30 minutes, against the 4 hours of one that is not live.
    EXPECT_EQ(source.expires_at - source.resolved_at, 30min);
    ASSERT_EQ(source.variants.size(), 1U);
    // The 7 in front is no object and takes no number, so the format after it is fmt_0.
    EXPECT_EQ(source.variants[0].id, "fmt_0");
    // The fraction is cut off, not rounded: 1280.7 gives 1280.
    EXPECT_EQ(source.variants[0].width, 1280);

    const MediaOpenRequest request = build_media_open_request(source.variants[0], source.title);
    EXPECT_EQ(request.url, "manifest");
    // User-Agent and Referer move to fields of their own, the other headers are sorted by name,
    // and N is dropped because its value is a number.
    EXPECT_EQ(request.http, (HttpAuthContext{"UA", "R", "", {{"A", "1"}, {"X-B", "2"}}}));
    EXPECT_TRUE(request.force_network);
    EXPECT_FALSE(request.seekable);
}

TEST(YtDlpOutput, AnAddressAtTheTopWithoutFormatsIsTheOneVariant) {
    // The address at the top counts only when the list gives no variant. An empty list and [7]
    // fall back to it, while in the fourth case the two addresses still make one variant, not two.
    // An empty address counts as none.
    const std::pair<std::string, std::size_t> cases[] = {
        {R"("url": "http://h/a.ts", "format_id": "0", "http_headers": {"Referer": "R"})", 1},
        {R"("formats": [], "url": "http://h/a.ts")", 1},
        {R"("formats": [7], "manifest_url": "http://h/a.m3u8")", 1},
        {R"("formats": [{"url": "http://h/b.ts"}], "url": "http://h/a.ts")", 1},
        {R"("url": "")", 0},
        {R"("title": "nothing to play")", 0},
    };
    for (const auto& [fields, count] : cases) {
        const auto source = parse("{" + fields + "}");
        ASSERT_EQ(source.variants.size(), count) << fields;
        if (count > 0) {
            EXPECT_EQ(source.default_variant_index, 0) << fields;
            EXPECT_THAT(build_media_open_request(source.variants[0], "").url,
                        testing::StartsWith("http://h/"));
        }
    }
    const auto direct = parse(R"({"url": "http://h/a.ts", "http_headers": {"Referer": "R"}})");
    EXPECT_EQ(direct.variants[0].http.referer, "R");
}

TEST(YtDlpOutput, LabelsSayWhatAVariantHolds) {
    // The bit rate is cut to a whole number, 128.9 to 128k, and left out when it is far too large,
    // as 1e99 is. A height given as text is ignored, so the last label falls back to the format's
    // id.
    const std::pair<std::string, const char*> cases[] = {
        {R"("vcodec": "none", "acodec": "opus", "tbr": 128.9)", "audio opus 128k"},
        {R"("acodec": "opus", "tbr": 1e99)", "audio opus"},
        {R"("vcodec": "avc1", "acodec": "mp4a", "height": 1080)", "1080p avc1+mp4a"},
        {R"("vcodec": "vp9", "acodec": "none", "height": 720)", "720p vp9 (video only)"},
        {R"("height": 480)", "480p"},
        {R"("height": "480", "format_id": "hls-1")", "hls-1"},
    };
    for (const auto& [format, label] : cases) {
        EXPECT_EQ(parse(R"({"formats": [{)" + format + "}]}").variants.at(0).label, label);
    }
}

TEST(YtDlpOutput, TheDefaultIsWhatWasRequestedOrTheBestThatIsLeft) {
    const std::string split =
        R"({"format_id": "a", "acodec": "x"}, {"format_id": "v", "vcodec": "x"})";
    // An empty object makes no variant, so in the first two cases a is 0 and v is 1. The first
    // requested format that can be found wins. Without one, video beats audio, and an entry with a
    // manifest beats both, even if it holds only audio. -1 means that there are no variants.
    const std::pair<std::string, int> cases[] = {
        {"[{}, " + split + R"(], "requested_formats": [1, {"format_id": "v"}, {"format_id": "a"}])",
         1},
        {"[{}, {}, " + split + R"(], "requested_formats": [{"format_id": "gone"}])", 1},
        {R"([{"acodec": "x", "manifest_url": "m"}, )" + split + "]", 0},
        {"[" + split + "]", 1},
        {R"("none")", -1},
    };
    for (const auto& [formats, index] : cases) {
        EXPECT_EQ(parse(R"({"formats": )" + formats + "}").default_variant_index, index) << formats;
    }
}

TEST(YtDlpOutput, OnlyATextThatIsNotOneObjectFails) {
    EXPECT_EQ(parse_ytdlp_json("{}\n{}", "").error().message,
              "Failed to parse yt-dlp output as JSON");
    EXPECT_EQ(parse_ytdlp_json("[]", "").error().message,
              "yt-dlp returned unexpected JSON (not an object)");

    // Each value has the wrong type, yet the parse succeeds. The number 1 is not true, so the
    // source counts as not live and gets the longer expiry.
    const auto source = parse(R"({"title": 1, "is_live": 1, "duration": "long"})");
    EXPECT_FALSE(source.is_live);
    EXPECT_EQ(source.expires_at - source.resolved_at, 4h);
}

TEST(StreamModels, QualityPoliciesCycleAndSurviveTheirNames) {
    std::string names;
    QualityPolicy policy = quality_policy_from_string("best");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(quality_policy_from_string(quality_policy_name(policy)), policy);
        names += quality_policy_name(policy) + std::string(" ");
        policy = cycle_quality_policy(policy);
    }
    EXPECT_EQ(names, "best 1080p 720p audio auto ");
    // Names are matched by exact case. An unknown name leads to Auto, and so does cycling from a
    // value outside the enumeration.
    EXPECT_EQ(quality_policy_from_string("AUDIO"), QualityPolicy::Auto);
    EXPECT_EQ(cycle_quality_policy(QualityPolicy{255}), QualityPolicy::Auto);
}

}  // namespace
}  // namespace tindral::plugin::castway

/*
 * Runs the artwork loader against local HTTP and HTTPS servers, and checks the cache that keeps
 * its pictures. A request is either refused at once or ends in a completion, successful or not,
 * and its log line is expected to be there by then. The servers answer on threads of their own, so
 * what they share with a test is atomic or queued. The cache tests need no network and work with
 * made-up pictures.
 */
#include <gmock/gmock.h>

#include <span>

#include "castway/artwork/artwork_loader.hpp"
#include "castway/search/completions.hpp"
#include "castway/workers/concurrent_queue.hpp"
#include "castway/workers/trickling_server.hpp"
#include "support/web_server.hpp"

namespace tindral::plugin::castway {
namespace {

using testing::ElementsAre;

/// The header of an uncompressed bitmap with three bytes to a pixel.
std::string bitmap_header(int width, int height) {
    // Writes the lowest byte first: 54 in four bytes is 36 00 00 00 in hexadecimal.
    const auto little_endian = [](std::uint64_t value, int size) {
        std::string bytes;
        for (int index = 0; index < size; ++index) {
            bytes += static_cast<char>(value >> (8 * index) & 0xFF);
        }
        return bytes;
    };
    constexpr int kHeaderSize = 54;
    // Each row is padded to a multiple of four bytes, so 3 pixels take 12 bytes and not 9. The
    // product is formed in 64 bits because 30000x30000 needs 2,700,000,000 bytes, more than an int
    // can hold.
    const std::uint64_t pixel_bytes = std::uint64_t{(width * 3U + 3) / 4 * 4} * height;
    // The fields add up to 54 bytes: 14 for the file header and 40 for the picture header, whose
    // last 16 bytes may stay zero.
    return "BM" + little_endian(kHeaderSize + pixel_bytes, 4) + little_endian(0, 4) +
           little_endian(kHeaderSize, 4) + little_endian(kHeaderSize - 14, 4) +
           little_endian(width, 4) + little_endian(height, 4) + little_endian(1, 2) +
           little_endian(24, 2) + little_endian(0, 4) + little_endian(pixel_bytes, 4) +
           std::string(16, '\0');
}

/// A picture of one colour, in the simplest format that the loader takes.
std::string picture(int width, int height) {
    std::string bytes = bitmap_header(width, height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            bytes += "\x30\x20\x10";  // blue, green, red
        }
        // Must agree with the row size in the header: width 3 needs 3 bytes of padding. The outer
        // remainder turns 4 into 0 for a width such as 4, whose rows are already full.
        bytes.append((4 - width * 3 % 4) % 4, '\0');
    }
    return bytes;
}

class Artwork : public testing::Test {
protected:
    // Both servers answer through this function, so a path means the same over HTTP and HTTPS. The
    // "to" parameter is looked at before the table of paths and makes any path redirect.
    void serve(const httplib::Request& request, httplib::Response& response) {
        const std::map<std::string, std::string> bodies = {{"/", picture(3, 2)},
                                                           {"/vi/x/a.jpg", picture(4, 4)},
                                                           {"/new-t500x500.jpg", picture(5, 5)},
                                                           {"/old-large.jpg", picture(1, 1)},
                                                           {"/page", "<html>"},
                                                           {"/large", picture(1000, 500)},
                                                           {"/huge", bitmap_header(30000, 30000)}};
        // Keeps the download open until the test sets the flag. The path has no picture, so the
        // answer is then a 404.
        if (request.path == "/held") {
            EXPECT_TRUE(test::wait_until([&] { return released.load(); }));
        }
        if (request.has_param("to")) {
            response.set_redirect(request.get_param_value("to"));
        } else if (request.path == "/long") {
            // The picture in front pushes the body just past the limit.
            response.body = picture(1, 1) + std::string(ArtworkLoader::kMaxBodyBytes, ' ');
        } else if (bodies.contains(request.path)) {
            response.body = bodies.at(request.path);
        } else {
            response.status = 404;
        }
    }

    std::vector<ArtworkCompletion> wait_for(std::size_t count) {
        return wait_for_completions<ArtworkCompletion>(loader, count);
    }

    // Repeats the request until the loader has room for it. The next completion is taken as the
    // answer, so no other download may be pending.
    ArtworkCompletion download(const std::string& url) {
        EXPECT_TRUE(test::wait_until([&] { return loader.request(url); }));
        return wait_for(1).at(0);
    }

    // Empties the queue, so each case sees just the lines written since the last call.
    std::vector<std::string> take_log() {
        std::vector<std::string> lines;
        log.swap_out(lines);
        return lines;
    }

    // Set by the test and read on the servers' threads.
    std::atomic<bool> released = false;
    ConcurrentQueue<std::string> log;
    test::CertificateAuthority authority;
    test::WebServer plain{std::bind_front(&Artwork::serve, this)};
    test::WebServer secure{authority, std::bind_front(&Artwork::serve, this)};
    // Declared last and so destroyed first: its workers stop while the log and the servers they
    // use still exist. The secure server stands in for the YouTube image host, and its certificate
    // is accepted through the test authority's file.
    ArtworkLoader loader{{.youtube_images = secure.origin(), .ca_file = authority.ca_file()},
                         [this](WorkerLogLevel, const char* text) { log.push(text); }};
};

TEST_F(Artwork, LoadsOverHttpAndHttpsThroughRedirectsAndBetterVariants) {
    const std::pair<std::string, const char*> cases[] = {
        {plain.origin(), "3x2"},
        {secure.url("/"), "3x2"},
        {secure.url("/moved?to=/vi/x/a.jpg"), "4x4"},
        {plain.url("/moved?to=" + secure.url("/")), "3x2"},
        {secure.url("/vi_webp/x/a.webp"), "4x4"},
        {plain.url("/new-large.jpg"), "5x5"},
        {plain.url("/old-large.jpg"), "1x1"},
    };
    // The WebP address is swapped for the JPEG under /vi/, and "-large" for the bigger
    // "-t500x500". Where the bigger one does not exist, as for /old-large.jpg, the address asked
    // for is loaded after all.
    for (const auto& [url, size] : cases) {
        const ArtworkCompletion done = download(url);
        ASSERT_TRUE(done.ok) << url;
        EXPECT_EQ(std::to_string(done.artwork.width) + "x" + std::to_string(done.artwork.height),
                  size);
        // The completion names the address that was requested, not the one a redirect or a better
        // variant led to, so the caller can match the two.
        EXPECT_EQ(done.url, url);
        // The bitmap stores blue first, while the result has red first and an alpha byte. The last
        // pixel would also come out wrong if row padding were read as colour.
        EXPECT_THAT(std::span(done.artwork.pixels).last(4), ElementsAre(0x10, 0x20, 0x30, 0xFF));
    }
    EXPECT_THAT(take_log(), testing::Each(testing::StartsWith("Artwork loaded: ")));
}

TEST_F(Artwork, EachFailureIsACompletionAndOneWarning) {
    // Its certificate comes from a different authority than the one the loader was given.
    const test::WebServer untrusted(test::CertificateAuthority(),
                                    test::answer_with(200, picture(1, 1)));
    const std::pair<std::string, std::string> cases[] = {
        {"file:///etc/passwd", "fetch failed: Invalid URL scheme (not http/https)"},
        {"https://", "fetch failed: Invalid URL scheme (not http/https)"},
        {plain.url("/vi_webp/x/a.webp"), "fetch failed: HTTP 404 from " + plain.origin().substr(7)},
        {untrusted.url("/"), "fetch failed: HTTPS request failed: SSLServerVerification"},
        {plain.url("/long"), "fetch failed: HTTP request failed: Response too large"},
        {plain.url("/page"), "decode failed (6 bytes): unknown image type"},
        {plain.url("/huge"), "decode failed (54 bytes): image too large (30000x30000)"},
    };
    for (const auto& [url, warning] : cases) {
        EXPECT_FALSE(download(url).ok) << url;
        // Exactly one line for each failure, so nothing is reported twice.
        EXPECT_THAT(take_log(), ElementsAre("Artwork " + warning));
    }
}

TEST_F(Artwork, ADownloadThatTricklesIsGivenUpAtOnceOnCancelAndAtDestruction) {
    using Clock = std::chrono::steady_clock;
    const test::TricklingServer trickling;
    ASSERT_TRUE(loader.request(trickling.url("/moved")));
    // The second request shows that the redirect was followed, so the cancel hits the download
    // behind it.
    ASSERT_TRUE(test::wait_until([&] { return trickling.request_count() == 2; }));
    auto cancelled_at = Clock::now();
    loader.cancel_all();
    EXPECT_FALSE(wait_for(1).at(0).ok);
    EXPECT_LT(Clock::now() - cancelled_at, std::chrono::seconds(1));
    EXPECT_THAT(take_log(), ElementsAre("Artwork fetch failed: Cancelled"));

    {
        // A second loader, so that it can be destroyed while its download is running. The third
        // request counted below is its own.
        ArtworkLoader quitting({}, {});
        ASSERT_TRUE(quitting.request(trickling.url("/")));
        ASSERT_TRUE(test::wait_until([&] { return trickling.request_count() == 3; }));
        cancelled_at = Clock::now();
    }
    EXPECT_LT(Clock::now() - cancelled_at, std::chrono::seconds(2));
}

TEST_F(Artwork, FourDownloadsRunAtATimeAndARefusedOneCanBeAskedForAgain) {
    ArtworkCache cache;
    EXPECT_FALSE(loader.request(""));
    // The loader does not merge requests for the same address, so these take up all four places.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(loader.request(plain.url("/held")));
    }
    ASSERT_TRUE(test::wait_until([&] { return plain.requests().size() == 4; }));
    // The refusal must not leave the address marked as loading, or nothing would ever ask for it
    // again.
    EXPECT_EQ(find_or_request_artwork(cache, loader, plain.url("/")), nullptr);
    EXPECT_EQ(cache.status(plain.url("/")), ArtworkStatus::Unknown);

    // Cancelled before the servers let go, since otherwise the 404 could arrive first and be
    // logged instead.
    loader.cancel_all();
    released = true;
    wait_for(4);
    EXPECT_THAT(take_log(), testing::Each("Artwork fetch failed: Cancelled"));
    EXPECT_TRUE(download(plain.url("/")).ok);
}

TEST_F(Artwork, ALargePictureIsKeptAtTheSizeItIsDrawn) {
    const ArtworkCompletion done = download(plain.url("/large"));
    ASSERT_TRUE(done.ok);
    // The longer side shrinks from 1000 to 720 and the other in proportion, from 500 to 360.
    EXPECT_EQ(std::pair(done.artwork.width, done.artwork.height), std::pair(720, 360));
    EXPECT_EQ(done.artwork.pixels.size(), 720U * 360 * 4);
    EXPECT_THAT(std::span(done.artwork.pixels).last(4), ElementsAre(0x10, 0x20, 0x30, 0xFF));
}

TEST(ArtworkCache, HoldsNoMoreBytesThanItsCapacity) {
    ArtworkCache cache;
    // One picture takes 2,073,600 bytes. All 128 would fit by number, as the next test shows, so
    // the first can only have been dropped for its bytes.
    const std::size_t picture_bytes = std::size_t{720} * 720 * 4;
    for (int i = 0; i < 128; ++i) {
        cache.insert(
            std::to_string(i),
            {.width = 720, .height = 720, .pixels = std::vector<std::uint8_t>(picture_bytes)});
        EXPECT_LE(cache.bytes(), ArtworkCache::kByteCapacity);
    }
    EXPECT_EQ(cache.status("0"), ArtworkStatus::Unknown);
    EXPECT_EQ(cache.status("127"), ArtworkStatus::Ready);
    cache.insert("127", {});
    // Replacing an entry must subtract the old picture's bytes, or the total would drift upwards
    // and push out pictures for no reason.
    EXPECT_LE(cache.bytes(), ArtworkCache::kByteCapacity - picture_bytes) << "a replaced picture";
}

TEST(ArtworkCache, ForgetsWhatWasLookedUpLeastRecently) {
    ArtworkCache cache;
    cache.mark_failed("failed");
    EXPECT_EQ(cache.lookup("failed"), nullptr);
    // With the failed address this makes 129 entries, one more than the cache holds, so the oldest
    // has to go.
    for (int i = 1; i <= 128; ++i) {
        cache.insert(std::to_string(i), {.width = i});
    }
    EXPECT_EQ(cache.status("failed"), ArtworkStatus::Unknown);
    // This lookup makes "1" the most recent, which leaves "2" as the oldest. Asking for a status
    // does not count as use, so "2" stays first in line.
    EXPECT_EQ(cache.lookup("1")->width, 1);
    EXPECT_EQ(cache.status("2"), ArtworkStatus::Ready);

    // Two new entries push out "2" and "3". An address that is still loading takes up a place like
    // any other.
    cache.mark_loading("loading");
    cache.insert("new", {});
    for (const auto& [url, status] : {std::pair{"1", ArtworkStatus::Ready},
                                      {"2", ArtworkStatus::Unknown},
                                      {"3", ArtworkStatus::Unknown},
                                      {"4", ArtworkStatus::Ready},
                                      {"loading", ArtworkStatus::Loading}}) {
        EXPECT_EQ(cache.status(url), status) << url;
    }
}

}  // namespace
}  // namespace tindral::plugin::castway

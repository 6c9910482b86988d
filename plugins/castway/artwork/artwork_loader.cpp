/*
 * Turns an image URL into decoded pixels on a worker thread. `request` starts a job that rewrites
 * the URL to a better variant, fetches it within time and size limits, decodes it and shrinks it.
 * The result comes back as a completion under the URL first asked for, so it matches the cache's
 * key. `find_or_request_artwork` joins loader and cache: the cache's status decides whether a
 * download starts.
 */
#include "castway/artwork/artwork_loader.hpp"

#include <algorithm>
#include <array>

#include "castway/workers/http_client.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

using namespace std::chrono_literals;

/// Enough for the status and a host of ordinary length.
constexpr std::size_t kMaxRefusalBytes = 63;
/// Artwork is drawn in list rows and the hero area, neither of them larger than this.
constexpr int kLargestSide = 720;

/// Each pixel the mean of the pixels that it covers.
Image shrink_to_fit(Image image, int longest) {
    const int side = std::max(image.width, image.height);
    // Images are never enlarged. An image without pixels returns here too, before `side` is used
    // as a divisor.
    if (side <= longest) {
        return image;
    }
    const auto scaled = [&](int length) {
        // At a limit of 720, 1920x1080 becomes 720x405. The minimum of 1 matters for thin images:
        // 5000x2 would otherwise get a height of 2 * 720 / 5000 = 0.
        return std::max(1, static_cast<int>(static_cast<long>(length) * longest / side));
    };
    Image small{scaled(image.width), scaled(image.height), {}};
    small.pixels.resize(static_cast<std::size_t>(small.width) * small.height * Image::kChannels);
    for (int y = 0; y < small.height; ++y) {
        // Each target row covers a block of source rows, and each block starts where the previous
        // one ended. From 1080 to 405 rows, row 0 covers 0 and 1, and row 1 covers 2 to 4. The
        // lower bound of one row keeps the divisor `count` above zero.
        const int top = static_cast<int>(static_cast<long>(y) * image.height / small.height);
        const int bottom = std::max(
            top + 1, static_cast<int>(static_cast<long>(y + 1) * image.height / small.height));
        for (int x = 0; x < small.width; ++x) {
            const int left = static_cast<int>(static_cast<long>(x) * image.width / small.width);
            const int right = std::max(
                left + 1, static_cast<int>(static_cast<long>(x + 1) * image.width / small.width));
            std::array<long, Image::kChannels> sum{};
            for (int row = top; row < bottom; ++row) {
                // Rows lie one after another without padding, so the pointer is set anew for each
                // row and then just advances through the block's columns and channels.
                const std::uint8_t* pixel =
                    &image.pixels[(static_cast<std::size_t>(row) * image.width + left) *
                                  Image::kChannels];
                for (int column = left; column < right; ++column) {
                    for (int channel = 0; channel < Image::kChannels; ++channel) {
                        sum.at(channel) += *pixel++;
                    }
                }
            }
            const long count = static_cast<long>(bottom - top) * (right - left);
            std::uint8_t* out =
                &small.pixels[(static_cast<std::size_t>(y) * small.width + x) * Image::kChannels];
            for (int channel = 0; channel < Image::kChannels; ++channel) {
                // Adding half the count rounds to the nearest value: a sum of 11 over 4 pixels
                // gives 13 / 4 = 3, where plain division would give 2.
                out[channel] = static_cast<std::uint8_t>((sum.at(channel) + count / 2) / count);
            }
        }
    }
    return small;
}

struct WebAddress {
    bool secure = false;
    std::string host;  ///< with its port, if it names one
    std::string path;
};

// Behind the scheme, "host:81/a.png" splits into "host:81" and "/a.png", while "host" alone gets
// the path "/". The scheme must be in lower case; anything else yields no address.
std::optional<WebAddress> split_url(std::string_view url) {
    const bool secure = url.starts_with("https://");
    if (!secure && !url.starts_with("http://")) {
        return std::nullopt;
    }
    const std::string rest(url.substr(url.find("//") + 2));
    const std::string host = rest.substr(0, rest.find('/'));
    if (host.empty()) {
        return std::nullopt;
    }
    return WebAddress{secure, host, host == rest ? "/" : rest.substr(host.size())};
}

std::string replace_first(std::string text, std::string_view part, std::string_view replacement) {
    // Text without the part comes back unchanged, which `download` uses to tell whether there is a
    // variant to try.
    const std::size_t at = text.find(part);
    return at == std::string::npos ? text : text.replace(at, part.size(), replacement);
}

/// YouTube offers each WebP thumbnail, which we cannot decode, as a JPEG too.
std::string avoid_webp(const std::string& url, const Endpoints& endpoints) {
    constexpr std::string_view kWebp = ".webp";
    const std::optional<WebAddress> thumbnails = split_url(endpoints.youtube_images);
    if (!thumbnails || url.find(thumbnails->host) == std::string::npos) {
        return url;
    }
    // "/vi_webp/abc/hq.webp" becomes "/vi/abc/hq.jpg". The extension is replaced only at the very
    // end of the URL.
    std::string jpeg = replace_first(url, "/vi_webp/", "/vi/");
    return jpeg.ends_with(kWebp) ? jpeg.replace(jpeg.size() - kWebp.size(), kWebp.size(), ".jpg")
                                 : jpeg;
}

/// The body, or why there is none.
Expected<std::string, std::string> fetch_url(const std::string& url, const std::string& ca_file,
                                             const CancelFlag& cancel) {
    const std::optional<WebAddress> address = split_url(url);
    if (!address) {
        return unexpected("Invalid URL scheme (not http/https)");
    }
    auto response = send_http_request(
        {.origin = (address->secure ? "https://" : "http://") + address->host,
         .path = address->path,
         .headers = {{"Accept", "image/jpeg, image/png, image/gif, image/bmp, */*;q=0.1"}},
         .connect_timeout = 8s,
         .read_timeout = 10s,
         .total_timeout = 20s,
         .cancel = &cancel,
         .follow_redirects = true,
         .max_body_bytes = ArtworkLoader::kMaxBodyBytes,
         .ca_file = ca_file});
    // Comes before the look at the response, so a cancelled request is reported as such whatever
    // it returned.
    if (cancel) {
        return unexpected("Cancelled");
    }
    if (!response) {
        return unexpected((address->secure ? "HTTPS" : "HTTP") +
                          (" request failed: " + response.error()));
    }
    // Redirects are followed by the client, so this is the final status. Even another success code
    // counts as a failure.
    if (response->status != 200) {
        const std::string refusal =
            sdk::format("HTTP %d from %s", response->status, address->host.c_str());
        return unexpected(refusal.substr(0, kMaxRefusalBytes));
    }
    return std::move(response->body);
}

}  // namespace

bool ArtworkLoader::request(const std::string& url) {
    // A refusal leaves nothing behind, so the caller can simply ask again later.
    if (url.empty() || workers_.unfinished() >= kMaxDownloads) {
        return false;
    }
    // The job runs on another thread, so it copies the URL, which the caller's reference may not
    // outlive. It reads the endpoints and the log through `this`; the worker table is declared
    // after both and is therefore destroyed before them.
    const auto job = [this, url](const CancelFlag& cancel) {
        std::optional<DecodedArtwork> artwork = download(url, cancel);
        return artwork ? ArtworkCompletion{url, true, std::move(*artwork)} : ArtworkCompletion{url};
    };
    workers_.start(url, job, {url});
    return true;
}

std::optional<DecodedArtwork> ArtworkLoader::download(const std::string& url,
                                                      const CancelFlag& cancel) const {
    const std::string plain = avoid_webp(url, endpoints_);
    // What SoundCloud calls large is 100 pixels wide. Most tracks have a larger one.
    if (const std::string larger = replace_first(plain, "-large", "-t500x500"); larger != plain) {
        // Tried without a log, because the absence of a larger version is no failure: the plain
        // URL follows. After a cancellation that second `load` returns at its first check.
        if (std::optional<DecodedArtwork> artwork = load(larger, cancel, WorkerLog(nullptr))) {
            return artwork;
        }
    }
    return load(plain, cancel, log_);
}

std::optional<DecodedArtwork> ArtworkLoader::load(const std::string& url, const CancelFlag& cancel,
                                                  const WorkerLog& log) const {
    if (cancel) {
        return std::nullopt;
    }
    const auto body = fetch_url(url, endpoints_.ca_file, cancel);
    if (!body) {
        log.warn("Artwork fetch failed: " + body.error());
        return std::nullopt;
    }
    // Only the listed formats are accepted, whatever the server claims to send.
    auto image = decode_image(
        *body, {ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::Gif, ImageFormat::Bmp},
        kMaxPixels);
    if (!image) {
        log.warn(sdk::format("Artwork decode failed (%zu bytes): %s", body->size(),
                             image.error().empty() ? "unknown" : image.error().c_str()));
        return std::nullopt;
    }
    log.info(sdk::format("Artwork loaded: %dx%d", image->width, image->height));
    // Still on the worker thread, so the frame thread is spared the work and the cache holds at
    // most 720x720 pixels for each image. The size logged above is the one before shrinking.
    return shrink_to_fit(*std::move(image), kLargestSide);
}

const DecodedArtwork* find_or_request_artwork(ArtworkCache& cache, ArtworkLoader& loader,
                                              const std::string& url) {
    // Only an unknown URL starts a download. It is marked only once the loader has accepted it;
    // after a refusal it stays unknown, and the next call tries again. A failed URL is not
    // requested again while its entry remains in the cache.
    if (cache.status(url) == ArtworkStatus::Unknown && loader.request(url)) {
        cache.mark_loading(url);
    }
    return cache.lookup(url);
}

}  // namespace tindral::plugin::castway

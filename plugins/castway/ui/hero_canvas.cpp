/*
 * Draws the current video frame if it has a picture, and otherwise a backdrop with the artwork in
 * the middle. look_of sums up what a draw depends on; render_hero stores that in drawn_, and
 * out_of_date compares it with a fresh one. Artwork that is not there yet is left out, and its
 * arrival changes the look and so calls for another draw.
 */
#include "castway/ui/hero_canvas.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace tindral::plugin::castway {
namespace {

/// Of the canvas's shorter side.
constexpr float kArtworkShare = 0.72F;

/// As 0xRRGGBBAA.
std::uint32_t backdrop_color(std::string_view source_name) {
    using Backdrop = std::pair<std::string_view, std::uint32_t>;
    constexpr std::array<Backdrop, 4> kBackdrops{{{"Spotify", 0x1a3a2aff},
                                                  {"YouTube", 0x3a1a1aff},
                                                  {"Twitch", 0x2a1a3aff},
                                                  {"SoundCloud", 0x3a2a1aff}}};
    const auto found = std::ranges::find(kBackdrops, source_name, &Backdrop::first);
    return found != kBackdrops.end() ? found->second : 0x2a2a3aff;
}

}  // namespace

void HeroCanvas::render_hero(const StreamSession& session, const AudioPresentation& shown,
                             media::Size size) {
    render_surface_.ensure_initialized();
    if (size.empty()) {
        return;
    }
    // Taken before drawing: should artwork become ready in between, the record still says it was
    // not, and the picture is drawn once more instead of staying without it.
    drawn_ = look_of(session, shown);
    if (const MediaFrame* frame = session.current_frame();
        frame != nullptr && frame->has_picture()) {
        render_surface_.draw_frame(frame, session.frame_serial(), size);
        return;
    }
    const media::Rect all{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
    render_surface_.draw_solid_rect(all, backdrop_color(shown.source_name), size);
    draw_artwork(shown.artwork_url, size);
}

HeroCanvas::Look HeroCanvas::look_of(const StreamSession& session,
                                     const AudioPresentation& shown) const {
    if (const MediaFrame* frame = session.current_frame();
        frame != nullptr && frame->has_picture()) {
        // Source and artwork stay empty here, so changes to them cause no redraw while video is
        // shown.
        return {.frame = frame, .frame_serial = session.frame_serial()};
    }
    return {
        .source_name = shown.source_name,
        .artwork_url = shown.artwork_url,
        .artwork_ready = services_.artwork_cache.status(shown.artwork_url) == ArtworkStatus::Ready};
}

void HeroCanvas::draw_artwork(const std::string& url, media::Size size) {
    const DecodedArtwork* artwork =
        find_or_request_artwork(services_.artwork_cache, services_.artwork_loader, url);
    if (artwork == nullptr) {
        return;
    }
    if (url != artwork_url_) {
        // Releases the texture of the former image while artwork_url_ takes over the new one.
        render_surface_.release_artwork(std::exchange(artwork_url_, url));
    }
    // On a canvas of 1280 by 720 the side is 518.4, which puts the corner at 380.8 and 100.8.
    const float side = kArtworkShare * std::min(size.width, size.height);
    render_surface_.upload_artwork(url, artwork->pixels.data(), artwork->width, artwork->height);
    render_surface_.draw_artwork(
        url, {(size.width - side) / 2, (size.height - side) / 2, side, side}, size);
}

}  // namespace tindral::plugin::castway

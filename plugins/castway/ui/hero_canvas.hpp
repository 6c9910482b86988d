#pragma once

#include <optional>

#include "castway/playback/stream_render_surface.hpp"
#include "castway/playback/stream_session.hpp"
#include "castway/ui/player_services.hpp"

namespace tindral::plugin::castway {

/// The large picture of the now-playing view: the video or, without one, the artwork on a backdrop
/// in the colour of its service.
class HeroCanvas {
public:
    explicit HeroCanvas(PlayerServices& services) : services_(services) {}

    void render_hero(const StreamSession& session, const AudioPresentation& shown,
                     media::Size size);
    /// Whether the picture would differ from the one last drawn: a new video frame, another
    /// backdrop or artwork that has come in.
    bool out_of_date(const StreamSession& session, const AudioPresentation& shown) const {
        return look_of(session, shown) != drawn_;
    }

    /// The OpenGL context has changed, and the old objects are gone with it.
    void invalidate_render_surface() {
        render_surface_.invalidate();
        drawn_.reset();
    }
    void release() { render_surface_.release(); }

private:
    struct Look {
        const MediaFrame* frame = nullptr;
        std::uint64_t frame_serial = 0;
        std::string source_name;
        std::string artwork_url;
        bool artwork_ready = false;
        bool operator==(const Look&) const = default;
    };

    Look look_of(const StreamSession& session, const AudioPresentation& shown) const;
    void draw_artwork(const std::string& url, media::Size size);

    PlayerServices& services_;
    StreamRenderSurface render_surface_;
    std::string artwork_url_;  ///< the one image that the surface keeps a texture of
    std::optional<Look> drawn_;
};

}  // namespace tindral::plugin::castway

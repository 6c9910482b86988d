#pragma once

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

    /// The OpenGL context has changed, and the old objects are gone with it.
    void invalidate_render_surface() { render_surface_.invalidate(); }
    void release() { render_surface_.release(); }

private:
    void draw_artwork(const std::string& url, media::Size size);

    PlayerServices& services_;
    StreamRenderSurface render_surface_;
    std::string artwork_url_;  ///< the one image that the surface keeps a texture of
};

}  // namespace tindral::plugin::castway

#pragma once

#include "castway/playback/stream_session.hpp"
#include "castway/ui/player_services.hpp"

namespace tindral::plugin::castway {

/// A panel's volume and mute. Each change goes to the configuration and is heard once: through the
/// host's master volume, with both backends at full, or, where the host has none, through the
/// backends.
class PanelVolume {
public:
    PanelVolume(PlayerServices& services, StreamSession& session)
        : services_(services),
          session_(session),
          volume_(services.host.audio_get_master_volume()) {}

    /// From 0 to 1; 0 while muted.
    float volume() const { return volume_; }
    bool muted() const { return muted_; }
    /// What the stream session is to come back with: a mute is no volume of the user's.
    float session_volume_to_keep() const {
        if (muted_) {
            return volume_before_mute_;
        }
        return carried_by_host() ? volume_ : session_.volume();
    }

    /// Any volume above 0 ends the mute.
    void apply_volume(float volume);
    void handle_mute_toggle();
    /// Puts the stream back at full where the host carries the volume, whatever a restored pane
    /// said.
    void settle_stream();

private:
    bool carried_by_host() const {
        return services_.host.has(&TindralHostApi::audio_set_master_volume);
    }
    float stream_volume() const { return carried_by_host() ? 1 : volume_; }

    PlayerServices& services_;
    StreamSession& session_;
    float volume_;
    float volume_before_mute_ = 1;
    bool muted_ = false;
};

}  // namespace tindral::plugin::castway

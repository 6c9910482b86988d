#pragma once

#include "castway/playback/stream_session.hpp"
#include "castway/ui/player_services.hpp"

namespace tindral::plugin::castway {

/// A panel's volume and mute. Each change goes to the host, both backends and the configuration.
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
        return muted_ ? volume_before_mute_ : session_.volume();
    }

    /// Any volume above 0 ends the mute.
    void apply_volume(float volume);
    void handle_mute_toggle();

private:
    PlayerServices& services_;
    StreamSession& session_;
    float volume_;
    float volume_before_mute_ = 1;
    bool muted_ = false;
};

}  // namespace tindral::plugin::castway

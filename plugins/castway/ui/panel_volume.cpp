#include "castway/ui/panel_volume.hpp"

#include <algorithm>

namespace tindral::plugin::castway {

void PanelVolume::apply_volume(float volume) {
    volume_ = std::clamp(volume, 0.0F, 1.0F);
    if (volume_ > 0) {
        muted_ = false;
    }
    services_.host.audio_set_master_volume(volume_);
    if (services_.spotify) {
        services_.spotify->set_volume(stream_volume());
    }
    session_.set_volume(stream_volume());
    // Stored muted, the host would start silent for every plugin, with nothing to unmute to.
    services_.config.persist_master_volume(muted_ ? volume_before_mute_ : volume_);
}

void PanelVolume::settle_stream() {
    if (carried_by_host()) {
        session_.set_volume(1);
    }
}

void PanelVolume::handle_mute_toggle() {
    muted_ = !muted_;
    if (muted_) {
        volume_before_mute_ = volume_;
    }
    apply_volume(muted_ ? 0 : volume_before_mute_);
}

}  // namespace tindral::plugin::castway

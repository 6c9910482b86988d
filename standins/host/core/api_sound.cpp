/*
 * Fills in the entries for sound output, capture and the DSP chain, all of which end at the Mixer
 * of the caller's core or at the chain it holds. Entries that match a Mixer member go through
 * on_mixer; the others have a small function that turns arrays, flags and out pointers into what
 * the mixer takes. The DSP entries that name a bus serve only the playback bus.
 */
#include "host/core/api.hpp"

namespace tindral::host {
namespace {

using Id = std::uint32_t;

Mixer& mixer(TindralHost* host) {
    return core(host).mixer;
}

DspChain& dsp(TindralHost* host) {
    return mixer(host).dsp();
}

/// For the operations that a member of the mixer answers as it stands.
template <auto Operation, class Result, class... Args>
Result on_mixer(TindralHost* host, Args... args) {
    // A use names only Operation. Result and Args are deduced from the function pointer type of
    // the entry it is assigned to, so the entry's signature must fit the member.
    return (mixer(host).*Operation)(args...);
}

void media_session_update(TindralHost* host, Id stream, const char* title, const char* artist,
                          const char* source, int playing, double /*duration*/, double /*position*/,
                          int /*can_pause*/, int /*can_seek*/, int /*can_next*/,
                          int /*can_previous*/) {
    const char* dash = *or_empty(artist) != '\0' ? " — " : "";
    // Source "Radio", title "Song" and artist "Band" give "Radio: Song — Band"; without an artist
    // the dash goes too. A stream that is not playing has its description emptied.
    mixer(host).describe(stream, playing != 0 ? sdk::format("%s: %s%s%s", or_empty(source),
                                                            or_empty(title), dash, or_empty(artist))
                                              : "");
}

void add_output_operations(TindralHostApi& api) {
    api.audio_out_get_format = [](TindralHost*, int* sample_rate, int* channels) {
        // put skips null pointers, so a caller may ask for just one of the two values.
        put(sample_rate, kSampleRate);
        put(channels, kChannels);
        return 1;
    };
    api.audio_out_open = [](TindralHost* host, int /*role*/) { return mixer(host).open(host); };
    api.audio_out_write = [](TindralHost* host, Id stream, const float* samples, int count) {
        // The count is in single floats, not in frames of all channels.
        return static_cast<int>(mixer(host).write(stream, span_of(samples, count)));
    };
    api.audio_out_close = on_mixer<&Mixer::close>;
    api.audio_out_start = on_mixer<&Mixer::start>;
    api.audio_out_pause = on_mixer<&Mixer::pause>;
    api.audio_out_stop = on_mixer<&Mixer::stop>;
    api.audio_out_flush = on_mixer<&Mixer::flush>;
    api.audio_out_get_position = on_mixer<&Mixer::position>;
    api.audio_out_set_volume = on_mixer<&Mixer::set_volume>;
    api.audio_get_master_volume = on_mixer<&Mixer::master_volume>;
    api.audio_set_master_volume = on_mixer<&Mixer::set_master_volume>;
    api.media_session_update = media_session_update;
}

void add_capture_operations(TindralHostApi& api) {
    api.audio_capture_open = [](TindralHost* host) { return mixer(host).open_capture(host); };
    api.audio_capture_close = on_mixer<&Mixer::close_capture>;
    api.audio_capture_start = [](TindralHost* host, int id) {
        mixer(host).set_capturing(id, true);
    };
    api.audio_capture_stop = [](TindralHost* host, int id) {
        mixer(host).set_capturing(id, false);
    };
    api.audio_capture_read = [](TindralHost* host, int id, float* samples, int capacity) {
        return static_cast<int>(mixer(host).read_capture(id, span_of(samples, capacity)));
    };
}

bool is_playback(const char* bus) {
    return std::string_view(or_empty(bus)) == TINDRAL_BUS_PLAYBACK;
}

int hand_over(const std::string& document, char* buffer, int size) {
    // Copies what fits but returns the full length, so a caller can tell that the text was cut: 25
    // bytes into a buffer of 10 copy 10 and return 25. A null buffer copies nothing and just asks
    // for the length. No terminating null is written.
    document.copy(buffer, span_of(buffer, size).size());
    return static_cast<int>(document.size());
}

void add_dsp_operations(TindralHostApi& api) {
    api.dsp_get_catalog_json = [](TindralHost* host, char* buffer, int size) {
        return hand_over(dsp(host).catalog_json(), buffer, size);
    };
    api.dsp_get_chain_json = [](TindralHost* host, char* buffer, int size) {
        return hand_over(dsp(host).chain_json(), buffer, size);
    };
    api.dsp_add_effect = [](TindralHost* host, const char* bus, const char* type, int position) {
        // Any other bus adds nothing and returns 0.
        return is_playback(bus) ? dsp(host).add(or_empty(type), position) : 0;
    };
    api.dsp_remove_effect = [](TindralHost* host, Id effect) { dsp(host).remove(effect); };
    api.dsp_move_effect = [](TindralHost* host, Id effect, int to) { dsp(host).move(effect, to); };
    api.dsp_set_bypass = [](TindralHost* host, Id effect, int enabled) {
        // The flag is passed on as "enabled": 1 lets the effect run and 0 bypasses it.
        dsp(host).set_enabled(effect, enabled != 0);
    };
    api.dsp_set_param = [](TindralHost* host, Id effect, const char* param, float value) {
        dsp(host).set_param(effect, or_empty(param), value);
    };
    api.dsp_get_levels = [](TindralHost* host, const char* bus, float* peak_left, float* peak_right,
                            float* rms_left, float* rms_right) {
        // Read once, so that the four values come from the same measurement. Another bus gets the
        // default Levels.
        const Levels levels = is_playback(bus) ? dsp(host).levels() : Levels{};
        put(peak_left, levels.peak[0]);
        put(peak_right, levels.peak[1]);
        put(rms_left, levels.rms[0]);
        put(rms_right, levels.rms[1]);
    };
}

}  // namespace

void add_sound_operations(TindralHostApi& api) {
    add_output_operations(api);
    add_capture_operations(api);
    add_dsp_operations(api);
}

}  // namespace tindral::host

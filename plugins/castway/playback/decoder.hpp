#pragma once

#include <optional>
#include <string>

#include "base/av.hpp"
#include "castway/playback/packet_reader.hpp"
#include "render/expected.hpp"

namespace tindral::plugin {

/// Turns one track's packets into FFmpeg's frames. What cannot be decoded is passed over.
class Decoder {
public:
    enum class Step {
        Frame,     ///< `frame` is a new one
        Working,   ///< ask again
        Waiting,   ///< for the reader
        Finished,  ///< the input has ended, and the last frame held back has come out
    };

    /// The error is a line for the log.
    static Expected<Decoder, std::string> open(const AVStream& stream, Track track, bool is_live);

    /// Hands out one frame or takes in one packet.
    Step step(PacketReader& reader);

    const AVFrame& frame() const { return *frame_; }
    /// In seconds of playing time, if the frame tells.
    std::optional<double> frame_time() const;
    /// How long the frame lasts, in seconds, or 0 when it does not tell.
    double frame_length() const;
    const AVCodecContext& codec() const { return *codec_; }

private:
    Decoder(av::Codec codec, Track track, bool is_live)
        : codec_(std::move(codec)), track_(track), is_live_(is_live) {}

    void pass_over(int error, const char* what);

    av::Codec codec_;
    av::Frame frame_{av_frame_alloc()};
    Track track_;
    bool is_live_;
};

}  // namespace tindral::plugin

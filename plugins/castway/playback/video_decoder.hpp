#pragma once

#include <optional>

#include "castway/playback/decoder.hpp"
#include "castway/playback/media_frame.hpp"

namespace tindral::plugin {

/// A decoder, and the conversion of its frames to RGBA. The size may change from frame to frame.
class VideoDecoder {
public:
    static std::optional<VideoDecoder> open_video_stream(const AVStream& stream, bool is_live);

    Decoder& decoder() { return decoder_; }

    /// Writes the decoder's frame into `out`, reusing its memory. False for a format that cannot be
    /// converted.
    bool convert(MediaFrame& out);

private:
    struct Format {
        int width = 0;
        int height = 0;
        int pixels = AV_PIX_FMT_NONE;
        AVColorSpace colours = AVCOL_SPC_UNSPECIFIED;

        bool operator==(const Format&) const = default;
    };

    explicit VideoDecoder(Decoder decoder) : decoder_(std::move(decoder)) {}

    bool prepare_scaler(const Format& format);

    Decoder decoder_;
    Format format_;
    av::Scaler scaler_;
    bool first_frame_logged_ = false;
};

}  // namespace tindral::plugin

#pragma once

#include <optional>

#include "castway/playback/decoder.hpp"
#include "castway/playback/media_frame.hpp"

namespace tindral::plugin {

enum class PictureFormat : std::uint8_t {
    AsDecoded,  ///< the decoder's planes where the GPU can convert them, RGBA otherwise
    Rgba,       ///< every picture converted on the decode thread
};

/// A decoder, and the conversion of its frames to what the surface draws. The size may change from
/// frame to frame.
class VideoDecoder {
public:
    static std::optional<VideoDecoder> open_video_stream(const AVStream& stream, bool is_live,
                                                         PictureFormat pictures);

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
        AVColorRange range = AVCOL_RANGE_UNSPECIFIED;

        bool operator==(const Format&) const = default;
    };

    VideoDecoder(Decoder decoder, PictureFormat pictures)
        : decoder_(std::move(decoder)), pictures_(pictures) {}

    void describe_shape(MediaFrame& out) const;

    bool keep_planes(MediaFrame& out);
    bool prepare_scaler(const Format& format);

    Decoder decoder_;
    PictureFormat pictures_;
    Format format_;
    av::Scaler scaler_;
    /// What the stream says, for frames that say nothing of their own.
    AVRational stream_aspect_{0, 1};
    media::Orientation stream_orientation_{};
    bool first_frame_logged_ = false;
};

}  // namespace tindral::plugin

/*
 * Opens a video decoder and fills a MediaFrame from each frame it decodes. Where the GPU can
 * convert the format and the caller allows it, convert passes on the decoder's planes; otherwise
 * it scales into tightly packed RGBA at the same size. The scaler is kept between frames and
 * rebuilt when size, pixel format or colours change. Sample shape and orientation noted from the
 * stream at opening serve the frames that carry none.
 */
#include "castway/playback/video_decoder.hpp"

#include <cstring>

extern "C" {
#include <libavutil/display.h>
}

#include "castway/playback/picture_format.hpp"
#include "castway/playback/player_log.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin {
namespace {

/// The scaler's fast paths work in blocks of up to this many bytes, and need room for whole blocks.
constexpr std::size_t kBlockBytes = 64;

/// The scaler knows the matrices by FFmpeg's numbers, and takes unmarked pictures for standard
/// definition unless told otherwise.
int scaler_matrix(AVColorSpace colours, render::Size size) {
    if (!is_unmarked(colours)) {
        return colours;
    }
    return matrix_of(colours, size) == render::ColourMatrix::Bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
}

/// The scaler takes the range from the pixel format alone unless told.
void set_source_colours(SwsContext& scaler, AVColorSpace colours, AVColorRange range,
                        render::Size size) {
    int* from = nullptr;
    int* to = nullptr;
    int from_range = 0;
    int to_range = 0;
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    if (sws_getColorspaceDetails(&scaler, &from, &from_range, &to, &to_range, &brightness,
                                 &contrast, &saturation) >= 0) {
        // Changes the source side alone; the target's table and range and the three adjustments go
        // back as they were read. A range not marked as full keeps what the scaler took from the
        // pixel format, so the formats that imply full range keep it.
        sws_setColorspaceDetails(&scaler, sws_getCoefficients(scaler_matrix(colours, size)),
                                 range == AVCOL_RANGE_JPEG ? 1 : from_range, to, to_range,
                                 brightness, contrast, saturation);
    }
}

void scale_into(std::vector<std::uint8_t>& rgba, SwsContext& scaler, const AVFrame& frame) {
    const std::size_t rows = frame.height;
    const std::size_t row_bytes = static_cast<std::size_t>(frame.width) * 4;
    // A width of 1920 gives 7680 bytes, exactly 120 blocks. A width of 1366 gives 5464, rounded up
    // to 5504, which leaves 40 bytes to close after each row.
    const std::size_t stride = FFALIGN(row_bytes, kBlockBytes);
    rgba.resize(stride * rows);

    const std::array<std::uint8_t*, 4> planes{rgba.data()};
    const std::array<int, 4> strides{static_cast<int>(stride)};
    sws_scale(&scaler, frame.data, frame.linesize, 0, frame.height, planes.data(), strides.data());

    // The common widths fill their blocks exactly; only the others have gaps to close.
    for (std::size_t row = 1; stride != row_bytes && row < rows; ++row) {
        // Rows move towards the front, so they must go from top to bottom, or a row would be
        // overwritten before it is read. The gap is smaller than a block, so source and target
        // usually overlap, which memcpy does not allow.
        std::memmove(&rgba[row * row_bytes], &rgba[row * stride], row_bytes);
    }
    rgba.resize(row_bytes * rows);
}

media::Orientation orientation_of(const std::uint8_t* matrix, std::size_t size) {
    std::array<std::int32_t, 9> numbers{};
    // Missing or short data gives the default orientation; nine 32-bit numbers need 36 bytes.
    if (matrix == nullptr || size < sizeof(numbers)) {
        return {};
    }
    std::memcpy(numbers.data(), matrix, sizeof(numbers));
    return media::orientation_of(numbers);
}

media::Orientation stream_orientation(const AVStream& stream) {
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
    const AVPacketSideData* data =
        av_packet_side_data_get(stream.codecpar->coded_side_data,
                                stream.codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
    return data != nullptr ? orientation_of(data->data, data->size) : media::Orientation{};
#else
    std::size_t size = 0;
    const std::uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    return orientation_of(data, size);
#endif
}

}  // namespace

std::optional<VideoDecoder> VideoDecoder::open_video_stream(const AVStream& stream, bool is_live,
                                                            PictureFormat pictures) {
    auto decoder = Decoder::open(stream, Track::Video, is_live);
    if (!decoder) {
        player_log(decoder.error());
        return std::nullopt;
    }
    VideoDecoder video(*std::move(decoder), pictures);
    video.stream_aspect_ = stream.sample_aspect_ratio;
    video.stream_orientation_ = stream_orientation(stream);
    const AVCodecContext& codec = video.decoder_.codec();
    // Prepared at opening even if the planes will be kept, so a stream whose format the scaler
    // refuses, or whose pixel format is still unknown, does not open.
    if (!video.prepare_scaler(
            {codec.width, codec.height, codec.pix_fmt, codec.colorspace, codec.color_range})) {
        return std::nullopt;
    }
    return video;
}

bool VideoDecoder::convert(MediaFrame& out) {
    const AVFrame& frame = decoder_.frame();
    // When the planes are kept, the scaler is left as it is, and a later frame that needs it
    // compares its format then.
    if (!keep_planes(out)) {
        if (!prepare_scaler(
                {frame.width, frame.height, frame.format, frame.colorspace, frame.color_range})) {
            return false;
        }
        scale_into(out.rgba, *scaler_, frame);
    }
    out.width = frame.width;
    out.height = frame.height;
    describe_shape(out);
    if (!std::exchange(first_frame_logged_, true)) {
        player_log(sdk::format("First video frame decoded pts=%.3f size=%dx%d", out.pts, out.width,
                               out.height));
    }
    return true;
}

/// The frame's own sample shape and turn where it has them, as a decoder reads them from the
/// bitstream, else the container's.
void VideoDecoder::describe_shape(MediaFrame& out) const {
    const AVFrame& frame = decoder_.frame();
    // A zero on either side means that the shape is unknown. If the stream does not know it
    // either, the samples count as square.
    const AVRational aspect = frame.sample_aspect_ratio.num > 0 && frame.sample_aspect_ratio.den > 0
                                  ? frame.sample_aspect_ratio
                                  : stream_aspect_;
    out.sample_aspect = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1;
    const AVFrameSideData* matrix = av_frame_get_side_data(&frame, AV_FRAME_DATA_DISPLAYMATRIX);
    out.orientation =
        matrix != nullptr ? orientation_of(matrix->data, matrix->size) : stream_orientation_;
}

/// The queue takes the decoder's own frame where the GPU can convert it: no copy, no conversion.
bool VideoDecoder::keep_planes(MediaFrame& out) {
    const AVFrame& frame = decoder_.frame();
    if (pictures_ != PictureFormat::AsDecoded || !gpu_picture_format(frame)) {
        // `out` is reused, so planes from an earlier picture must not remain beside the new RGBA.
        out.release_planes();
        return false;
    }
    if (!out.planes) {
        out.planes.reset(av_frame_alloc());
    }
    // Failing to get a frame or a reference is not an error for the caller: false sends convert on
    // to the RGBA path.
    if (!out.planes || av_frame_ref(out.planes.get(), &frame) < 0) {
        out.release_planes();
        return false;
    }
    // Empties the pixels but keeps their memory for a later conversion.
    out.rgba.clear();
    return true;
}

bool VideoDecoder::prepare_scaler(const Format& format) {
    if (format != format_) {
        // Stored before the attempt, so a format that failed is not tried again for each frame;
        // the empty scaler goes on giving false.
        format_ = format;
        const auto pixels = static_cast<AVPixelFormat>(format.pixels);
        // FFmpeg ends the process when it is asked to scale from an unknown pixel format.
        scaler_.reset(pixels == AV_PIX_FMT_NONE
                          ? nullptr
                          : sws_getContext(format.width, format.height, pixels, format.width,
                                           format.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                           nullptr, nullptr));
        if (scaler_) {
            set_source_colours(*scaler_, format.colours, format.range,
                               {format.width, format.height});
        }
    }
    return scaler_ != nullptr;
}

}  // namespace tindral::plugin

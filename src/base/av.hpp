// FFmpeg's headers, and owners for its objects.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <array>
#include <string>

#include "base/c_ptr.hpp"

namespace tindral::av {

using Input = CPtr<AVFormatContext, avformat_close_input>;
using Codec = CPtr<AVCodecContext, avcodec_free_context>;
using Packet = CPtr<AVPacket, av_packet_free>;
using Frame = CPtr<AVFrame, av_frame_free>;
using Scaler = CPtr<SwsContext, sws_freeContext>;
using Resampler = CPtr<SwrContext, swr_free>;

inline std::string error_text(int error) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(error, text.data(), text.size());
    return text.data();
}

}  // namespace tindral::av

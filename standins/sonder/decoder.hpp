#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/av.hpp"
#include "render/expected.hpp"

namespace sonder {

/// Reads one audio file as the bridge's sample format.
class Decoder {
public:
    /// The error is a short reason.
    static tindral::Expected<std::unique_ptr<Decoder>, std::string> open(
        const std::filesystem::path& file);

    /// Empty when the file has no such tag.
    std::string tag(const char* name) const;
    int duration_ms() const;

    /// The next few milliseconds, interleaved. Empty at the end, which damage may bring forward.
    std::vector<float> read();

    void seek(int position_ms);

private:
    int open_input(const std::filesystem::path& file);
    int open_codec();
    bool feed_codec();
    bool ends_before_seek_target(const AVFrame& frame) const;
    std::vector<float> convert(const AVFrame& frame);

    tindral::av::Input input_;
    tindral::av::Codec codec_;
    tindral::av::Resampler resampler_{swr_alloc()};
    AVStream* stream_ = nullptr;
    std::int64_t seek_target_ = AV_NOPTS_VALUE;  ///< in the stream's time base
};

}  // namespace sonder

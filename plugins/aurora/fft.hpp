#pragma once

#include <kiss_fftr.h>

#include <cstdint>

#include "base/c_ptr.hpp"

namespace tindral::plugin {

/// The forward transform of real samples.
class FFT {
public:
    /// `size` must be even.
    explicit FFT(std::int32_t size);

    /// Turns `size` samples into `size / 2 + 1` bins, which are not divided by the size.
    void forward(const float* input, kiss_fft_cpx* output);

private:
    CPtr<kiss_fftr_state, kiss_fftr_free> plan_;
};

}  // namespace tindral::plugin

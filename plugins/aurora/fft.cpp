/*
 * Wraps a forward kiss_fftr plan whose size is fixed at construction.
 */
#include "aurora/fft.hpp"

#include <new>

namespace tindral::plugin {

FFT::FFT(std::int32_t size) : plan_(kiss_fftr_alloc(size, /*inverse_fft=*/0, nullptr, nullptr)) {
    if (!plan_) {
        throw std::bad_alloc();
    }
}

void FFT::forward(const float* input, kiss_fft_cpx* output) {
    // Reads size real samples and writes size / 2 + 1 bins.
    kiss_fftr(plan_.get(), input, output);
}

}  // namespace tindral::plugin

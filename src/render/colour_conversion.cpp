#include "render/colour_conversion.hpp"

#include <cmath>

namespace tindral::render {
namespace {

struct Weights {
    double red;
    double blue;
};

Weights weights_of(ColourMatrix matrix) {
    switch (matrix) {
        case ColourMatrix::Bt601: return {0.299, 0.114};
        case ColourMatrix::Bt709: return {0.2126, 0.0722};
        case ColourMatrix::Bt2020: return {0.2627, 0.0593};
    }
    return {0.299, 0.114};
}

}  // namespace

glm::mat4 yuv_to_rgb(ColourMatrix matrix, ColourRange range, int bits) {
    const double word = bits > 8 ? 65535.0 : 255.0;
    const double step = std::ldexp(1.0, bits - 8);  // one 8-bit code in this depth
    const double middle = 128 * step;
    const bool full = range == ColourRange::Full;
    const double black = full ? 0 : 16 * step;
    const double luma_span = full ? std::ldexp(1.0, bits) - 1 : 219 * step;
    const double chroma_span = full ? std::ldexp(1.0, bits) - 1 : 224 * step;

    // Normalised luma y = a*s + b and differences c = d*s + e, from texture samples s.
    const double a = word / luma_span;
    const double b = -black / luma_span;
    const double d = word / chroma_span;
    const double e = -middle / chroma_span;

    const auto [kr, kb] = weights_of(matrix);
    const double kg = 1 - kr - kb;
    const double r_cr = 2 * (1 - kr);
    const double b_cb = 2 * (1 - kb);
    const double g_cb = -b_cb * kb / kg;
    const double g_cr = -r_cr * kr / kg;

    // Columns: what luma, the blue difference, the red difference and 1 add to (R, G, B).
    const auto f = [](double value) { return static_cast<float>(value); };
    glm::mat4 conversion(0.0F);
    conversion[0] = glm::vec4(f(a), f(a), f(a), 0);
    conversion[1] = glm::vec4(0, f(g_cb * d), f(b_cb * d), 0);
    conversion[2] = glm::vec4(f(r_cr * d), f(g_cr * d), 0, 0);
    conversion[3] = glm::vec4(f(b + r_cr * e), f(b + (g_cb + g_cr) * e), f(b + b_cb * e), 1);
    return conversion;
}

}  // namespace tindral::render

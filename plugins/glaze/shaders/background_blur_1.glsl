
// Background Blur pass 1: Gaussian blur at half res.
// The shader itself is common/cross_blur.glsl.

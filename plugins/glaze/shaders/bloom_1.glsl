
// Bloom pass 1: Gaussian blur
// The shader itself is common/cross_blur.glsl.

// Nine Gaussian taps across and nine down, sharing the middle one. The weights add up to 1.77, so
// it brightens as it blurs.
vec4 cross_blur(vec2 uv) {
    const float WEIGHTS[5] = float[](0.2270, 0.1945, 0.1216, 0.0541, 0.0162);
    vec4 sum = texture(u_input, uv) * WEIGHTS[0];
    for (int i = 1; i < 5; ++i) {
        vec2 across = vec2(i, 0.0) / u_resolution;
        vec2 down = vec2(0.0, i) / u_resolution;
        sum += WEIGHTS[i] * (texture(u_input, uv + across) + texture(u_input, uv - across) +
                             texture(u_input, uv + down) + texture(u_input, uv - down));
    }
    return sum;
}

// The input's Gaussian-weighted mean over a disc of `radius` pixels.
vec4 disc_blur(vec2 uv, float radius) {
    int reach = int(radius);
    vec4 sum = vec4(0.0);
    float total_weight = 0.0;
    for (int y = -reach; y <= reach; ++y) {
        for (int x = -reach; x <= reach; ++x) {
            vec2 offset = vec2(x, y);
            float spread = dot(offset, offset) / (radius * radius);
            if (spread <= 1.0) {
                float weight = exp(-2.0 * spread);
                sum += texture(u_input, uv + offset / u_resolution) * weight;
                total_weight += weight;
            }
        }
    }
    return sum / total_weight;
}

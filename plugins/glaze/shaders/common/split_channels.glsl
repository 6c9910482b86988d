// The input with its red taken from `offset` to the right and its blue from as far to the left.
vec4 split_channels(vec2 uv, float offset) {
    vec4 color = texture(u_input, uv);
    color.r = texture(u_input, uv + vec2(offset, 0.0)).r;
    color.b = texture(u_input, uv - vec2(offset, 0.0)).b;
    return color;
}

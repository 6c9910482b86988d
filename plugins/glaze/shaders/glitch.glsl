
// Glitch — Random horizontal slice displacement with color channel separation.
// Default layer: content (1)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform vec2 u_resolution;
uniform float u_time;

uniform float u_intensity; // @param min=0.0 max=1.0 default=0.3 step=0.05 label="Intensity"
uniform float u_block_size; // @param min=2.0 max=50.0 default=10.0 step=1.0 label="Block Size"
uniform float u_frequency; // @param min=0.5 max=20.0 default=8.0 step=0.5 label="Frequency"

vec4 split_channels(vec2 uv, float offset); // common/split_channels.glsl

float hash(float n) {
    return fract(sin(n) * 43758.5453);
}

void main() {
    float moment = floor(u_time * u_frequency);
    if (hash(moment) <= 1.0 - u_intensity * 0.3) {
        frag_color = texture(u_input, v_texcoord);
        return;
    }
    float strip = floor(v_texcoord.y * u_resolution.y / u_block_size);
    float chance = hash(strip + moment * 100.0);
    vec2 uv = v_texcoord + vec2((chance - 0.5) * u_intensity * 0.1, 0.0);
    frag_color = split_channels(uv, 0.003 * u_intensity);
    if (chance > 0.85) {
        frag_color.rgb = mix(frag_color.rgb, 1.0 - frag_color.rgb, u_intensity * 0.5);
    }
}


// Film Grain — Animated noise overlay on text content.
// Default layer: content (1)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform vec2 u_resolution;
uniform float u_time;

uniform float u_grain_intensity; // @param min=0.0 max=0.3 default=0.08 step=0.01 label="Grain"
uniform float u_grain_size; // @param min=0.5 max=3.0 default=1.0 step=0.5 label="Size"

void main() {
    frag_color = texture(u_input, v_texcoord);
    if (frag_color.a < 0.01) {
        return;
    }
    vec2 grain = v_texcoord * u_resolution / u_grain_size + fract(u_time * 7.0);
    float noise = fract(sin(dot(grain, vec2(12.9898, 78.233))) * 43758.5453);
    frag_color.rgb += (noise - 0.5) * u_grain_intensity;
}

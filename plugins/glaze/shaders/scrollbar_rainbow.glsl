
// Scrollbar Rainbow — Scrollbar thumb cycles through rainbow colors.
// Default layer: scrollbar (3)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform vec2 u_resolution;
uniform float u_time;

uniform float u_cycle_speed; // @param min=0.1 max=3.0 default=0.5 step=0.1 label="Speed"
uniform float u_saturation; // @param min=0.0 max=1.0 default=0.7 step=0.05 label="Saturation"
uniform float u_blend; // @param min=0.0 max=1.0 default=0.8 step=0.05 label="Blend"
uniform float u_alpha_boost; // @param min=1.0 max=4.0 default=2.5 step=0.25 label="Opacity Boost"

vec3 hsv2rgb(float hue, float saturation, float value); // common/hsv2rgb.glsl

void main() {
    frag_color = texture(u_input, v_texcoord);
    if (frag_color.a < 0.01) {
        return;
    }
    float hue = fract(v_texcoord.y * 0.5 + u_time * u_cycle_speed);
    frag_color.rgb = mix(frag_color.rgb, hsv2rgb(hue, u_saturation, 1.0), u_blend);
    frag_color.a = min(frag_color.a * u_alpha_boost, 1.0);
}

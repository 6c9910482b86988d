
// Scrollbar Glow — Soft neon glow around the scrollbar thumb.
// The host draws the thumb very faintly, hence the boost of its alpha.
// Default layer: scrollbar (3)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform vec2 u_resolution;

uniform float u_glow_radius; // @param min=1.0 max=20.0 default=6.0 step=1.0 label="Radius"
uniform float u_glow_intensity; // @param min=0.0 max=2.0 default=0.6 step=0.1 label="Intensity"
uniform float u_glow_hue; // @param min=0.0 max=1.0 default=0.55 step=0.05 label="Hue"
uniform float u_alpha_boost; // @param min=1.0 max=4.0 default=2.5 step=0.25 label="Opacity Boost"

vec4 disc_blur(vec2 uv, float radius); // common/disc_blur.glsl
vec3 hsv2rgb(float hue, float saturation, float value); // common/hsv2rgb.glsl

void main() {
    vec4 thumb = texture(u_input, v_texcoord);
    vec4 glow = disc_blur(v_texcoord, u_glow_radius) * u_glow_intensity;
    frag_color = vec4(thumb.rgb + glow.rgb * hsv2rgb(u_glow_hue, 0.8, 1.0),
                      min(max(thumb.a, glow.a) * u_alpha_boost, 1.0));
}

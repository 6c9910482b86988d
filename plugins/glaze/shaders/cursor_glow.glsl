
// Cursor Glow — Soft bloom halo around the cursor.
// Default layer: cursor (2)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform vec2 u_resolution;

uniform float u_glow_radius; // @param min=1.0 max=30.0 default=10.0 step=1.0 label="Radius"
uniform float u_glow_intensity; // @param min=0.0 max=2.0 default=0.8 step=0.1 label="Intensity"

vec4 disc_blur(vec2 uv, float radius); // common/disc_blur.glsl

void main() {
    vec4 cursor = texture(u_input, v_texcoord);
    vec4 glow = disc_blur(v_texcoord, u_glow_radius) * u_glow_intensity;
    frag_color = vec4(cursor.rgb + glow.rgb, max(cursor.a, glow.a));
}


// Chromatic Aberration — RGB channel offset on text.
// Default layer: content (1)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform vec2 u_resolution;

uniform float u_aberration; // @param min=0.0 max=10.0 default=2.0 step=0.5 label="Aberration"

vec4 split_channels(vec2 uv, float offset); // common/split_channels.glsl

void main() {
    frag_color = split_channels(v_texcoord, u_aberration / u_resolution.x);
}

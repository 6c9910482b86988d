
// Bloom pass 1: Gaussian blur
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform vec2 u_resolution;

vec4 cross_blur(vec2 uv); // common/cross_blur.glsl

void main() {
    frag_color = cross_blur(v_texcoord);
}

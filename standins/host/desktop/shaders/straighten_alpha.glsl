#version 330 core
// Blending onto a transparent target multiplies the colour by its alpha. This undoes it.

in vec2 v_texcoord;
uniform sampler2D u_input;
out vec4 frag_color;

void main() {
    vec4 color = texture(u_input, v_texcoord);
    frag_color = color.a > 0.0 ? vec4(color.rgb / color.a, color.a) : vec4(0.0);
}

#version 330 core

in vec2 v_texcoord;
uniform sampler2D u_input;
out vec4 frag_color;

void main() {
    frag_color = texture(u_input, v_texcoord);
}

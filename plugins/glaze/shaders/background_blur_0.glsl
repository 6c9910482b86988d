
// Background Blur pass 0: Downsample to half resolution.
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;

// At half the size, bilinear sampling averages 2 by 2 pixels.
void main() {
    frag_color = texture(u_input, v_texcoord);
}

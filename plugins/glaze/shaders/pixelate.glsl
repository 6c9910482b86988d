
// Pixelate — Block downsample text for a low-res display look.
// Default layer: content (1)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform vec2 u_resolution;

uniform float u_pixel_size; // @param min=1.0 max=20.0 default=4.0 step=1.0 label="Pixel Size"

void main() {
    vec2 cells = u_resolution / u_pixel_size;
    frag_color = texture(u_input, floor(v_texcoord * cells + 0.5) / cells);
}


// Scanlines — Darken alternating pixel rows on text content.
// Default layer: content (1)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform vec2 u_resolution;

uniform float u_line_opacity; // @param min=0.0 max=0.5 default=0.15 step=0.01 label="Line Opacity"
uniform float u_line_width; // @param min=0.5 max=4.0 default=1.0 step=0.5 label="Line Width"

void main() {
    float scanline = sin(v_texcoord.y * u_resolution.y * 3.14159 / u_line_width) * 0.5 + 0.5;
    frag_color = texture(u_input, v_texcoord);
    frag_color.rgb *= mix(1.0, scanline, u_line_opacity);
}

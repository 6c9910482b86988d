
// Vignette — Darken the edges of the entire pane.
// Default layer: composite (-1)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;

uniform float u_intensity; // @param min=0.0 max=1.0 default=0.3 step=0.05 label="Intensity"
uniform float u_radius; // @param min=0.1 max=2.0 default=0.8 step=0.05 label="Radius"
uniform float u_softness; // @param min=0.1 max=1.0 default=0.4 step=0.05 label="Softness"

void main() {
    float shade = smoothstep(u_radius - u_softness, u_radius, length(v_texcoord * 2.0 - 1.0));
    frag_color = texture(u_input, v_texcoord);
    frag_color.rgb *= 1.0 - u_intensity * shade;
}


// Ghosting — Temporal phosphor persistence effect.
// Overwritten text lingers as a fading afterimage.
// Default layer: composite (-1)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform float u_time;
uniform sampler2D u_prev_frame;

uniform float u_persistence; // @param min=0.0 max=0.95 default=0.7 step=0.05 label="Persistence"
uniform float u_color_decay; // @param min=0.0 max=1.0 default=0.0 step=0.1 label="Green Tint"

// Keeps the feedback through the previous frame from building up.
const float DAMPING = 0.8;

void main() {
    vec3 ghost = texture(u_prev_frame, v_texcoord).rgb * u_persistence;
    ghost = mix(ghost, ghost * vec3(0.7, 1.0, 0.7), u_color_decay);
    frag_color = texture(u_input, v_texcoord);
    frag_color.rgb += max(ghost - frag_color.rgb, 0.0) * DAMPING;
}

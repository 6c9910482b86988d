
// Cursor Trail — Fading streak as the cursor moves.
// Uses u_prev_frame for temporal persistence.
// Default layer: cursor (2)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform vec2 u_resolution;
uniform sampler2D u_prev_frame;

uniform float u_trail_length; // @param min=0.1 max=0.95 default=0.7 step=0.05 label="Trail Length"
uniform float u_trail_color_shift; // @param min=0.0 max=1.0 default=0.3 step=0.1 label="Color Shift"

const vec3 LUMA = vec3(0.2126, 0.7152, 0.0722);

void main() {
    vec4 cursor = texture(u_input, v_texcoord);
    vec3 previous = texture(u_prev_frame, v_texcoord).rgb;
    float trail = smoothstep(0.05, 0.4, dot(previous, LUMA)) * u_trail_length;
    vec3 tint = previous * (1.0 + u_trail_color_shift * vec3(0.3, 0.0, -0.2));
    frag_color = vec4(mix(tint * trail, cursor.rgb, cursor.a), max(cursor.a, trail * 0.6));
}

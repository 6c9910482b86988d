
// Ambient Pulse — Background gently breathes between brighter and darker.
// Default layer: background (0)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform float u_time;

uniform float u_pulse_speed; // @param min=0.1 max=2.0 default=0.5 step=0.1 label="Speed"
uniform float u_pulse_amount; // @param min=0.0 max=0.2 default=0.05 step=0.01 label="Amount"

void main() {
    frag_color = texture(u_input, v_texcoord);
    frag_color.rgb += sin(u_time * u_pulse_speed) * u_pulse_amount;
}

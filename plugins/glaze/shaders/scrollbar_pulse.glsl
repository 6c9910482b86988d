
// Scrollbar Pulse — Scrollbar thumb gently pulses in brightness.
// Default layer: scrollbar (3)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform float u_time;

uniform float u_pulse_speed; // @param min=0.2 max=4.0 default=1.0 step=0.1 label="Speed"
uniform float u_pulse_amount; // @param min=0.0 max=0.5 default=0.15 step=0.02 label="Amount"
uniform float u_alpha_boost; // @param min=1.0 max=4.0 default=2.5 step=0.25 label="Opacity Boost"

void main() {
    frag_color = texture(u_input, v_texcoord);
    if (frag_color.a < 0.01) {
        return;
    }
    frag_color.rgb += (sin(u_time * u_pulse_speed) * 0.5 + 0.5) * u_pulse_amount;
    frag_color.a = min(frag_color.a * u_alpha_boost, 1.0);
}

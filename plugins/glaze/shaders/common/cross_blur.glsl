#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform vec2 u_resolution;

// Nine Gaussian taps across and nine down share the middle one. Their weights add up to 1.77, so
// this brightens as it blurs.
const float WEIGHTS[5] = float[](0.2270, 0.1945, 0.1216, 0.0541, 0.0162);

vec4 tap(int x, int y) {
    return texture(u_input, v_texcoord + vec2(x, y) / u_resolution);
}

void main() {
    frag_color = tap(0, 0) * WEIGHTS[0];
    for (int i = 1; i < 5; ++i) {
        frag_color += (tap(i, 0) + tap(-i, 0) + tap(0, i) + tap(0, -i)) * WEIGHTS[i];
    }
}

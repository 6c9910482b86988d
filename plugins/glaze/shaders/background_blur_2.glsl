
// Background Blur pass 2: Upsample and blend with original.
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform sampler2D u_original;

uniform float u_blur_amount; // @param min=0.0 max=1.0 default=0.7 step=0.05 label="Blur Amount"

void main() {
    frag_color = mix(texture(u_original, v_texcoord), texture(u_input, v_texcoord), u_blur_amount);
}

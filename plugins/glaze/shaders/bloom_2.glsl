
// Bloom pass 2: Composite — blend original with blurred bloom.
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform sampler2D u_original;

uniform float u_bloom_strength; // @param min=0.0 max=2.0 default=0.6 step=0.05 label="Bloom Strength"

void main() {
    frag_color = texture(u_original, v_texcoord);
    frag_color.rgb += texture(u_input, v_texcoord).rgb * u_bloom_strength;
}

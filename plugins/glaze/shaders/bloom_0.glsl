
// Bloom pass 0: Bright extract — threshold by luminance.
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;

uniform float u_threshold; // @param min=0.1 max=1.0 default=0.5 step=0.05 label="Threshold"

const vec3 LUMA = vec3(0.2126, 0.7152, 0.0722);

void main() {
    vec4 color = texture(u_input, v_texcoord);
    float luminance = dot(color.rgb, LUMA);
    frag_color = color * max(0.0, luminance - u_threshold) / max(luminance, 0.001);
}

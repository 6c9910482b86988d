#version 330 core
in vec2 v_uv;
// Luma, or the whole RGBA picture.
uniform sampler2D u_plane0;
// The blue difference, or both differences.
uniform sampler2D u_plane1;
uniform sampler2D u_plane2;
// 0: RGBA; 1: three planes; 2: luma and interleaved differences.
uniform int u_layout;
uniform mat4 u_conversion;
// Where the chroma planes' samples sit, against the luma's.
uniform vec2 u_chroma_offset;
out vec4 frag_color;
void main() {
    if (u_layout == 0) {
        frag_color = texture(u_plane0, v_uv);
        return;
    }
    vec2 chroma_uv = v_uv + u_chroma_offset;
    vec2 chroma = u_layout == 1
        ? vec2(texture(u_plane1, chroma_uv).r, texture(u_plane2, chroma_uv).r)
        : texture(u_plane1, chroma_uv).rg;
    vec3 rgb = (u_conversion * vec4(texture(u_plane0, v_uv).r, chroma, 1.0)).rgb;
    frag_color = vec4(clamp(rgb, 0.0, 1.0), 1.0);
}

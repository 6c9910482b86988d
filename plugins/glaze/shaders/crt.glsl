
// CRT — Full retro CRT emulation on text content.
// Barrel distortion, scanlines, chromatic aberration, phosphor glow, vignette.
// Default layer: content (1)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform vec2 u_resolution;
uniform float u_time;

uniform float u_curvature; // @param min=0.0 max=0.1 default=0.03 step=0.005 label="Curvature"
uniform float u_scanline_strength; // @param min=0.0 max=0.5 default=0.2 step=0.02 label="Scanlines"
uniform float u_aberration; // @param min=0.0 max=5.0 default=1.5 step=0.5 label="Aberration"
uniform float u_brightness; // @param min=0.8 max=1.5 default=1.05 step=0.05 label="Brightness"
uniform float u_flicker; // @param min=0.0 max=0.05 default=0.01 step=0.005 label="Flicker"

vec4 split_channels(vec2 uv, float offset); // common/split_channels.glsl

vec2 barrel(vec2 uv) {
    vec2 centered = uv * 2.0 - 1.0;
    vec2 offset = abs(centered.yx) * u_curvature;
    return (centered + centered * offset * offset) * 0.5 + 0.5;
}

vec3 phosphor_mask(float across_pixel) {
    vec3 rise = smoothstep(vec3(0.0, 0.33, 0.66), vec3(0.33, 0.66, 1.0), vec3(across_pixel));
    return rise - vec3(rise.yz, 0.0);
}

void main() {
    vec2 uv = barrel(v_texcoord);
    if (uv != clamp(uv, 0.0, 1.0)) {
        frag_color = vec4(0.0);
        return;
    }
    vec4 color = split_channels(uv, u_aberration / u_resolution.x);

    float scanline = sin(uv.y * u_resolution.y * 3.14159) * 0.5 + 0.5;
    color.rgb *= mix(1.0, scanline, u_scanline_strength);
    color.rgb += phosphor_mask(fract(uv.x * u_resolution.x)) * 0.03;
    color.rgb *= u_brightness * (1.0 + sin(u_time * 60.0) * u_flicker);

    vec2 centered = uv * 2.0 - 1.0;
    color.rgb *= 1.0 - dot(centered, centered) * 0.15;
    frag_color = color;
}

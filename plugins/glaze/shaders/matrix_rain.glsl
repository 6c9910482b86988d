
// Matrix Rain — Procedural falling green characters over terminal content.
// Default layer: content (1)
#version 330 core
in vec2 v_texcoord;
out vec4 frag_color;

uniform sampler2D u_input;
uniform vec2 u_resolution;
uniform float u_time;
uniform vec2 u_cell_size;

uniform float u_rain_density; // @param min=0.0 max=1.0 default=0.3 step=0.05 label="Density"
uniform float u_rain_speed; // @param min=0.5 max=5.0 default=1.5 step=0.1 label="Speed"
uniform float u_rain_opacity; // @param min=0.0 max=0.5 default=0.2 step=0.02 label="Opacity"
uniform float u_trail_length; // @param min=5.0 max=40.0 default=20.0 step=1.0 label="Trail Length"

const vec3 HEAD_COLOR = vec3(0.8, 1.0, 0.8);
const vec3 FRESH_COLOR = vec3(0.6, 1.0, 0.6);
const vec3 FADED_COLOR = vec3(0.0, 0.4, 0.0);

float hash2(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

// A pattern of 5 by 7 blocks in each cell, which changes four times a second.
float glyph(vec2 place) {
    float id = hash2(floor(place) + floor(u_time * 4.0));
    return step(0.45, hash2(floor(fract(place) * vec2(5.0, 7.0)) + id * 100.0));
}

void main() {
    frag_color = texture(u_input, v_texcoord);

    vec2 place = v_texcoord * u_resolution / u_cell_size;
    float rows = u_resolution.y / u_cell_size.y;
    float column = hash2(vec2(floor(place.x), 0.0));
    float head = mod(u_time * (0.5 + column) * u_rain_speed + column * rows, rows + u_trail_length);
    float behind = head - floor(place.y);
    if (column > u_rain_density || behind < 0.0 || behind > u_trail_length) {
        return;
    }

    float remaining = 1.0 - behind / u_trail_length;
    float fade = remaining * remaining;
    vec3 rain = behind < 1.0 ? HEAD_COLOR : mix(FADED_COLOR, FRESH_COLOR, fade);
    float alpha = glyph(place) * fade * u_rain_opacity;
    frag_color = vec4(mix(frag_color.rgb, rain, alpha), max(frag_color.a, alpha));
}

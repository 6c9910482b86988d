vec3 hsv2rgb(float hue, float saturation, float value) {
    vec3 ramp = abs(fract(hue + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return value * mix(vec3(1.0), clamp(ramp - 1.0, 0.0, 1.0), saturation);
}

#version 450
// One triangle that covers the whole screen, drawn from the vertex index
// alone. Depth 0 is the far plane under reverse Z.

void main() {
    const vec2 t = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
    gl_Position = vec4(t * 2.0 - 1.0, 0.0, 1.0);
}

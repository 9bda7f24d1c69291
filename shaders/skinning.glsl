// The draw's skinning matrix from the frame's joint array: four joints from
// the draw's joint base, weighted as stored.
layout(set = 0, binding = 2, std430) readonly buffer Joints {
    mat4 joints[];
};

layout(location = 3) in uvec4 in_joints;
layout(location = 4) in vec4 in_weights;

mat4 skin_matrix() {
    const uint base = uint(pc.draw_params.w + 0.5);
    return joints[base + in_joints.x] * in_weights.x + joints[base + in_joints.y] * in_weights.y +
           joints[base + in_joints.z] * in_weights.z + joints[base + in_joints.w] * in_weights.w;
}

/*
 * Decodes the quantised samples of remote players and blends a pose between the first two samples.
 */
#include "session/remote_player.h"

#include <algorithm>
#include <cmath>

#include "protocol/input_batch.h"

namespace ilvo {
namespace {

constexpr float TWO_PI = 6.2831855f;
constexpr float PI = 3.1415927f;

}  // namespace

// Stores the quantised fields unchanged; decoding waits until sampling.
PoseSample pose_sample(double time, const EntityState& state) {
    return PoseSample{time, state.x, state.y, state.z, state.yaw};
}

RemotePose decode_sample(const PoseSample& sample) {
    return RemotePose{dequantise_coordinate(sample.x, POSITION_OFFSET_XZ),
                      dequantise_coordinate(sample.y, POSITION_OFFSET_Y),
                      dequantise_coordinate(sample.z, POSITION_OFFSET_XZ), yaw_radians(sample.yaw)};
}

std::optional<RemotePose> sample_remote_pose(const std::deque<PoseSample>& samples, double time) {
    if (samples.empty()) return std::nullopt;
    const RemotePose a = decode_sample(samples[0]);
    if (samples.size() == 1 || time <= samples[0].time) return a;
    const RemotePose b = decode_sample(samples[1]);
    // Samples come from ever newer ticks, so their times differ.
    const double share = (time - samples[0].time) / (samples[1].time - samples[0].time);
    // Example: samples at 1.0 s and 1.1 s with time 1.05 give f = 0.5.
    const float f = static_cast<float>(std::clamp(share, 0.0, 1.0));

    // fmod leaves the difference in (-2 pi, 2 pi), and the two steps bring it into (-pi, pi].
    // Example: yaw 0.1 to 6.2 gives 6.1, then about -0.18, turning back through 0.
    float turn = std::fmod(b.yaw - a.yaw, TWO_PI);
    if (turn < 0.0f) turn += TWO_PI;
    if (turn > PI) turn -= TWO_PI;
    return RemotePose{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, a.yaw + turn * f};
}

}  // namespace ilvo

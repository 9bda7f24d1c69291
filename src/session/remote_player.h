#pragma once
// Another player as the client sees it: the timed samples that snapshots
// bring, and the pose and velocity it is drawn with, sampled a little behind
// the server's clock.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "protocol/appearance.h"
#include "protocol/entity_state.h"
#include "scene/geometry.h"

namespace ilvo {

constexpr std::size_t MAX_POSE_SAMPLES = 64;

// One snapshot's view of a player: the server-clock time (tick / 60) and the
// quantised position and yaw as the snapshot carried them.
struct PoseSample {
    double time = 0.0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;  // eye height
    std::uint16_t z = 0;
    std::uint16_t yaw = 0;
    bool operator==(const PoseSample&) const = default;
};

// Metres and radians; y is the eye height.
struct RemotePose {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float yaw = 0.0f;
    bool operator==(const RemotePose&) const = default;
};

struct RemotePlayer {
    std::uint16_t slot = 0;
    std::deque<PoseSample> samples;  // oldest first, at most MAX_POSE_SAMPLES
    Appearance appearance;
    RemotePose pose;  // as last sampled
    Vec3 velocity;    // smoothed, metres per second; y stays 0
    bool has_pose = false;
};

PoseSample pose_sample(double time, const EntityState& state);
RemotePose decode_sample(const PoseSample& sample);

// The pose at `time` between the first two samples, without extrapolation:
// before the first it is the first, past the second it is the second. The
// yaw turns the short way round and is not wrapped into [0, 2 pi). None
// without samples.
std::optional<RemotePose> sample_remote_pose(const std::deque<PoseSample>& samples, double time);

}  // namespace ilvo

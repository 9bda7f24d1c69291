#pragma once
// The three generated clips as key frames on a rig's joints: seamless loops
// whose last key repeats the first at the loop's end. The walk covers 1.3 m
// per second of its cycle, the run 4.5 m.

#include <string>
#include <vector>

#include "asset_gen/character_rig.h"

namespace ilvo::assets {

struct ClipChannel {
    std::size_t joint = 0;
    bool rotation = false;      // quaternions x, y, z, w; else translations
    std::vector<float> values;  // one value per key
};

struct ClipKeys {
    std::string name;
    float duration = 0.0f;
    std::vector<float> times;  // shared by every channel, 0 to duration
    std::vector<ClipChannel> channels;
};

ClipKeys idle_clip(const CharacterRig& rig);
ClipKeys walk_clip(const CharacterRig& rig);
ClipKeys run_clip(const CharacterRig& rig);

}  // namespace ilvo::assets

#pragma once
// The four ruined outer walls of a building: 0.5 m columns broken off along
// a ragged top, cut around windows and a door, with collider boxes along the
// runs that block a walking body and rubble heaps where a wall fell low.

#include "scene/buildings.h"
#include "scene/city_materials.h"
#include "scene/geometry.h"
#include "scene/mesh_builder.h"
#include "scene/random.h"
#include "scene/scene.h"

#include <span>
#include <vector>

namespace ilvo {

// The five batches of one building, pushed once at its end in this order.
struct BuildingBuilders {
    MeshBuilder outer;   // the building's wall material
    MeshBuilder inner;   // inner faces, caps and jambs
    MeshBuilder floor;   // tops of upper floors
    MeshBuilder under;   // undersides and edges of upper floors, fallen slab
    MeshBuilder ground;  // slab at ground level
};

// One wall: P(u, y, w) = origin + dir u + (0, y, 0) + normal w, u along the
// wall, y up, w outwards (the inner face is at w = -0.4).
struct WallEdge {
    Vec3 origin;
    Vec3 dir;
    Vec3 normal;
    float length = 0.0f;
};

struct Opening {
    float u0 = 0.0f;
    float u1 = 0.0f;
    float y0 = 0.0f;
    float y1 = 0.0f;
};

struct Interval {
    float lo = 0.0f;
    float hi = 0.0f;
    bool operator==(const Interval&) const = default;
};

WallEdge wall_edge(const Building& building, int k);

// Columns of 0.5 m along a wall (the last one narrower) and bays of about
// 3 m, one window or door each; both at least 1.
int column_count(float length);
int bay_count(float length);
Vec3 wall_point(const WallEdge& wall, float u, float y, float w);

// min(i * step, length) for i = 0 to n; a NaN length gives the products.
std::vector<float> column_bounds(int n, float step, float length);

// The vertical spans of the openings whose horizontal span strictly contains m.
std::vector<Interval> openings_at(std::span<const Opening> openings, float m);

// What remains of each interval after cutting out every hole; pieces of
// 1 mm or less are dropped.
std::vector<Interval> subtract_intervals(std::span<const Interval> intervals, std::span<const Interval> holes);

// Builds walls 0 to 3, appending collider boxes to the scene and wall-foot
// heaps to mounds; returns the highest column top of the building.
float build_walls(Scene& scene, const Building& building, const CityMaterials& materials, Lcg& stream,
                  BuildingBuilders& builders, std::vector<Mound>& mounds);

}  // namespace ilvo

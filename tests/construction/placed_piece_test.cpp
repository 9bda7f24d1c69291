#include "construction/placed_piece.h"

#include "../support/piece_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ilvo {
namespace {

using test::one_type_per_kind;

TEST(PieceMaxHp, ScalesTheTypeByQuality) {
    const PieceDef def{"piso", "Piso", PieceKind::floor, PieceMaterial::stone, 100.0f, 0, {}};
    struct Case {
        std::uint8_t quality;
        float expected;
    };
    const Case cases[] = {{50, 100.0f}, {100, 150.0f}, {1, 51.0f}};
    for (const Case& c : cases) {
        PlacedPiece p;
        p.quality = c.quality;
        EXPECT_FLOAT_EQ(piece_max_hp(def, p), c.expected) << "quality " << int{c.quality};
    }
}

TEST(HpPercent, RoundsAndClamps) {
    PieceTable table = one_type_per_kind();
    table.pieces.push_back(PieceDef{"fantasma", "Fantasma", PieceKind::floor, PieceMaterial::wood, 0.0f, 0, {}});
    const std::uint16_t zero_hp_type = 7;
    struct Case {
        const char* name;
        std::uint16_t type;
        float hp;
        std::uint8_t expected;
    };
    // Quality 50 makes the maximum equal to the type's 100 hit points.
    const Case cases[] = {
        {"37.4 % rounds down", 0, 37.4f, 37},
        {"37.5 % rounds half away from zero", 0, 37.5f, 38},
        {"0.2 % is raised to 1", 0, 0.2f, 1},
        {"no hit points at all is raised to 1", 0, 0.0f, 1},
        {"above the maximum is lowered to 100", 0, 180.0f, 100},
        {"exactly the maximum", 0, 100.0f, 100},
        {"a type outside the table", 99, 3.0f, 100},
        {"a type of 0 hit points and a piece of 0", zero_hp_type, 0.0f, 1},
        {"a type of 0 hit points and a piece of 5", zero_hp_type, 5.0f, 100},
        {"NaN hit points", 0, std::numeric_limits<float>::quiet_NaN(), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hp_percent(table, PlacedPiece{1, c.hp, c.type, 1, 1, 0, 0, 50}), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace ilvo

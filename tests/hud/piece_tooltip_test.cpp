/*
 * Tests the one-line tooltip for a placed piece: name, wear percentage and quality, plus open,
 * use, dismantle and repair hints that depend on plot ownership and build mode. The fixture loads
 * a catalogue with one type per kind. It registers OWN_PLOT to the player's slot and OTHER_PLOT to
 * the next slot, so ownership comes from state().plot_owners matched against state().own.slot.
 */
#include "hud/piece_tooltip.h"

#include <gtest/gtest.h>

#include "../support/client_fixture.h"
#include "../support/piece_fixture.h"

namespace ilvo {
namespace {

using namespace test;

constexpr std::uint16_t OWN_PLOT = 7;
constexpr std::uint16_t OTHER_PLOT = 8;

class PieceTooltip : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // Each case below looks up its piece type in this catalogue; a type missing from it gets
        // no tooltip.
        state().pieces = one_type_per_kind();
        state().plot_owners[OWN_PLOT] = OWN_SLOT;
        state().plot_owners[OTHER_PLOT] = OWN_SLOT + 1;
    }
};

TEST_F(PieceTooltip, NameWearQualityAndWhatThePlayerMayDo) {
    // The catalogue's types have 100 hit points: at quality 50 the maximum is 100.
    const struct {
        const char* name;
        std::uint16_t plot;
        bool build_mode;
        PlacedPiece piece;
        const char* text;
    } cases[] = {
        {"own floor", OWN_PLOT, false, PlacedPiece{1, 100.0f, FLOOR, 1, 1, 0, 0, 50}, "piso · 100% · qualidade 50"},
        {"own floor in build mode", OWN_PLOT, true, PlacedPiece{1, 100.0f, FLOOR, 1, 1, 0, 0, 50},
         "piso · 100% · qualidade 50   [Botão direito] desmontar"},
        {"own worn floor in build mode", OWN_PLOT, true, PlacedPiece{1, 49.6f, FLOOR, 1, 1, 0, 0, 50},
         "piso · 50% · qualidade 50   [Botão direito] desmontar   [T] reparar"},
        {"own chest", OWN_PLOT, false, PlacedPiece{1, 150.0f, CHEST, 1, 1, 0, 0, 100},
         "[E] Abrir baú · bau · 100% · qualidade 100"},
        {"own kiln, worn", OWN_PLOT, false, PlacedPiece{1, 0.0f, KILN, 1, 1, 0, 0, 50},
         "[E] Usar · forno · 1% · qualidade 50   [T] reparar"},
        {"another's kiln, worn, in build mode", OTHER_PLOT, true, PlacedPiece{1, 30.0f, KILN, 1, 1, 0, 0, 50},
         "[E] Usar · forno · 30% · qualidade 50"},
        {"another's chest", OTHER_PLOT, true, PlacedPiece{1, 30.0f, CHEST, 1, 1, 0, 0, 50}, "bau · 30% · qualidade 50"},
        {"hit points above the maximum", OTHER_PLOT, false, PlacedPiece{1, 500.0f, WALL, 2, 1, 0, 1, 50},
         "parede · 100% · qualidade 50"},
    };
    // Wear is hit points over the maximum, as a percent: 49.6 of 100 reads 50%, 0 reads 1%, and
    // 500 is held at 100%. In these cases repair shows only on the player's own worn pieces,
    // dismantle only on own pieces in build mode, and the chest prompt only for its owner. The
    // kiln prompt shows on any plot.
    for (const auto& c : cases) {
        EXPECT_EQ(piece_tooltip(state(), c.plot, c.build_mode, c.piece), c.text) << c.name;
    }
}

// An unknown type yields no tooltip. With no own slot, a chest on OWN_PLOT loses the owner's open
// prompt and the build-mode hints, so it reads like someone else's.
TEST_F(PieceTooltip, NoneForAnUnknownTypeAndNoOwnPieceWithoutTheOwnSlot) {
    EXPECT_FALSE(piece_tooltip(state(), OWN_PLOT, false, PlacedPiece{1, 100.0f, UNKNOWN_TYPE, 1, 1, 0, 0, 50}));
    state().own.slot.reset();
    EXPECT_EQ(piece_tooltip(state(), OWN_PLOT, true, PlacedPiece{1, 10.0f, CHEST, 1, 1, 0, 0, 50}),
              "bau · 10% · qualidade 50");
}

}  // namespace
}  // namespace ilvo

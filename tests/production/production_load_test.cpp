// Loading the production state: stations must be kilns, every stored kiln
// comes back with its stores and job, and the machine permissions.

#include "production/production_load.h"
#include "../support/catalog_tables.h"
#include "../support/temp_dir.h"
#include "../support/world_files.h"
#include "db/chests.h"
#include "db/machine_jobs.h"
#include "db/permissions.h"
#include "db/pieces.h"
#include "game/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <unordered_map>

namespace ilvo {
namespace {

using ::testing::ElementsAre;

// Indexes into kiln_pieces(); the storage noted here sets the slots of each store.
constexpr std::uint16_t SMALL_KILN = 0;  // storage 0
constexpr std::uint16_t KILN = 1;        // storage 3
constexpr std::uint16_t CHEST = 2;

using test::recipes_of;

PieceTable kiln_pieces() {
    // Two kilns and a chest, so that a piece of another kind can be refused as a station.
    return test::pieces_of(
        {PieceDef{"forno", "Forno", PieceKind::kiln, PieceMaterial::stone, 100.0f, 0, {}},
         PieceDef{"forno_grande", "Forno grande", PieceKind::kiln, PieceMaterial::brick, 200.0f, 3, {}},
         PieceDef{"bau", "Baú", PieceKind::chest, PieceMaterial::wood, 100.0f, 4, {}}});
}

// Only id, name, skill and station are set; every other field keeps its default.
RecipeDef recipe(const char* id, std::optional<std::string> station) {
    RecipeDef def;
    def.id = id;
    def.name = id;
    def.skill = SkillId::olaria;
    def.station = std::move(station);
    return def;
}

TEST(Stations, MustBeKilnPieces) {
    const PieceTable pieces = kiln_pieces();
    const struct {
        const char* name;
        std::optional<std::string> station;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"by hand", std::nullopt, nullptr},
        {"a kiln", "forno_grande", nullptr},
        {"a kiln of storage 0", "forno", nullptr},
        {"a chest", "bau", "recipe tijolo: station 'bau' is not a machine piece"},
        {"no such piece", "torre", "recipe tijolo: station 'torre' is not a machine piece"},
        {"case matters", "Forno", "recipe tijolo: station 'Forno' is not a machine piece"},
    };
    // The first recipe is always valid, so any error comes from the second one, tijolo.
    for (const auto& c : cases) {
        const Status checked =
            check_stations(recipes_of({recipe("carvao", "forno"), recipe("tijolo", c.station)}), pieces);
        if (c.error == nullptr) {
            EXPECT_TRUE(checked.ok()) << c.name << ": " << checked.error();
        } else {
            ASSERT_FALSE(checked.ok()) << c.name;
            EXPECT_EQ(checked.error(), c.error) << c.name;
        }
    }
}

class RestoreKiln : public ::testing::Test {
protected:
    // Restores one piece into a fresh map and expects exactly one machine. On a miss it returns an
    // empty state, so the test goes on reporting.
    MachineState restored(const PlacedPiece& piece) {
        std::unordered_map<std::uint32_t, MachineState> machines;
        restore_kiln(pieces_, recipes_, items_, stored_, piece, machines);
        EXPECT_EQ(machines.size(), 1u);
        return machines.empty() ? MachineState{} : machines.begin()->second;
    }

    // Dereferences find_item, so only ids present in the shipped items may be passed.
    std::uint16_t item(const char* id) const { return *find_item(items_, id); }

    PieceTable pieces_ = kiln_pieces();
    RecipeTable recipes_ = recipes_of({recipe("carvao", "forno"), recipe("tijolo", "forno_grande")});
    // The items come from the shipped data, so the stored lines can name real item ids.
    ItemTable items_ = test::items_of(test::shipped_data_dir());
    StoredMachines stored_;
};

TEST_F(RestoreKiln, StoresAndJobAsStored) {
    // Store rows are keyed by the piece id for the input store and by its negative for the output
    // store. Each line gives slot, item id, quantity and quality. The -8 row belongs to another
    // piece and is ignored.
    stored_.stores = {{9, "0 argila 3 40\n2 carvao 1 60\n"}, {-9, "1 tijolo_queimado 2 70\n"}, {-8, "0 pedra 1 1\n"}};
    stored_.jobs = {{9, MachineJob{9, "tijolo", 12.5f, 2, 55, 42}}};
    const MachineState state = restored(PlacedPiece{9, 10.0f, KILN, 0, 0, 0, 0, 50});
    // The stored recipe id tijolo resolves to its index, 1, in recipes_, and account 42 becomes
    // the job's operator.
    EXPECT_EQ(state.job, (KilnJob{42, 12.5f, 2, 1, 55}));
    // Slots with no line stay empty, and stored stacks come back with 0 uses.
    EXPECT_THAT(state.input,
                ElementsAre(ItemStack{item("argila"), 3, 0, 40}, std::nullopt, ItemStack{item("carvao"), 1, 0, 60}));
    EXPECT_THAT(state.output, ElementsAre(std::nullopt, ItemStack{item("tijolo_queimado"), 2, 0, 70}, std::nullopt));
    EXPECT_EQ(state.machine_operator, std::nullopt);
    EXPECT_EQ(state.status, "");
    EXPECT_FALSE(state.save_pending);
}

TEST_F(RestoreKiln, StorageZeroGivesOneSlotPerStore) {
    // Storage 0 still gives one slot in each store.
    const MachineState state = restored(PlacedPiece{3, 10.0f, SMALL_KILN, 0, 0, 0, 0, 50});
    EXPECT_EQ(state.input.size(), 1u);
    EXPECT_EQ(state.output.size(), 1u);
}

TEST_F(RestoreKiln, JobOfARemovedRecipeLeavesTheKilnIdleWithItsStores) {
    stored_.stores = {{9, "0 argila 3 40\n"}, {-9, "0 tijolo_queimado 2 70\n"}};
    // telha is not in recipes_, so restore_kiln leaves the kiln idle with its stores; the
    // world-load test below shows that such a job stops the whole load.
    stored_.jobs = {{9, MachineJob{9, "telha", 3.0f, 4, 80, 42}}};
    const MachineState state = restored(PlacedPiece{9, 10.0f, KILN, 0, 0, 0, 0, 50});
    EXPECT_EQ(state.job, std::nullopt);
    EXPECT_EQ(state.input[0], (ItemStack{item("argila"), 3, 0, 40}));
    EXPECT_EQ(state.output[0], (ItemStack{item("tijolo_queimado"), 2, 0, 70}));
}

TEST_F(RestoreKiln, MissingOutputRowGivesAnEmptyOutputStore) {
    stored_.stores = {{9, "0 argila 3 40\n"}};
    const MachineState state = restored(PlacedPiece{9, 10.0f, KILN, 0, 0, 0, 0, 50});
    EXPECT_EQ(state.input[0], (ItemStack{item("argila"), 3, 0, 40}));
    EXPECT_THAT(state.output, ElementsAre(std::nullopt, std::nullopt, std::nullopt));
}

TEST_F(RestoreKiln, OtherPiecesAreSkipped) {
    stored_.stores = {{9, "0 argila 3 40\n"}};
    std::unordered_map<std::uint32_t, MachineState> machines;
    restore_kiln(pieces_, recipes_, items_, stored_, PlacedPiece{9, 10.0f, CHEST, 0, 0, 0, 0, 50}, machines);
    // Piece type 3 lies past the table's end; like the chest, it adds no machine.
    restore_kiln(pieces_, recipes_, items_, stored_, PlacedPiece{9, 10.0f, 3, 0, 0, 0, 0, 50}, machines);
    EXPECT_TRUE(machines.empty());
}

TEST(NewMachineState, IdleWithTwoEmptyStores) {
    const MachineState state = new_machine_state(4);
    EXPECT_EQ(state.job, std::nullopt);
    EXPECT_EQ(state.machine_operator, std::nullopt);
    EXPECT_THAT(state.input, ElementsAre(std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(state.output, state.input);
    EXPECT_EQ(state.status, "");
}

// A game-data directory of the shipped items and pieces with the given recipes.
std::string data_dir_with_recipes(const test::TempDir& dir, const std::string& recipes) {
    // The callers write data/.keep first, so the data directory exists for copy_file.
    for (const char* name : {"items.toml", "pieces.toml"}) {
        std::filesystem::copy_file(test::shipped_data_dir() / name, dir.path() / "data" / name);
    }
    dir.write("data/recipes.toml", recipes);
    return (dir.path() / "data").string();
}

// Its station, bau_pedra, is refused as not a machine piece.
constexpr const char* CHEST_STATION_RECIPE = R"(
[[recipe]]
id = "carvao"
name = "Carvão"
skill = "olaria"
seconds = 30
xp = 3
station = "bau_pedra"
inputs = { madeira = 3 }
output = "carvao"
qty = 2
)";

// With no station, this recipe is made by hand and needs no machine.
constexpr const char* HAND_RECIPE = R"(
[[recipe]]
id = "tabua"
name = "Tábua"
skill = "carpintaria"
seconds = 5
xp = 1
inputs = { madeira = 1 }
output = "tabua"
qty = 2
)";

TEST(ProductionLoad, StationErrorStopsTheWorldLoad) {
    test::TempDir dir;
    dir.write("data/.keep", "");
    const std::string data = data_dir_with_recipes(dir, CHEST_STATION_RECIPE);
    // The station check runs during the world load, and its message becomes the world's error.
    Result<World> world = test::load_test_world((dir.path() / "server.db").string(), {}, data);
    ASSERT_FALSE(world.ok());
    EXPECT_EQ(world.error(), "recipe carvao: station 'bau_pedra' is not a machine piece");
}

TEST(ProductionLoad, RecipesWithoutStationsAndNoKilns) {
    test::TempDir dir;
    dir.write("data/.keep", "");
    const std::string data = data_dir_with_recipes(dir, HAND_RECIPE);
    ConsoleCapture capture;
    Result<World> world =
        load_world((dir.path() / "server.db").string(), test::items_of(data), {}, data, test::TEST_NOW);
    ASSERT_TRUE(world.ok()) << world.error();
    // The second line printed is the production summary: the hand recipe counts, but no machine
    // exists.
    EXPECT_EQ(capture.texts(Stream::out)[1], "[prod] 1 recipes, 0 machines");
    EXPECT_TRUE(world->production.machines.empty());
}

TEST(ProductionLoad, KilnsOfEveryAccountAndThePermissions) {
    test::TempDir dir;
    const std::string path = (dir.path() / "server.db").string();
    // The block ends the Database's life before load_world opens the same file.
    std::int64_t first = 0, second = 0;
    {
        Database db = test::open_test_database(path);
        first = *insert_piece(db, {42, "forno_pedra", 5, 5, 0, 0, 60, 300.0f}, test::TEST_NOW);
        // The floor piece of account 42 adds no machine, so two machines load.
        ASSERT_TRUE(insert_piece(db, {42, "piso_pedra", 5, 5, 0, 0, 60, 300.0f}, test::TEST_NOW).ok());
        second = *insert_piece(db, {43, "forno_madeira", 9, 9, 0, 0, 60, 300.0f}, test::TEST_NOW);
        // The job goes on the second kiln with account 44 as its operator.
        ASSERT_TRUE(save_machine_job(db, MachineJob{second, "carvao", 4.0f, 2, 33, 44}).ok());
        // Each call grants one pair of accounts, and both pairs come back in MachinePermissions.
        ASSERT_TRUE(set_permission(db, 42, 43, true).ok());
        ASSERT_TRUE(set_permission(db, 43, 44, true).ok());
    }
    ConsoleCapture capture;
    Result<World> world =
        load_world(path, test::items_of(test::shipped_data_dir()), {}, test::shipped_data_dir(), test::TEST_NOW);
    ASSERT_TRUE(world.ok()) << world.error();
    EXPECT_EQ(capture.texts(Stream::out)[1], "[prod] 10 recipes, 2 machines");

    const ProductionState& production = world->production;
    ASSERT_EQ(production.machines.size(), 2u);
    // The shipped storage gives forno_pedra 4 slots and forno_madeira 2.
    EXPECT_EQ(production.machines.at(static_cast<std::uint32_t>(first)).input.size(), 4u);
    EXPECT_EQ(production.machines.at(static_cast<std::uint32_t>(first)).job, std::nullopt);
    const MachineState& running = production.machines.at(static_cast<std::uint32_t>(second));
    EXPECT_EQ(running.input.size(), 2u);
    ASSERT_TRUE(running.job);
    EXPECT_EQ(production.recipes.recipes[running.job->recipe].id, "carvao");
    EXPECT_EQ(running.job->operator_account, 44);
    EXPECT_EQ(production.permissions, (MachinePermissions{{42, 43}, {43, 44}}));
}

// A job took its inputs when it started, and a kiln saved without a job
// loses its row: a job whose recipe recipes.toml lacks stops the start and
// stays stored until the operator puts the recipe back.
TEST(ProductionLoad, AJobWhoseRecipeIsGoneStopsTheLoadUntouched) {
    test::TempDir dir;
    const std::string path = (dir.path() / "server.db").string();
    std::vector<MachineJob> jobs;
    {
        Database db = test::open_test_database(path);
        const std::int64_t kiln = *insert_piece(db, {42, "forno_pedra", 5, 5, 0, 0, 60, 300.0f}, test::TEST_NOW);
        const std::int64_t other = *insert_piece(db, {43, "forno_madeira", 9, 9, 0, 0, 60, 300.0f}, test::TEST_NOW);
        // An idle kiln with a stale job row still counts toward the error.
        const std::int64_t idle = *insert_piece(db, {43, "forno_tijolo", 9, 9, 1, 0, 60, 300.0f}, test::TEST_NOW);
        const std::int64_t floor = *insert_piece(db, {43, "piso_pedra", 7, 7, 0, 0, 60, 300.0f}, test::TEST_NOW);
        // The kiln and idle rows name telha, which the shipped recipes lack; the other kiln's
        // carvao exists.
        jobs = {
            MachineJob{kiln, "telha", 3.0f, 4, 80, 42},
            MachineJob{other, "carvao", 4.0f, 2, 33, 44},
            MachineJob{idle, "telha", 1.0f, 1, 50, 43},
            // Rows no kiln will save again are no loss: they pass.
            MachineJob{floor, "vidro", 1.0f, 1, 50, 43},
            MachineJob{9999, "vidro", 1.0f, 1, 50, 43},
        };
        for (const MachineJob& job : jobs) ASSERT_TRUE(save_machine_job(db, job).ok());
    }
    Result<World> world = test::load_test_world(path);
    ASSERT_FALSE(world.ok());
    // The message names each missing recipe once, lists its kilns, and gives the total of such
    // jobs, 2.
    EXPECT_EQ(world.error(),
              fmt::format("stored kiln jobs name recipes that recipes.toml lacks (2 jobs): telha (kiln #{} of account "
                          "#42, kiln #{} of account #43); put them back in recipes.toml before starting, as the next "
                          "save would erase those jobs and the inputs they took",
                          jobs[0].piece_id, jobs[2].piece_id));

    // The failed load changed nothing: all five rows come back in the order they were saved.
    Database db = test::open_test_database(path);
    Result<std::vector<MachineJob>> kept = load_machine_jobs(db);
    ASSERT_TRUE(kept.ok()) << kept.error();
    ASSERT_EQ(kept->size(), jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ((*kept)[i].piece_id, jobs[i].piece_id) << i;
        EXPECT_EQ((*kept)[i].recipe, jobs[i].recipe) << i;
        EXPECT_EQ((*kept)[i].qty, jobs[i].qty) << i;
    }
}

}  // namespace
}  // namespace ilvo

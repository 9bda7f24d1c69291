#pragma once
// The one save of everything the server holds in memory, run by the
// autosave and by the stop sequence: every player with an account, the
// resource nodes, every kiln with a job and the pieces' hit points.
//
// Pieces are the bulk of it, so only those whose hit points moved since the
// database last took them are written; the stored state is the same as when
// all of them are. A failed write leaves what it knew unchanged, so the next
// save writes those pieces again.
//
// In a full world every autosave has hundreds of thousands of hit points
// and hundreds of kilns to write, far more than one tick can afford. The
// autosave therefore writes the players and the node amounts when it
// begins, copies the hit points and lists the kilns, and writes them over
// the ticks that follow, a bounded chunk of each per tick, each chunk in a
// transaction of its own: a crash leaves every row at the value of the last
// finished save or of the one under way, and every kiln's stores and job
// together, never anything in between. It stays on the tick's thread and
// connection, the only one that writes the file, so the rules' own writes
// never wait for it; only the copying of the log into the database file,
// with its waits for the disk, runs on a thread of its own (the
// checkpointer in db/).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/bulk_memory.h"
#include "db/pieces.h"
#include "server/tick/server_clock.h"
#include "server/tick/tick_changes.h"
#include "server/upkeep/stored_hp.h"

namespace ilvo {

struct Server;
struct World;

constexpr std::chrono::seconds AUTOSAVE_INTERVAL{30};
// Copied hit points an autosave takes on per tick: about a millisecond of
// writes when every one of them moved.
constexpr std::size_t HP_ROWS_PER_TICK = 1000;
// Kilns an autosave writes per tick, each as it is in that tick: about a
// millisecond too.
constexpr std::size_t KILNS_PER_TICK = 64;

struct SaveState {
    // The monotonic instant the last autosave ended; the server's start at first.
    Instant last_autosave{};
    // The hit points the database holds, as far as known.
    StoredHp stored_hp{};
    // The hit points of the autosave under way, as copied when it began; the
    // rows before `next_hp_row` are done. A full world's copy is megabytes:
    // on huge pages, its first save does not pay a page fault per 4 KiB.
    std::vector<PieceHp, BulkAllocator<PieceHp>> copied_hp{};
    std::size_t next_hp_row = 0;
    // Pieces whose rows were written after the copy was taken, by a rule or a
    // departure: their copied value is older than what the row holds.
    std::unordered_set<std::uint32_t> written_since_copy{};
    std::size_t hp_rows_per_tick = HP_ROWS_PER_TICK;
    // The kilns of the autosave under way; those before `next_kiln` are done.
    std::vector<std::uint32_t> kilns_to_save{};
    std::size_t next_kiln = 0;
    // Accounts whose departure could not write their pieces' hit points:
    // while they are away, each save writes those pieces as they were left,
    // until the database holds them.
    std::vector<std::int64_t> departed_unsaved{};
};

// The save state of a server that has just loaded its world. The memory its
// saves need is taken and written now, at start-up: in the tick that begins
// the first autosave, fresh pages for a full world's copy cost several
// milliseconds.
SaveState initial_save_state(const World& world, Instant now);

bool autosave_under_way(const SaveState& state);

// The first tick of an autosave: the players (a failure prints
// "[db] autosave: {}") and the node amounts are written; the hit points of
// every loaded piece are copied and the kilns to save listed.
void begin_autosave(Server& server);

// Writes the next chunk of kilns and the next chunk of the copied hit
// points. A failed chunk of hit points prints "[db] save pieces: {}" and
// gives up the rest of the copy, to be written by the next save; a chunk of
// kilns that meets another program's lock leaves the rest of the kilns, each
// marked, to the next save.
void continue_autosave(World& world, SaveState& state);

// Writes the hit points of the pieces held by one plot slot now, as a
// departure does before the plot goes back to the city. When the write
// fails, the holder is noted in `departed_unsaved`.
void save_plot_piece_hp(World& world, SaveState& state, std::uint16_t plot);

// The tick's placed, repaired and removed pieces had their rows written by
// their rules: their remembered and copied values no longer count.
void forget_stored_pieces(SaveState& state, const TickChanges& changes);

// Saves everything at once, the hit points of every loaded piece that moved
// included; a save under way is overtaken by it. Each part reports its own
// failure and none stops the others.
void save_server_state(Server& server, std::string_view label);

}  // namespace ilvo

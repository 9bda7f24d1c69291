#pragma once
// A rule that moves items between a player and the world writes the player's
// new inventory and skills in the same transaction as its own rows, before
// anything changes in memory: a crash of the server right after the rule can
// then neither duplicate nor lose an item. A failed write refuses the rule
// with "Erro ao salvar: {}" and leaves everything as it was.

#include "common/result.h"
#include "db/transaction.h"
#include "game/actor.h"
#include "game/world.h"

#include <string_view>
#include <utility>

namespace ilvo {

// The refusal of a rule whose write failed, with the database's text.
Error save_refusal(std::string_view database_error);

// The player's stored inventory and skills after the change (the actor's
// skills when the change keeps them).
Status write_player_items(World& world, const Actor& actor, const PlayerChange& change);

// Runs `write_rows(Database&)`, the rule's own rows (a Status), and writes
// the player after it, all in one transaction.
template <class WriteRows>
Status save_with_player(World& world, const Actor& actor, const PlayerChange& change, WriteRows&& write_rows) {
    Result<Transaction> transaction = Transaction::begin(world.db);
    if (!transaction) return std::move(transaction).take_error();
    if (Status written = std::forward<WriteRows>(write_rows)(world.db); !written) return written;
    if (Status written = write_player_items(world, actor, change); !written) return written;
    return transaction->commit();
}

// The player alone, for a rule that writes no rows of its own.
Status save_player(World& world, const Actor& actor, const PlayerChange& change);

}  // namespace ilvo

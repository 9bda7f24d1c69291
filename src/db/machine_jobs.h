#pragma once
// The `machine_jobs` table: the running job of each kiln, under its piece id.

#include "common/result.h"
#include "db/database.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ilvo {

// A `machine_jobs` row; `recipe` is the recipe's text id.
struct MachineJob {
    std::int64_t piece_id = 0;
    std::string recipe;
    float remaining = 0.0f;  // seconds
    std::uint32_t qty = 0;
    std::uint8_t quality = 0;
    std::int64_t operator_account = 0;  // who started the job
};

Result<std::vector<MachineJob>> load_machine_jobs(Database& db);
// Writes the job of its piece, replacing the one stored there.
Status save_machine_job(Database& db, const MachineJob& job);
// For a kiln without a job; a kiln that had none is no error.
Status delete_machine_job(Database& db, std::int64_t piece_id);

}  // namespace ilvo

// ilvo_asset_gen OUT_DIR FONT: writes the game's assets directory.

#include <fmt/format.h>

#include "asset_gen/generate.h"
#include "common/console.h"

// Exit code 2 for a wrong argument count, 1 when generation fails and 0 on success; both arguments
// are passed on as filesystem paths.
int main(int argc, char** argv) {
    if (argc != 3) {
        ilvo::console_err("usage: ilvo_asset_gen OUT_DIR FONT.ttf");
        return 2;
    }
    const auto status = ilvo::assets::generate_assets(argv[1], argv[2]);
    if (!status) {
        ilvo::console_err(fmt::format("asset generation failed: {}", status.error()));
        return 1;
    }
    ilvo::console_out(fmt::format("Assets written to {}", argv[1]));
    return 0;
}

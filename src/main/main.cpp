#include "common/bulk_memory.h"
#include "common/caught.h"
#include "common/console.h"
#include "main/program.h"

#include <fmt/format.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    ilvo::keep_freed_memory();
    int code = 1;
    // What escapes before the run's own guard (the options, the window) still
    // ends with its line rather than an abort.
    const ilvo::Status ran = ilvo::run_caught([&]() -> ilvo::Status {
        const std::vector<std::string> args(argv, argv + argc);
        code = ilvo::run_program(args);
        return {};
    });
    if (!ran) {
        ilvo::console_err(fmt::format("Fatal: {}", ran.error()));
        return 1;
    }
    return code;
}

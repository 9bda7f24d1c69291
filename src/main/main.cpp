/*
 * Passes every argument, program path first, to program_main with an empty run watch.
 */
#include "common/bulk_memory.h"
#include "main/program.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    ilvo::keep_freed_memory();
    return ilvo::program_main(std::vector<std::string>(argv, argv + argc), {});
}

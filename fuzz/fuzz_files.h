#pragma once
// What the file-reading harnesses share: the input written where a loader
// looks for it, and the shipped item catalogue the other catalogues and the
// stored texts name their items from.

#include "items/item_catalog.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace ilvo::fuzz {

// A folder of this process's own below the temporary directory, removed
// when the process ends normally.
inline const std::filesystem::path& scratch_folder() {
    struct Folder {
        std::filesystem::path path = std::filesystem::temp_directory_path() / fmt::format("ilvo-fuzz-{}", getpid());
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

// Writes the input to `relative` below the scratch folder and returns its path.
inline std::string write_input(std::string_view relative, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = scratch_folder() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

// The items of data/items.toml, in its order.
inline const ItemTable& shipped_items() {
    static const ItemTable table = [] {
        const ItemDef defs[] = {
            {"pedra", "Pedra", 50, 0},         {"tijolo_recuperado", "Tijolo recuperado", 50, 0},
            {"entulho", "Entulho", 50, 0},     {"argila", "Argila", 50, 0},
            {"madeira", "Madeira", 50, 0},     {"tabua", "Tábua", 50, 0},
            {"argamassa", "Argamassa", 50, 0}, {"tijolo_queimado", "Tijolo queimado", 50, 0},
            {"carvao", "Carvão", 50, 0},       {"pa", "Pá", 1, 60},
            {"picareta", "Picareta", 1, 80},   {"machado", "Machado", 1, 80},
        };
        ItemTable items;
        for (const ItemDef& def : defs) {
            items.by_id.emplace(def.id, static_cast<std::uint16_t>(items.items.size()));
            items.items.push_back(def);
        }
        return items;
    }();
    return table;
}

}  // namespace ilvo::fuzz

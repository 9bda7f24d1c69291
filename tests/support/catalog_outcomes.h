#pragma once
// Tables of catalogue files that load or are refused: each case's text is
// loaded, and an empty error means it must load, any other the line after
// the file's path and ": ".

#include "common/result.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>

namespace ilvo::test {

struct CatalogCase {
    const char* name;
    std::string text;
    std::string error;  // after the path and ": "; empty: accepted
};

template <class Load>
void expect_catalog_outcomes(std::span<const CatalogCase> cases, const std::string& path, Load&& load) {
    for (const CatalogCase& c : cases) {
        const auto loaded = load(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(loaded.ok()) << c.name << ": " << loaded.error();
        } else {
            ASSERT_FALSE(loaded.ok()) << c.name;
            EXPECT_EQ(loaded.error(), path + ": " + c.error) << c.name;
        }
    }
}

// `letters` times "é": twice as many bytes as letters.
inline std::string two_byte_letters(std::size_t letters) {
    std::string text;
    for (std::size_t i = 0; i < letters; ++i) text += "é";
    return text;
}

}  // namespace ilvo::test

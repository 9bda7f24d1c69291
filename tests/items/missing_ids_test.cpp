// Stored ids a catalogue lacks, with the places that hold them, as the
// start-up refusals name them.

#include "items/missing_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ilvo {
namespace {

// Ids come out in byte order and each id's places in the order they were added. A place added
// twice in a row is named once. Past five places the rest are counted, so p1 to p7 plus a repeat
// of p7 gives five names "and 2 more".
TEST(MissingIds, NamesEachIdWithItsPlaces) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> uses;  // id, place
        std::string text;
        // Counts every add, repeats included, so three adds give 3 even when one place is named
        // once.
        std::size_t uses_counted;
    };
    const Case cases[] = {
        {"none", {}, "", 0},
        {"ids in byte order, places in the order added",
         {{"ouro", "chest #7"}, {"diamante", "account #1"}, {"ouro", "account #1"}},
         "diamante (account #1), ouro (chest #7, account #1)",
         3},
        {"a place repeated right after itself is named once",
         {{"ouro", "chest #7"}, {"ouro", "chest #7"}, {"ouro", "kiln #9"}},
         "ouro (chest #7, kiln #9)",
         3},
        {"five places named, the rest counted",
         {{"ouro", "p1"},
          {"ouro", "p2"},
          {"ouro", "p3"},
          {"ouro", "p4"},
          {"ouro", "p5"},
          {"ouro", "p6"},
          {"ouro", "p7"},
          {"ouro", "p7"}},
         "ouro (p1, p2, p3, p4, p5 and 2 more)",
         8},
    };
    for (const Case& c : cases) {
        // A fresh MissingIds for each case, so no case sees another's ids.
        MissingIds missing;
        for (const auto& [id, place] : c.uses) missing.add(id, place);
        EXPECT_EQ(missing.empty(), c.uses.empty()) << c.name;
        EXPECT_EQ(missing.text(), c.text) << c.name;
        EXPECT_EQ(missing.uses(), c.uses_counted) << c.name;
    }
}

}  // namespace
}  // namespace ilvo

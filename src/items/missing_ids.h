#pragma once
// Stored ids that a catalogue lacks, each with the places that hold it, for
// the start-up lines that refuse them: the operator learns what to put back
// and where it is stored.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ilvo {

class MissingIds {
public:
    // Each id names at most this many places; the rest are counted.
    static constexpr std::size_t PLACES_NAMED = 5;

    // One use of `id` at `place`; a place repeated right after itself counts once.
    void add(std::string_view id, std::string_view place);

    bool empty() const { return ids_.empty(); }
    // Uses added, repeats included.
    std::size_t uses() const { return uses_; }

    // "diamante (account #1 'ana', chest #7 of account #1), ouro (kiln #9 of
    // account #2 and 3 more)": ids in byte order, places in the order added.
    std::string text() const;

private:
    struct Places {
        std::vector<std::string> named;
        std::size_t more = 0;
        std::string last;
    };
    std::map<std::string, Places, std::less<>> ids_;
    std::size_t uses_ = 0;
};

}  // namespace ilvo

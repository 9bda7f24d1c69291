#pragma once
// The plots a client has been sent and not told to unload, a bit a plot: the
// plot pass reads every client's set for every plot, and a tree of nodes
// spread over the heap cost a crowd's pass a cache miss for each.

#include <bitset>
#include <cstddef>
#include <cstdint>

#include "scene/zone.h"

namespace ilvo {

class KnownPlots {
public:
    bool contains(std::uint16_t plot) const { return plot < PLOT_COUNT && bits_.test(plot); }
    // A number beyond the plots is no plot and is not held.
    void insert(std::uint16_t plot) {
        if (plot < PLOT_COUNT) bits_.set(plot);
    }
    // 1 when the plot was held, 0 otherwise.
    std::size_t erase(std::uint16_t plot) {
        if (!contains(plot)) return 0;
        bits_.reset(plot);
        return 1;
    }
    void clear() { bits_.reset(); }
    bool empty() const { return bits_.none(); }
    bool operator==(const KnownPlots&) const = default;

private:
    std::bitset<PLOT_COUNT> bits_;
};

}  // namespace ilvo

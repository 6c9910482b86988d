// A benchmark is a Google Benchmark function that ends by reporting its figures. They become the
// rows of the table that scripts/bench prints; nothing else is shown.
#pragma once

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

namespace tindral::bench {

struct Figure {
    std::string name;
    double value = 0;
    std::string unit;
    /// What the figure is compared with, measured in the same run. With a baseline the limits
    /// apply to the ratio, without one to the value.
    std::optional<double> baseline{};
    std::optional<double> at_most{};
    std::optional<double> at_least{};
};

/// A later figure of the same name replaces the earlier one.
void report(const Figure& figure);

}  // namespace tindral::bench

/*
 * Keeps the figures that benchmarks report and, once all have run, prints them as a table and
 * turns the outcome into the exit code. The benchmarks fill a shared list through report(), and
 * print_row judges each entry. The exit code is 0 only if no run failed and every figure met its
 * limits.
 */
#include "bench/support/report.hpp"

#include <cstdio>
#include <vector>

#include "sdk/text.hpp"
#include "support/environment.hpp"

namespace tindral::bench {
namespace {

std::vector<Figure> figures;

/// Shows errors alone.
class ErrorReporter : public benchmark::BenchmarkReporter {
public:
    bool failed = false;

    bool ReportContext(const Context& /*context*/) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                std::printf("%s FAILED: %s\n", run.benchmark_name().c_str(),
                            run.error_message.c_str());
                failed = true;
            }
        }
    }
};

/// Returns whether the figure meets its target.
bool print_row(const Figure& figure) {
    const auto amount = [&](double value) {
        return sdk::format("%.4g %s", value, figure.unit.c_str());
    };
    const auto limit = [&](double value) {
        return figure.baseline ? sdk::format("%gx", value) : amount(value);
    };
    // Without a baseline the divisor is 1, so the value itself is judged. 204 against 200 gives
    // 1.02.
    const double judged = figure.value / figure.baseline.value_or(1);
    // A missing limit is replaced by the judged number, which then passes. A ratio of 0 to 0 is
    // NaN, fails both comparisons and counts as missed.
    const bool met =
        judged <= figure.at_most.value_or(judged) && judged >= figure.at_least.value_or(judged);

    std::string target = "-";
    // Both limits are judged, but when both are set only the upper one is shown.
    if (figure.at_most) {
        target = "at most " + limit(*figure.at_most);
    } else if (figure.at_least) {
        target = "at least " + limit(*figure.at_least);
    }
    std::printf("%-58s %14s %14s %7s  %s%s\n", figure.name.c_str(), amount(figure.value).c_str(),
                figure.baseline ? amount(*figure.baseline).c_str() : "-",
                figure.baseline ? sdk::format("%.2f", judged).c_str() : "-", target.c_str(),
                met ? "" : "  MISSED");
    return met;
}

}  // namespace

void report(const Figure& figure) {
    // Google Benchmark may call a function several times while it settles the iteration count, so
    // only its last figures stay.
    std::erase_if(figures, [&](const Figure& known) { return known.name == figure.name; });
    figures.push_back(figure);
}

}  // namespace tindral::bench

int main(int argc, char** argv) {
    using namespace tindral;
    test::require_isolation();
    benchmark::Initialize(&argc, argv);
    bench::ErrorReporter errors;
    benchmark::RunSpecifiedBenchmarks(&errors);

    bool all_met = !errors.failed;
    for (const bench::Figure& figure : bench::figures) {
        // Unlike &&, &= still calls print_row after a miss, so every row is printed.
        all_met &= bench::print_row(figure);
    }
    return all_met ? 0 : 1;
}

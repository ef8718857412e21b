#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace dulcora {

// A grid of balance values × seeds, each run a `dulcora simulate` process of
// its own, as many at once as there are jobs. Writes DIR/sweep.csv (a row a
// run: its values, its seed and its milestone times) and DIR/index.html.
class BalanceSweep {
 public:
  struct Axis {
    std::string name;  // balance.NAME
    std::vector<std::string> values;
  };
  // "balance.NAME=A,B,C", or "balance.NAME=[..]|[..]" for lists; false with
  // the reason when it is not one.
  static bool ParseAxis(const std::string& text, Axis& axis, std::string& error);

  // `program` is this executable; `base` the simulate arguments every run
  // shares (persona, duration, settings). 0, or 2 when a run failed.
  int Run(const std::string& program, const std::vector<std::string>& base,
          const std::vector<Axis>& axes, const std::vector<std::uint64_t>& seeds, int jobs,
          const std::string& dir, std::ostream& out, std::ostream& err);
};

}  // namespace dulcora

#pragma once
#include <string>
#include <vector>

#include "host/Field.h"

namespace dulcora {

class Simulator;

// The designer's report of a simulated run or of a sweep: one self-contained
// HTML file with its charts drawn inline as SVG (no scripts, no downloads).
class SimulationReport {
 public:
  // DIR/index.html, with the run's series beside it (series.csv, series.jsonl,
  // summary.json). False with the reason when the folder cannot be written.
  static bool Write(const Simulator& run, const std::string& dir, std::string& error);
  // DIR/index.html comparing the rows of a sweep (each a run's parameters and
  // summary).
  static bool WriteSweep(const std::vector<Json>& rows, const std::vector<std::string>& names,
                         const std::string& dir, std::string& error);

  // One line of a chart: its name, colour and points (x, y).
  struct Series {
    std::string name;
    std::string color;
    std::vector<std::pair<double, double>> points;
  };
  // A line chart; with logY the y axis is logarithmic (values below 1 sit at 1).
  static std::string LineChart(const std::string& title, const std::string& xLabel,
                               const std::vector<Series>& series, bool logY);
  // Bars, one a label.
  static std::string BarChart(const std::string& title,
                              const std::vector<std::pair<std::string, double>>& bars,
                              const std::string& unit);
  // The milestones on a time line, a lane for each kind (levels, lines,
  // checkouts, expansions, managers, the rest); times in seconds, drawn in
  // `unit` seconds up to `span`.
  static std::string Timeline(const std::string& title, const std::string& xLabel, double unit,
                              double span,
                              const std::vector<std::pair<double, std::string>>& milestones);
  static std::string Escape(const std::string& text);
};

}  // namespace dulcora

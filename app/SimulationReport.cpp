/*
 * Turns the record of a simulated run, or the rows of a sweep, into an HTML page with inline SVG
 * charts. Write and WriteSweep each grow one string: Page opens the document, the chart functions
 * return finished fragments to append, the closing tags come last and Save writes index.html.
 * Write also saves the income chart as a file of its own. Times are kept in seconds; callers scale
 * them for LineChart and BarChart, while Timeline divides by the unit itself.
 */
#include "app/SimulationReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/Simulator.h"

namespace dulcora {
namespace {

// The canvas and its margins: 860 - 70 - 20 leaves 770 across for the plot, and 300 - 30 - 40
// leaves 230 down.
constexpr double kW = 860, kH = 300, kLeft = 70, kRight = 20, kTop = 30, kBottom = 40;

// Picks the format by size, largest first, since a huge value also passes the test for 100:
// 2147483647 gives 2.15e+09, 123.4 gives 123, 7 gives 7 and 12.5 gives 12.50.
std::string Num(double v) {
  char b[64];
  if (std::fabs(v) >= 1e9) std::snprintf(b, sizeof b, "%.3g", v);
  else if (std::fabs(v) >= 100 || v == std::floor(v)) std::snprintf(b, sizeof b, "%.0f", v);
  else std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// Rounds to whole seconds first, so the parts agree. Below a day 3725 gives 1:02:05; from 86400 up
// days count from 1 and seconds are dropped, so 90000 gives day 2 01:00.
std::string When(double seconds) {
  char b[64];
  const long s = std::lround(seconds);
  if (s >= 86400) std::snprintf(b, sizeof b, "day %ld %02ld:%02ld", s / 86400 + 1, s % 86400 / 3600, s % 3600 / 60);
  else std::snprintf(b, sizeof b, "%ld:%02ld:%02ld", s / 3600, s % 3600 / 60, s % 60);
  return b;
}

const char* kPage = R"(<!doctype html><html><head><meta charset="utf-8"><title>%TITLE%</title>
<style>body{font:14px sans-serif;margin:24px;color:#1f2937;max-width:920px}
h1{font-size:22px}h2{font-size:17px;margin-top:28px}table{border-collapse:collapse}
td,th{border:1px solid #d1d5db;padding:3px 8px;text-align:right}th{background:#f3f4f6}
td:first-child,th:first-child{text-align:left}svg{background:#fff;border:1px solid #e5e7eb}
.cap{color:#b91c1c;font-weight:bold}</style></head><body>
)";

// This overload reports through ec instead of throwing, so a directory that cannot be made shows
// up below as a stream that did not open.
bool Save(const std::string& dir, const std::string& html, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::ofstream out(std::filesystem::path(dir) / "index.html");
  if (!out) {
    error = "cannot write the report in " + dir;
    return false;
  }
  out << html;
  return true;
}

std::string Page(const std::string& title) {
  std::string p = kPage;
  // 7 is the length of %TITLE%. The marker has to stay in kPage, because replace throws when find
  // gives npos.
  p.replace(p.find("%TITLE%"), 7, SimulationReport::Escape(title));
  return p + "<h1>" + SimulationReport::Escape(title) + "</h1>\n";
}

}  // namespace

// Works on one character at a time, so an ampersand it has just written is not escaped a second
// time.
std::string SimulationReport::Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// Takes the range of the points first, then maps them into the plot box. The x values must already
// be in the unit that xLabel names.
std::string SimulationReport::LineChart(const std::string& title, const std::string& xLabel,
                                        const std::vector<Series>& series, bool logY) {
  // The limits start crossed, so the first point sets both ends; if they are still crossed after
  // the loop there were no points, and a 0 to 1 box is drawn.
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  // The logarithm has no value at 0 and is negative below 1, so on a log axis such values sit at
  // 1.
  auto fy = [logY](double y) { return logY ? std::log10(std::max(y, 1.0)) : y; };
  for (const auto& s : series)
    for (auto [x, y] : s.points) {
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, fy(y));
      y1 = std::max(y1, fy(y));
    }
  if (x0 > x1) x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  if (!logY) y0 = std::min(y0, 0.0);
  // Widens to whole decades: values from 30 to 4500 give 1.48 to 3.65, which become 1 and 4, so
  // the ticks read 10, 100, 1000 and 10000.
  if (logY) y0 = std::floor(y0), y1 = std::ceil(y1);
  // A single x or a flat line would otherwise make px and py divide by zero.
  if (x1 <= x0) x1 = x0 + 1;
  if (y1 <= y0) y1 = y0 + 1;
  auto px = [&](double x) { return kLeft + (x - x0) / (x1 - x0) * (kW - kLeft - kRight); };
  // SVG y grows downwards, so the height is taken off the baseline at 260. It expects raw values
  // and applies fy itself.
  auto py = [&](double y) { return kH - kBottom - (fy(y) - y0) / (y1 - y0) * (kH - kTop - kBottom); };
  std::ostringstream o;
  o << "<h2>" << Escape(title) << "</h2>\n<svg width=\"" << kW << "\" height=\"" << kH
    << "\" xmlns=\"http://www.w3.org/2000/svg\" font-size=\"11\">\n";
  // Axes and ticks.
  o << "<line x1=\"" << kLeft << "\" y1=\"" << kH - kBottom << "\" x2=\"" << kW - kRight
    << "\" y2=\"" << kH - kBottom << "\" stroke=\"#6b7280\"/>\n";
  o << "<line x1=\"" << kLeft << "\" y1=\"" << kTop << "\" x2=\"" << kLeft << "\" y2=\""
    << kH - kBottom << "\" stroke=\"#6b7280\"/>\n";
  const int yTicks = logY ? static_cast<int>(y1 - y0) : 5;
  for (int k = 0; k <= yTicks; ++k) {
    const double v = y0 + (y1 - y0) * k / std::max(yTicks, 1);
    // v is already on the axis scale, an exponent when logY is set, so py is not used here: it
    // would take the logarithm twice.
    const double y = kH - kBottom - (v - y0) / (y1 - y0) * (kH - kTop - kBottom);
    o << "<line x1=\"" << kLeft << "\" y1=\"" << y << "\" x2=\"" << kW - kRight << "\" y2=\"" << y
      << "\" stroke=\"#f3f4f6\"/><text x=\"" << kLeft - 4 << "\" y=\"" << y + 4
      << "\" text-anchor=\"end\">" << Num(logY ? std::pow(10, v) : v) << "</text>\n";
  }
  for (int k = 0; k <= 6; ++k) {
    const double v = x0 + (x1 - x0) * k / 6;
    o << "<text x=\"" << px(v) << "\" y=\"" << kH - kBottom + 14 << "\" text-anchor=\"middle\">"
      << Num(v) << "</text>\n";
  }
  o << "<text x=\"" << (kW + kLeft) / 2 << "\" y=\"" << kH - 6 << "\" text-anchor=\"middle\">"
    << Escape(xLabel) << "</text>\n";
  double legend = kLeft + 8;
  for (const auto& s : series) {
    o << "<polyline fill=\"none\" stroke-width=\"1.5\" stroke=\"" << s.color << "\" points=\"";
    for (auto [x, y] : s.points) o << px(x) << "," << py(y) << " ";
    o << "\"/>\n<text x=\"" << legend << "\" y=\"" << kTop - 10 << "\" fill=\"" << s.color
      << "\">&#9632; " << Escape(s.name) << "</text>\n";
    // An estimate of the text width: a name of 13 characters moves the next one on by 12 + 91 =
    // 103.
    legend += 12 + 7.0 * static_cast<double>(s.name.size());
  }
  o << "</svg>\n";
  return o.str();
}

std::string SimulationReport::Timeline(const std::string& title, const std::string& xLabel,
                                       double unit, double span,
                                       const std::vector<std::pair<double, std::string>>& milestones) {
  // The lane of a milestone and its short label.
  struct Lane {
    const char* name;
    const char* prefix;
    const char* color;
  };
  // laneOf depends on this order: the first four are tried by prefix and number, while managers
  // and other are returned as the fixed indexes 4 and 5. A new lane changes kLanes and those
  // numbers too.
  static const Lane lanes[] = {{"levels", "level ", "#16a34a"},     {"lines", "line ", "#2563eb"},
                               {"checkouts", "checkout ", "#ea580c"}, {"expansions", "expansion ", "#9333ea"},
                               {"managers", "", "#0891b2"},         {"other", "", "#6b7280"}};
  constexpr int kLanes = 6;
  auto laneOf = [](const std::string& taken, std::string& label) {
    // What came for an ad keeps its lane and says so.
    static const std::string forAd = " for an ad";
    const bool ad = taken.ends_with(forAd);
    // With the ending cut, "level 12 for an ad" is matched as "level 12" and gets the label "12
    // (ad)" in the levels lane.
    const std::string what = ad ? taken.substr(0, taken.size() - forAd.size()) : taken;
    const std::string suffix = ad ? " (ad)" : "";
    if (what.find("manager") != std::string::npos) {
      const std::size_t of = what.find(" of ");
      label = (of == std::string::npos ? what : what.substr(of + 4)) + suffix;
      return 4;
    }
    for (int k = 0; k < 4; ++k)
      if (what.starts_with(lanes[k].prefix) &&
          what.find_first_not_of("0123456789", std::string(lanes[k].prefix).size()) == std::string::npos) {
        label = what.substr(std::string(lanes[k].prefix).size()) + suffix;
        return k;
      }
    label = taken;
    return 5;
  };
  const double laneH = 34, h = kTop + laneH * kLanes + kBottom;
  const double x1 = std::max(span / unit, 1e-9);
  // Takes seconds, unlike px in LineChart, and leaves 40 more for the lane names. With a span of
  // 7200, t = 3600 is halfway: 110 + 365 = 475.
  auto px = [&](double t) { return kLeft + 40 + t / unit / x1 * (kW - kLeft - 40 - kRight); };
  std::ostringstream o;
  o << "<h2>" << Escape(title) << "</h2>\n<svg width=\"" << kW << "\" height=\"" << h
    << "\" xmlns=\"http://www.w3.org/2000/svg\" font-size=\"10\">\n";
  for (int k = 0; k < kLanes; ++k) {
    const double y = kTop + laneH * k + laneH / 2;
    o << "<line x1=\"" << kLeft + 40 << "\" y1=\"" << y << "\" x2=\"" << kW - kRight << "\" y2=\"" << y
      << "\" stroke=\"#e5e7eb\"/><text x=\"" << kLeft + 34 << "\" y=\"" << y + 4
      << "\" text-anchor=\"end\" font-size=\"11\">" << lanes[k].name << "</text>\n";
  }
  for (int k = 0; k <= 6; ++k) {
    const double t = span * k / 6;
    o << "<text x=\"" << px(t) << "\" y=\"" << h - kBottom + 14 << "\" text-anchor=\"middle\" font-size=\"11\">"
      << Num(t / unit) << "</text>\n";
  }
  o << "<text x=\"" << (kW + kLeft) / 2 << "\" y=\"" << h - 6 << "\" text-anchor=\"middle\" font-size=\"11\">"
    << Escape(xLabel) << "</text>\n";
  // Labels alternate above and below their lane so that neighbours can be read.
  int nth[kLanes] = {};
  for (const auto& [t, what] : milestones) {
    std::string label;
    const int k = laneOf(what, label);
    const double x = px(t), y = kTop + laneH * k + laneH / 2;
    const double ly = nth[k]++ % 2 == 0 ? y - 6 : y + 13;
    o << "<circle cx=\"" << x << "\" cy=\"" << y << "\" r=\"3.5\" fill=\"" << lanes[k].color
      << "\"><title>" << When(t) << " " << Escape(what) << "</title></circle><text x=\"" << x
      << "\" y=\"" << ly << "\" text-anchor=\"middle\" fill=\"" << lanes[k].color << "\">"
      << Escape(label) << "</text>\n";
  }
  o << "</svg>\n";
  return o.str();
}

// Scales the bars to the largest value: 4 and 10 get heights of 92 and 230. Values must not be
// negative, as they become rectangle heights.
std::string SimulationReport::BarChart(const std::string& title,
                                       const std::vector<std::pair<std::string, double>>& bars,
                                       const std::string& unit) {
  // Starting at 1 keeps the division defined when there are no bars or they are all zero.
  double top = 1;
  for (const auto& b : bars) top = std::max(top, b.second);
  const double slot = (kW - kLeft - kRight) / std::max<std::size_t>(bars.size(), 1);
  std::ostringstream o;
  o << "<h2>" << Escape(title) << "</h2>\n<svg width=\"" << kW << "\" height=\"" << kH
    << "\" xmlns=\"http://www.w3.org/2000/svg\" font-size=\"11\">\n";
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const double h = bars[i].second / top * (kH - kTop - kBottom);
    const double x = kLeft + slot * static_cast<double>(i);
    o << "<rect x=\"" << x + 2 << "\" y=\"" << kH - kBottom - h << "\" width=\""
      << std::max(1.0, slot - 4) << "\" height=\"" << h << "\" fill=\"#3b82f6\"/>\n";
    o << "<text x=\"" << x + slot / 2 << "\" y=\"" << kH - kBottom - h - 3
      << "\" text-anchor=\"middle\">" << Num(bars[i].second) << "</text>\n";
    o << "<text x=\"" << x + slot / 2 << "\" y=\"" << kH - kBottom + 14
      << "\" text-anchor=\"middle\">" << Escape(bars[i].first) << "</text>\n";
  }
  o << "<text x=\"" << kLeft << "\" y=\"" << kTop - 10 << "\">" << Escape(unit) << "</text>\n";
  o << "</svg>\n";
  return o.str();
}

bool SimulationReport::Write(const Simulator& run, const std::string& dir, std::string& error) {
  // summary is const, so [] cannot add a missing key: the keys read that way must be present,
  // while those read through value have a fallback.
  const Json summary = run.Summary();
  const auto& samples = run.samples();
  // The last sample gives the length of the run, so the samples must be in time order.
  const double span = samples.empty() ? 0 : samples.back().t;
  const bool days = span > 2 * 86400;
  // Exactly 3 hours still shows minutes and exactly 2 days still shows hours, since both tests are
  // strict.
  const double unit = days ? 86400 : span > 3 * 3600 ? 3600 : 60;
  const std::string xLabel = days ? "day" : unit == 3600 ? "hour" : "minute";
  std::string html = Page("Simulated player: " + summary.value("persona", std::string()));

  html += "<p>" + When(summary["seconds"].get<double>()) + " on the clock, " +
          When(summary["played"].get<double>()) + " played in " +
          std::to_string(summary["sessions"].get<int>()) + " session(s); level " +
          std::to_string(summary["level"].get<int>()) + ", money " +
          Num(summary["money"].get<double>()) + "; " +
          std::to_string(summary["reminders"].get<int>()) + " reminder(s) while away.</p>\n";
  if (!summary["capAt"].is_null())
    html += "<p class=\"cap\">A price reached the top of the int range (2147483647) at " +
            When(summary["capAt"].get<double>()) + ": from then on it no longer grows.</p>\n";
  else
    html += "<p>No price reached the top of the int range.</p>\n";

  html += Timeline("Milestone timeline", xLabel, unit, span, run.milestones());
  html += "<h2>Milestones</h2>\n<table><tr><th>when</th><th>what</th></tr>\n";
  for (const auto& [t, what] : run.milestones())
    html += "<tr><td>" + When(t) + "</td><td style=\"text-align:left\">" + Escape(what) +
            "</td></tr>\n";
  html += "</table>\n";

  // Income per minute by source (played minutes only).
  std::map<std::string, std::string> colors = {{"sales", "#2563eb"}, {"level", "#16a34a"},
                                               {"offline", "#9333ea"}, {"daily", "#ea580c"},
                                               {"ads", "#db2777"}, {"packs", "#6b7280"}};
  // The map sorts by name, so series and legend run from ads to sales. A source without an entry
  // in colors gets no line.
  std::vector<Series> income;
  for (const auto& [source, color] : colors) {
    Series s{source, color, {}};
    double total = 0;
    for (const auto& x : samples) {
      const double v = x.income.count(source) ? x.income.at(source) : 0;
      total += v;
      // Samples outside play are kept only when they brought income, so idle time does not pull
      // the line down to zero.
      if (x.playing || v > 0) s.points.emplace_back(x.t / unit, v);
    }
    if (total > 0) income.push_back(std::move(s));
  }
  const std::string incomeChart = LineChart("Income per minute, by source", xLabel, income, true);
  html += incomeChart;
  // The same chart alone, for pages that show one.
  {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::ofstream svg(std::filesystem::path(dir) / "income.svg");
    // Cutting at the svg tag drops the heading; the tag carries the xmlns that a standalone SVG
    // file needs.
    svg << incomeChart.substr(incomeChart.find("<svg"));
  }

  Series money{"money in hand", "#2563eb", {}}, next{"the cheapest price on offer", "#dc2626", {}};
  for (const auto& x : samples) {
    money.points.emplace_back(x.t / unit, x.money);
    // A price outside this range gets no point, so the line runs straight between its neighbours
    // and the shared axis is not stretched.
    if (x.nextPrice > 0 && x.nextPrice < 1e15) next.points.emplace_back(x.t / unit, x.nextPrice);
  }
  html += LineChart("Money in hand against the next price", xLabel, {money, next}, true);

  Series level{"level", "#16a34a", {}};
  for (const auto& x : samples) level.points.emplace_back(x.t / unit, x.level);
  html += LineChart("Level", xLabel, {level}, false);

  // Waits between purchases, in played seconds, on doubling bins.
  std::vector<std::pair<std::string, double>> bins;
  const double edges[] = {0, 2, 5, 10, 30, 60, 120, 300, 600, 1800, 3600, 1e18};
  const char* names[] = {"<2s", "2-5s", "5-10s", "10-30s", "30s-1m", "1-2m", "2-5m", "5-10m",
                         "10-30m", "30-60m", ">1h"};
  for (int b = 0; b < 11; ++b) bins.emplace_back(names[b], 0);
  // Zero makes the first wait run from the start of play.
  double last = 0;
  for (const auto& p : run.purchases()) {
    const double w = p.played - last;
    last = p.played;
    // A bin includes its lower edge but not its upper: a wait of 5 goes to 5-10s. There is one
    // more edge than names, so edges[b + 1] exists for the last bin.
    for (int b = 0; b < 11; ++b)
      if (w >= edges[b] && w < edges[b + 1]) bins[b].second += 1;
  }
  html += BarChart("Waits between purchases (played time)", bins, "purchases");

  // What limits income, as a strip over time.
  std::map<std::string, std::string> limitColors = {{"production", "#f59e0b"},
                                                    {"trucks", "#ef4444"},
                                                    {"main storage", "#8b5cf6"},
                                                    {"checkouts", "#10b981"}};
  // Played minutes only: the time away limits nothing.
  std::vector<const Sample*> played;
  for (const auto& x : samples)
    if (x.limit != "away") played.push_back(&x);
  std::ostringstream strip;
  strip << "<h2>What limits income (minutes played)</h2>\n<svg width=\"" << kW
        << "\" height=\"70\" xmlns=\"http://www.w3.org/2000/svg\" font-size=\"11\">\n";
  // Samples share the width equally, so time away closes up without a gap: 385 samples are 2 wide.
  // The extra 0.5 below makes neighbours overlap, which hides seams.
  const double w = (kW - kLeft - kRight) / std::max<std::size_t>(played.size(), 1);
  for (std::size_t i = 0; i < played.size(); ++i)
    strip << "<rect x=\"" << kLeft + w * static_cast<double>(i) << "\" y=\"10\" width=\""
          << w + 0.5 << "\" height=\"30\" fill=\"" << limitColors[played[i]->limit] << "\"/>";
  double lx = kLeft;
  for (const auto& [name, color] : limitColors) {
    strip << "<text x=\"" << lx << "\" y=\"58\" fill=\"" << color << "\">&#9632; " << name
          << "</text>";
    lx += 110;
  }
  strip << "</svg>\n";
  html += strip.str();

  html += "<h2>Purchases</h2>\n<p>" + std::to_string(run.purchases().size()) +
          " purchases; the longest wait " + When(summary["longestWait"].get<double>()) +
          " of played time.";
  if (const int packs = summary.value("packsBought", 0); packs > 0)
    html += " " + std::to_string(packs) + " money packs bought.";
  html += " Income by source over the run:";
  for (const auto& [k, v] : summary["income"].items()) html += " " + k + " " + Num(v.get<double>()) + ";";
  // Closes the body and html tags that kPage leaves open.
  html += "</p>\n</body></html>\n";
  return Save(dir, html, error);
}

// Gathers the milestone names first, because the head, the cells and the charts walk the same
// list. A row may lack a milestone, but must have set and summary.
bool SimulationReport::WriteSweep(const std::vector<Json>& rows,
                                  const std::vector<std::string>& names, const std::string& dir,
                                  std::string& error) {
  std::string html = Page("Balance sweep");
  // Every milestone any run reached, in the order of the first run's times.
  std::vector<std::string> milestones;
  // Keeps a name once however many runs reached it, and lets through only those that start with
  // line, checkout or expansion.
  for (const auto& r : rows)
    for (const auto& [k, v] : r["summary"]["milestones"].items())
      if (std::find(milestones.begin(), milestones.end(), k) == milestones.end() &&
          (k.rfind("line", 0) == 0 || k.rfind("checkout", 0) == 0 || k.rfind("expansion", 0) == 0))
        milestones.push_back(k);
  std::sort(milestones.begin(), milestones.end());
  html += "<table><tr><th>run</th>";
  for (const auto& n : names) html += "<th>" + Escape(n) + "</th>";
  html += "<th>seed</th><th>level</th><th>longest wait</th>";
  for (const auto& m : milestones) html += "<th>" + Escape(m) + "</th>";
  html += "</tr>\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Json& r = rows[i];
    html += "<tr><td>" + std::to_string(i + 1) + "</td>";
    // value converts to the type of its fallback, so an entry in set that is not a string throws.
    for (const auto& n : names) html += "<td>" + Escape(r["set"].value(n, std::string())) + "</td>";
    const Json& s = r["summary"];
    html += "<td>" + std::to_string(r.value("seed", 0)) + "</td><td>" +
            std::to_string(s.value("level", 0)) + "</td><td>" +
            When(s.value("longestWait", 0.0)) + "</td>";
    for (const auto& m : milestones)
      html += "<td>" + (s["milestones"].contains(m) ? When(s["milestones"][m].get<double>()) : "-") +
              "</td>";
    html += "</tr>\n";
  }
  html += "</table>\n";
  // One chart a milestone: the time it came in each run.
  for (const auto& m : milestones) {
    std::vector<std::pair<std::string, double>> bars;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Json& ms = rows[i]["summary"]["milestones"];
      // Seconds become minutes, 5400 giving 90, and the label i + 1 matches the run column of the
      // table.
      bars.emplace_back(std::to_string(i + 1), ms.contains(m) ? ms[m].get<double>() / 60 : 0);
    }
    html += BarChart(m + " (minute reached; 0: not reached), by run", bars, "minutes");
  }
  html += "</body></html>\n";
  return Save(dir, html, error);
}

}  // namespace dulcora

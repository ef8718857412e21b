/*
 * Runs a program once for every combination of axis values and seed, as child processes, and
 * gathers the results into a CSV table and a report page. ParseAxis turns a command-line text into
 * an Axis, and Run expands the axes into a list of jobs, keeps up to the allowed number running
 * and waits for them to end. A child hands its result back through a summary file of its own under
 * runs, which is read once the waiting is over. A failed run keeps its row and shows in the return
 * value.
 */
#include "app/BalanceSweep.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>

#include "app/SimulationReport.h"

extern char** environ;

namespace dulcora {

// The name keeps its "balance." prefix, since Run passes it on to --set as it is. On success there
// is at least one value, which Run relies on when it builds the grid.
bool BalanceSweep::ParseAxis(const std::string& text, Axis& axis, std::string& error) {
  const auto eq = text.find('=');
  if (text.rfind("balance.", 0) != 0 || eq == std::string::npos || eq + 1 == text.size()) {
    error = "--sweep wants balance.NAME=A,B,C, got " + text;
    return false;
  }
  axis.name = text.substr(0, eq);
  axis.values.clear();
  // Values part at bars when there are any (balance.dailyRewards=[1,2]|[3,4]),
  // else at the commas that stand outside a list: a list alone is one value.
  const std::string values = text.substr(eq + 1);
  const bool bars = values.find('|') != std::string::npos;
  std::string v;
  int depth = 0;
  for (const char c : values) {
    // The comparisons count as 0 or 1, so depth rises at an opening bracket and falls at a closing
    // one. In [1,2],5 the first comma is met at depth 1 and kept, the second at depth 0 and
    // splits, giving [1,2] and 5.
    depth += (c == '[' || c == '{') - (c == ']' || c == '}');
    if (bars ? c == '|' : c == ',' && depth == 0) {
      // Empty pieces are dropped, so 1,,2 gives two values.
      if (!v.empty()) axis.values.push_back(v);
      v.clear();
    } else {
      v += c;
    }
  }
  if (!v.empty()) axis.values.push_back(v);
  if (axis.values.empty()) {
    error = "--sweep " + axis.name + ": no values";
    return false;
  }
  return true;
}

// jobs must be at least 1, or no run is started. The call blocks until the runs have ended, and
// its wait() collects any child of this process, not just the ones started here.
int BalanceSweep::Run(const std::string& program, const std::vector<std::string>& base,
                      const std::vector<Axis>& axes, const std::vector<std::uint64_t>& seeds,
                      int jobs, const std::string& dir, std::ostream& out, std::ostream& err) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(dir) / "runs", ec);
  if (ec) {
    err << "dulcora: cannot create " << dir << ": " << ec.message() << "\n";
    return 2;
  }
  // The grid, the first axis slowest, then the seeds.
  struct Job {
    std::map<std::string, std::string> set;
    std::uint64_t seed;
    std::string summary;
    pid_t pid = 0;
    int status = -1;
  };
  std::vector<Job> grid;
  // One index per axis, counted up like an odometer with the last axis fastest: axes of 2 and 3
  // values give 0,0 then 0,1 then 0,2 then 1,0 and so on, 6 points in all, or 12 runs with two
  // seeds. Without axes there is one point, and each seed runs once.
  std::vector<std::size_t> at(axes.size(), 0);
  for (bool more = true; more;) {
    for (std::uint64_t seed : seeds) {
      Job j;
      for (std::size_t a = 0; a < axes.size(); ++a) j.set[axes[a].name] = axes[a].values[at[a]];
      j.seed = seed;
      grid.push_back(j);
    }
    more = false;
    for (std::size_t a = axes.size(); a-- > 0;) {
      if (++at[a] < axes[a].values.size()) {
        more = true;
        break;
      }
      at[a] = 0;
    }
  }
  const auto started = std::chrono::steady_clock::now();
  std::size_t next = 0, running = 0, failed = 0;
  auto launch = [&](Job& j, std::size_t index) {
    j.summary = (fs::path(dir) / "runs" / (std::to_string(index + 1) + ".json")).string();
    std::vector<std::string> args = {program, "simulate"};
    args.insert(args.end(), base.begin(), base.end());
    for (const auto& [name, value] : j.set) args.insert(args.end(), {"--set", name + "=" + value});
    args.insert(args.end(), {"--seed", std::to_string(j.seed), "--summary", j.summary});
    std::vector<char*> argv;
    // argv points into the strings of args, so it is filled only after args has its final size;
    // adding to args later could move them.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A run's timeline is in its summary; its errors still reach the terminal.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    // This is the spawn's error number, 0 on success, and hides the counter of the same name. The
    // loop below counts the failure from the returned false.
    const int failed = posix_spawn(&j.pid, program.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (failed != 0) {
      err << "dulcora: cannot start " << program << "\n";
      j.pid = 0;
      return false;
    }
    return true;
  };
  // Fills the free places, then waits for one child to end before filling again, so a long run
  // does not hold up the others.
  while (next < grid.size() || running > 0) {
    while (running < static_cast<std::size_t>(jobs) && next < grid.size()) {
      if (launch(grid[next], next)) ++running;
      else ++failed;
      ++next;
    }
    if (running == 0) break;
    int status = 0;
    const pid_t done = wait(&status);
    if (done < 0) break;
    for (auto& j : grid)
      if (j.pid == done) {
        j.status = status;
        --running;
        // A run ended by a signal has no exit code and counts as failed too.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
          ++failed;
          err << "dulcora: sweep run with seed " << j.seed << " failed\n";
        }
      }
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::vector<Json> rows;
  std::vector<std::string> names;
  for (const auto& a : axes) names.push_back(a.name);
  std::vector<std::string> milestones;
  double cpu = 0;
  // Rows follow the grid, not the order in which runs ended. A summary that is absent or does not
  // parse stays an empty object, and its columns fall back to zeros and blanks.
  for (const auto& j : grid) {
    Json row = {{"seed", j.seed}, {"set", j.set}, {"summary", Json::object()}};
    std::ifstream in(j.summary);
    if (in) {
      try {
        row["summary"] = Json::parse(in);
      } catch (const std::exception&) {
      }
    }
    cpu += row["summary"].value("wallSeconds", 0.0);
    // Held in a variable because items() only refers to the object; a temporary could be gone
    // while the loop still reads it.
    const Json reached = row["summary"].value("milestones", Json::object());
    for (const auto& [k, v] : reached.items())
      if (std::find(milestones.begin(), milestones.end(), k) == milestones.end())
        milestones.push_back(k);
    rows.push_back(std::move(row));
  }
  // A value with commas (a list) is quoted.
  auto cell = [](const std::string& v) {
    // A list [1,2] is written as "[1,2]", and a quote inside a quoted cell is doubled, as CSV
    // readers expect.
    if (v.find_first_of(",\"") == std::string::npos) return v;
    std::string q = "\"";
    for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
  };
  std::ofstream csv(fs::path(dir) / "sweep.csv");
  for (const auto& n : names) csv << cell(n) << ",";
  csv << "seed,level,money,longest_wait_s,rewarded_sessions,sessions,cap_at_s";
  for (const auto& m : milestones) csv << "," << m << "_s";
  csv << "\n";
  for (const auto& r : rows) {
    const Json& s = r["summary"];
    for (const auto& n : names) csv << cell(r["set"].value(n, std::string())) << ",";
    csv << r["seed"].get<std::uint64_t>() << "," << s.value("level", 0) << ","
        << s.value("money", 0.0) << "," << s.value("longestWait", 0.0) << ","
        << s.value("rewardedSessions", 0) << "," << s.value("sessions", 0) << ",";
    // Left blank when there is no time, which keeps it apart from a time of 0.
    if (s.contains("capAt") && !s["capAt"].is_null()) csv << s["capAt"].get<double>();
    for (const auto& m : milestones) {
      csv << ",";
      if (s.contains("milestones") && s["milestones"].contains(m))
        csv << s["milestones"][m].get<double>();
    }
    csv << "\n";
  }
  std::string error;
  if (!SimulationReport::WriteSweep(rows, names, dir, error)) {
    err << "dulcora: " << error << "\n";
    return 2;
  }
  // The factor is summed run time over elapsed time: 40 s of runs finished in 10 s print as 4x.
  out << "dulcora: " << grid.size() << " runs in " << wall << " s on " << jobs
      << " jobs (the runs took " << cpu << " s together: " << (wall > 0 ? cpu / wall : 0)
      << "x); " << (fs::path(dir) / "sweep.csv").string() << ", "
      << (fs::path(dir) / "index.html").string() << "\n";
  return failed > 0 ? 2 : 0;
}

}  // namespace dulcora

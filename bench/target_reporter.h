#pragma once
// A console reporter that prints, after the usual table, each figure beside its target and its
// peer with their ratio (medians when the runs were repeated): wall and CPU time, and the frame
// work counter ("frame_work_ms") where a GTK benchmark reports one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

class LBenchTargetReporter : public benchmark::ConsoleReporter {
 public:
  // lines prints the figures with Line, after the table.
  explicit LBenchTargetReporter(std::function<void(LBenchTargetReporter&)> lines) : m_lines(std::move(lines)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      double toMs = 1000.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      Figure& f = m_figures[run.run_name.function_name];
      if (run.run_type == Run::RT_Aggregate) f.median = true;
      if (run.run_type == Run::RT_Aggregate || !f.median) {
        f.wall.push_back(run.GetAdjustedRealTime() * toMs);
        f.cpu.push_back(run.GetAdjustedCPUTime() * toMs);
        auto work = run.counters.find("frame_work_ms");
        if (work != run.counters.end()) f.work.push_back(work->second.value);
        if (run.run_type == Run::RT_Aggregate) {
          f.wall.assign(1, f.wall.back());
          f.cpu.assign(1, f.cpu.back());
          if (!f.work.empty()) f.work.assign(1, f.work.back());
        }
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    m_lines(*this);
  }

  // One figure: the benchmark's median times, its target, and its peer's with the ratio.
  void Line(const char* what, const std::string& name, double target, const char* peer = nullptr,
            const std::string& peerName = "") {
    std::printf("  %-36s %s (target %.0f)", what, Text(name).c_str(), target);
    if (peer) {
      std::printf("; %s %s", peer, Text(peerName).c_str());
      auto ours = m_figures.find(name), theirs = m_figures.find(peerName);
      if (ours != m_figures.end() && theirs != m_figures.end() && Median(theirs->second.wall) > 0 &&
          Median(theirs->second.cpu) > 0)
        std::printf("; ratio %.2f wall, %.2f CPU", Median(ours->second.wall) / Median(theirs->second.wall),
                    Median(ours->second.cpu) / Median(theirs->second.cpu));
    }
    std::printf("\n");
  }

 private:
  struct Figure {
    bool median = false;
    std::vector<double> wall, cpu, work;
  };
  static double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  std::string Text(const std::string& name) {
    auto it = m_figures.find(name);
    if (it == m_figures.end() || it->second.wall.empty()) return "not run";
    char text[160];
    int n = std::snprintf(text, sizeof text, "%.2f wall, %.2f CPU", Median(it->second.wall), Median(it->second.cpu));
    if (!it->second.work.empty())
      std::snprintf(text + n, sizeof text - n, ", %.2f frame work", Median(it->second.work));
    return text;
  }
  std::function<void(LBenchTargetReporter&)> m_lines;
  std::map<std::string, Figure> m_figures;
};

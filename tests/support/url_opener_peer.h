#pragma once
// A stand-in for the desktop's URL opener (xdg-open) first on PATH while the object lives: a
// real program that records its arguments, one per line, after their count.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/temp_folder.h"

class LTestUrlOpener {
 public:
  explicit LTestUrlOpener(const std::string& name) : m_bin(LTestHome() + "/" + name), m_record(m_bin + "/record") {
    mkdir(m_bin.c_str(), 0700);
    LTestWriteFile(m_bin + "/xdg-open",
                   "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" " + m_record + "\n");
    chmod((m_bin + "/xdg-open").c_str(), 0700);
    m_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (m_bin + ":" + m_path).c_str(), 1);
  }
  ~LTestUrlOpener() { setenv("PATH", m_path.c_str(), 1); }
  // What the opener recorded, waiting for the real process (patience, not a measurement).
  std::string Recorded() const {
    std::string got;
    for (int i = 0; i < 1000 && (got = LTestReadFile(m_record)).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return got;
  }
  const std::string& Folder() const { return m_bin; }

 private:
  std::string m_bin, m_record, m_path;
};

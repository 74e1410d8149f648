#pragma once
// A real IPP printer on loopback for the print tests and the print benchmark: ippeveprinter on a
// free port of 127.0.0.1, keeping every job's document in folder/spool. ippeveprinter will not
// start without a DNS-SD daemon, so the printer comes with its own: a private message bus and an
// avahi daemon in a mount namespace of their own (its fixed run folder on a private tmpfs), all
// three children of the test, stopped with it. Needs root for the namespace; Available() says
// whether the peer can run here. Header-only and free of the test framework.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/net_peers.h"

class LTestIppPrinter {
 public:
  ~LTestIppPrinter() { Stop(); }

  // True when ippeveprinter, avahi-daemon and dbus-daemon are installed and the test runs as root.
  static bool Available() {
    return geteuid() == 0 && access("/usr/sbin/ippeveprinter", X_OK) == 0 &&
           access("/usr/sbin/avahi-daemon", X_OK) == 0 && access("/usr/bin/dbus-daemon", X_OK) == 0;
  }

  // A printer for a whole test suite, started in folder (made 0700): null when the peer cannot
  // run here or did not come up.
  static LTestIppPrinter* StartForSuite(const std::string& folder) {
    if (!Available()) return nullptr;
    mkdir(folder.c_str(), 0700);
    auto* printer = new LTestIppPrinter;
    if (printer->Start(folder)) return printer;
    // The folder goes with the test's home: say here what the three said.
    for (const char* log : {"/bus.log", "/avahi.log", "/printer.log"}) {
      std::string text = ReadLog(folder + log);
      if (text.size() > 2000) text = text.substr(text.size() - 2000);
      fprintf(stderr, "%s:\n%s\n", log + 1, text.c_str());
    }
    delete printer;
    return nullptr;
  }

  // Starts the printer; formats is its -f list ("application/pdf"; "image/pwg-raster" makes a
  // printer that refuses PDF). Each job is "printed" by running command with the document's path
  // (the job completes when it exits with 0), so no job takes longer than the test wants; without
  // one ippeveprinter would idle 5 to 15 s per job. False when any of the three did not come up.
  bool Start(const std::string& folder, const std::string& formats = "application/pdf",
             const std::string& command = "/bin/true") {
    m_folder = folder;
    mkdir((folder + "/spool").c_str(), 0700);
    std::string bus = folder + "/bus";
    LPeerWriteFile(folder + "/bus.conf",
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                   "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>system</type>"
                   "<listen>unix:path=" + bus + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                   "<allow user=\"*\"/></policy></busconfig>\n");
    LPeerWriteFile(folder + "/avahi.conf",
                   "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
                   "[publish]\npublish-hinfo=no\npublish-workstation=no\n");
    if (!m_bus.Start({"dbus-daemon", "--nofork", "--config-file=" + folder + "/bus.conf"}, folder + "/bus.log") ||
        !WaitFor([&] { return access(bus.c_str(), F_OK) == 0; })) {
      return false;
    }
    std::string address = "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + bus;
    if (!m_avahi.Start({"env", address, "unshare", "-m", "sh", "-c",
                        "mkdir -p /run/avahi-daemon && mount -t tmpfs none /run/avahi-daemon && exec avahi-daemon "
                        "--no-chroot --no-drop-root --no-rlimits -f \"$0\"",
                        folder + "/avahi.conf"},
                       folder + "/avahi.log") ||
        !WaitFor([&] { return ReadLog(folder + "/avahi.log").find("Server startup complete") != std::string::npos; })) {
      return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
      m_port = LTestFreePort();
      if (m_printer.Start({"env", address, "ippeveprinter", "-p", std::to_string(m_port), "-d", folder + "/spool", "-k",
                           "-c", command, "-f", formats, "-n", "localhost", "Quillmere Test Printer"},
                          folder + "/printer.log") &&
          LTestWaitForPort(m_port, 10000)) {
        return true;
      }
      m_printer.Stop();
    }
    return false;
  }

  // Ends the printer at once, as a printer switched off mid-job.
  void Kill() {
    if (m_printer.Pid() > 0) kill(m_printer.Pid(), SIGKILL);
    m_printer.Stop();
  }
  void Stop() {
    m_printer.Stop();
    m_avahi.Stop();
    m_bus.Stop();
  }

  std::string Uri() const { return "ipp://127.0.0.1:" + std::to_string(m_port) + "/ipp/print"; }
  uint16_t Port() const { return m_port; }
  // The documents the printer kept, oldest job first (ippeveprinter names them by job id).
  std::vector<std::string> KeptDocuments() const {
    std::vector<std::pair<int, std::string>> found;
    std::string spool = m_folder + "/spool";
    if (DIR* dir = opendir(spool.c_str())) {
      while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0) {
          found.emplace_back(atoi(name.c_str()), spool + "/" + name);
        }
      }
      closedir(dir);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& f : found) paths.push_back(f.second);
    return paths;
  }

 private:
  static std::string ReadLog(const std::string& path) {
    std::string text;
    if (FILE* f = fopen(path.c_str(), "rb")) {
      char buffer[4096];
      size_t got;
      while ((got = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
      fclose(f);
    }
    return text;
  }
  // Waits for a state of a child, at most 10 s.
  template <typename Ready>
  static bool WaitFor(Ready ready) {
    for (int i = 0; i < 1000; ++i) {
      if (ready()) return true;
      usleep(10000);
    }
    return false;
  }

  std::string m_folder;
  uint16_t m_port = 0;
  LTestPeerProcess m_bus;
  LTestPeerProcess m_avahi;
  LTestPeerProcess m_printer;
};

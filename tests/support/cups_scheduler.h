#pragma once
// A private CUPS scheduler for the print tests: cupsd in the foreground on a free port of
// 127.0.0.1, with its own configuration, spool, cache, state and log folders in a folder of its
// own, so the machine's printing system (if any) is neither used nor touched. Queues are made
// with lpadmin and read with lpstat against that port only. Needs root (cupsd starts as root and
// runs its filters and backends as the "lp" user, which is why its folder lies under /tmp, open
// to group lp, and not inside the test's private home). Header-only and free of the test
// framework.

#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/net_peers.h"

class LTestCupsScheduler {
 public:
  ~LTestCupsScheduler() { Stop(); }

  // True when cupsd, lpadmin and lpstat are installed, the group lp exists and the test runs as
  // root.
  static bool Available() {
    return geteuid() == 0 && access("/usr/sbin/cupsd", X_OK) == 0 && access("/usr/sbin/lpadmin", X_OK) == 0 &&
           access("/usr/bin/lpstat", X_OK) == 0 && getgrnam("lp") != nullptr;
  }

  // Starts the scheduler; false when it did not answer within 10 s.
  bool Start() {
    char folder[] = "/tmp/qm-cups-XXXXXX";
    if (!mkdtemp(folder)) return false;
    m_folder = folder;
    const gid_t lp = getgrnam("lp")->gr_gid;
    if (chown(folder, 0, lp) != 0 || chmod(folder, 0750) != 0) return false;
    for (const char* sub : {"spool", "cache", "state", "log", "tmp"}) {
      std::string path = m_folder + "/" + sub;
      if (mkdir(path.c_str(), 0770) != 0 || chown(path.c_str(), 0, lp) != 0) return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
      m_port = LTestFreePort();
      LPeerWriteFile(m_folder + "/cupsd.conf",
                     "Listen 127.0.0.1:" + std::to_string(m_port) +
                         "\nBrowsing Off\nWebInterface No\nDefaultAuthType None\nLogLevel warn\n"
                         "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
      LPeerWriteFile(m_folder + "/cups-files.conf",
                     "ServerRoot " + m_folder + "\nRequestRoot " + m_folder + "/spool\nCacheDir " + m_folder +
                         "/cache\nStateDir " + m_folder + "/state\nTempDir " + m_folder + "/tmp\nErrorLog " +
                         m_folder + "/log/error_log\nAccessLog " + m_folder + "/log/access_log\nPageLog " +
                         m_folder + "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                         "User lp\nGroup lp\n");
      if (m_cupsd.Start({"/usr/sbin/cupsd", "-f", "-c", m_folder + "/cupsd.conf", "-s", m_folder + "/cups-files.conf"},
                        m_folder + "/cupsd.log") &&
          LTestWaitForPort(m_port, 10000)) {
        return true;
      }
      m_cupsd.Stop();
    }
    return false;
  }

  void Stop() {
    m_cupsd.Stop();
    if (!m_folder.empty()) LPeerRun({"rm", "-rf", m_folder});
    m_folder.clear();
  }

  // "127.0.0.1:port", as CUPS_SERVER and the -h option of the CUPS tools take it.
  std::string Server() const { return "127.0.0.1:" + std::to_string(m_port); }
  const std::string& Folder() const { return m_folder; }

 private:
  std::string m_folder;
  uint16_t m_port = 0;
  LTestPeerProcess m_cupsd;
};

#pragma once
// A small network of namespaces for the router tests: a router namespace (LAN 192.168.77.1,
// WAN 5.6.7.8 on an interface of its own) and a client namespace (192.168.77.2, default route
// through the router), with miniupnpd as the router's UPnP service and upnpc to read its mappings.
// Work runs "in" a namespace on a thread that joined it; sockets made there stay in it. Making
// the namespaces needs CAP_NET_ADMIN; Make says why when it cannot.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/net_peers.h"
#include "tests/support/temp_folder.h"

class LTestRouterNetwork {
 public:
  ~LTestRouterNetwork() {
    m_daemon.Stop();
    if (m_made) {
      LPeerRun({"ip", "netns", "del", m_client});
      LPeerRun({"ip", "netns", "del", m_router});
    }
  }

  // Makes the namespaces and the router's tables in folder; false with the reason otherwise.
  bool Make(const std::string& folder, std::string* whyNot) {
    m_folder = folder;
    if (access("/usr/sbin/miniupnpd", X_OK) != 0 || access("/usr/bin/upnpc", X_OK) != 0) {
      *whyNot = "miniupnpd and upnpc are not installed (scripts/packages/test/public-access.txt)";
      return false;
    }
    static std::atomic<int> counter{0};
    const std::string id = std::to_string(getpid()) + "x" + std::to_string(counter++);
    m_router = "qmr" + id;
    m_client = "qmc" + id;
    if (!LPeerRun({"ip", "netns", "add", m_router})) {
      *whyNot = "network namespaces cannot be made here (needs CAP_NET_ADMIN)";
      return false;
    }
    m_made = true;
    const std::vector<std::vector<std::string>> steps = {
        {"ip", "netns", "add", m_client},
        {"ip", "link", "add", "lan0", "netns", m_router, "type", "veth", "peer", "name", "eth0", "netns", m_client},
        {"ip", "-n", m_router, "addr", "add", "192.168.77.1/24", "dev", "lan0"},
        {"ip", "-n", m_router, "link", "set", "lan0", "up"},
        {"ip", "-n", m_router, "link", "set", "lo", "up"},
        {"ip", "-n", m_router, "link", "add", "wan0", "type", "veth", "peer", "name", "wan1"},
        {"ip", "-n", m_router, "addr", "add", "5.6.7.8/24", "dev", "wan0"},
        {"ip", "-n", m_router, "link", "set", "wan0", "up"},
        {"ip", "-n", m_router, "link", "set", "wan1", "up"},
        {"ip", "-n", m_client, "addr", "add", "192.168.77.2/24", "dev", "eth0"},
        {"ip", "-n", m_client, "link", "set", "eth0", "up"},
        {"ip", "-n", m_client, "link", "set", "lo", "up"},
        {"ip", "-n", m_client, "route", "add", "default", "via", "192.168.77.1"},
    };
    for (const auto& step : steps) {
      if (!LPeerRun(step)) {
        *whyNot = "the test network could not be made (" + step[3] + ")";
        return false;
      }
    }
    // A fresh veth pair is up but not yet running for a moment; the address look-ups want both.
    for (int i = 0; i < 300; ++i) {
      std::string client, router;
      LTestRun({"ip", "-n", m_client, "-o", "link", "show", "eth0"}, &client);
      LTestRun({"ip", "-n", m_router, "-o", "link", "show", "lan0"}, &router);
      if (client.find("state UP") != std::string::npos && router.find("state UP") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    LPeerWriteFile(folder + "/rules.nft",
                   "table inet filter {\n"
                   " chain forward { type filter hook forward priority 0; policy drop; jump miniupnpd; }\n"
                   " chain miniupnpd { }\n"
                   " chain prerouting { type nat hook prerouting priority -100; policy accept; jump prerouting_miniupnpd; }\n"
                   " chain postrouting { type nat hook postrouting priority 100; policy accept; jump postrouting_miniupnpd; }\n"
                   " chain prerouting_miniupnpd { }\n"
                   " chain postrouting_miniupnpd { }\n"
                   "}\n");
    if (!LPeerRun({"ip", "netns", "exec", m_router, "nft", "-f", folder + "/rules.nft"})) {
      *whyNot = "nftables tables cannot be made in the router namespace (nftables package, nf_tables module)";
      return false;
    }
    return true;
  }

  // Starts miniupnpd on the router; true once it listens.
  bool StartDaemon() {
    LPeerWriteFile(m_folder + "/miniupnpd.conf",
                   "ext_ifname=wan0\nlistening_ip=lan0\nhttp_port=5555\nenable_natpmp=no\nenable_upnp=yes\n"
                   "secure_mode=yes\nsystem_uptime=yes\nuuid=3d3cec3a-8cf0-11e0-98ee-001a6bd2d07b\n"
                   "allow 1024-65535 192.168.77.0/24 1024-65535\ndeny 0-65535 0.0.0.0/0 0-65535\n");
    if (!m_daemon.Start({"ip", "netns", "exec", m_router, "/usr/sbin/miniupnpd", "-d", "-f", m_folder + "/miniupnpd.conf",
                         "-P", m_folder + "/miniupnpd.pid"},
                        m_folder + "/miniupnpd.log")) {
      return false;
    }
    for (int i = 0; i < 500; ++i) {
      if (DaemonLog().find("HTTP listening") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::string DaemonLog() const {
    std::ifstream in(m_folder + "/miniupnpd.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs work on a thread that joined the client (or router) namespace.
  template <typename Work>
  bool InClient(Work work) {
    return In(m_client, work);
  }
  template <typename Work>
  bool InRouter(Work work) {
    return In(m_router, work);
  }

  // upnpc -l run in the client namespace.
  std::string ListMappings() {
    std::string out;
    LTestRun({"ip", "netns", "exec", m_client, "timeout", "20", "upnpc", "-l"}, &out);
    return out;
  }

 private:
  template <typename Work>
  bool In(const std::string& ns, Work& work) {
    bool joined = false;
    std::thread thread([&] {
      const int fd = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
      joined = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
      if (fd >= 0) close(fd);
      if (joined) work();
    });
    thread.join();
    return joined;
  }

  std::string m_folder, m_router, m_client;
  bool m_made = false;
  LTestPeerProcess m_daemon;
};

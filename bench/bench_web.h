#pragma once
// Benchmark support for the web server: running a load tool and reading its figures, percentiles,
// and nginx as the peer that serves the same files.

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/net_peers.h"
#include "web/server/web_server.h"

class LWebPageRegistry;

// Our server on a free port of 127.0.0.1 serving folder/www, with the connection limits raised for
// load tools, which connect from one address many times a second.
inline LWebServerSettings LBenchServerSettings(const std::string& folder, LWebPageRegistry* pages) {
  LWebServerSettings settings;
  settings.address = htonl(INADDR_LOOPBACK);
  settings.port = 0;
  settings.webRoot = folder + "/www";
  settings.sessionFolder = folder + "/sessions";
  settings.pages = pages;
  settings.limits.maxPerAddress = 4096;
  settings.limits.maxConnections = 4096;
  settings.limits.rates.connectionShort = 100000000;
  settings.limits.rates.connectionLong = 1000000000;
  return settings;
}

// Runs a command and returns its standard output (through a file, no shell).
inline std::string RunCapture(const std::vector<std::string>& argv, const std::string& folder) {
  std::string log = folder + "/tool.out";
  LTestPeerProcess process;
  if (!process.Start(argv, log)) return "";
  int status = 0;
  waitpid(process.Pid(), &status, 0);
  FILE* f = fopen(log.c_str(), "r");
  std::string out;
  if (f) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    fclose(f);
  }
  return out;
}

// The number after label in text (with an optional unit: us, ms, s), in milliseconds for times.
inline double NumberAfter(const std::string& text, const std::string& label, bool isTime) {
  size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  const char* p = text.c_str() + at + label.size();
  while (*p == ' ' || *p == ':' || *p == '\t') ++p;
  char* end = nullptr;
  double value = strtod(p, &end);
  if (!isTime || !end) return value;
  if (strncmp(end, "us", 2) == 0) return value / 1000;
  if (strncmp(end, "ms", 2) == 0) return value;
  if (*end == 's') return value * 1000;
  return value;
}

inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(i, values.size() - 1)];
}

// nginx in the foreground, serving folder/www on a free port of 127.0.0.1; locations is nginx text
// added to its server block.
inline bool StartNginx(LTestPeerProcess* process, const std::string& folder, uint16_t* port,
                       const std::string& locations = "") {
  *port = LTestFreePort();
  mkdir((folder + "/nginx").c_str(), 0700);
  std::string conf = "daemon off;\nworker_processes auto;\nworker_rlimit_nofile 8192;\nerror_log " + folder +
                     "/nginx/error.log;\npid " + folder + "/nginx/nginx.pid;\nevents { worker_connections 4096; }\n"
                     "http {\n  access_log off;\n  client_body_temp_path " + folder + "/nginx/body;\n"
                     "  proxy_temp_path " + folder + "/nginx/proxy;\n  fastcgi_temp_path " + folder + "/nginx/fcgi;\n"
                     "  uwsgi_temp_path " + folder + "/nginx/uwsgi;\n  scgi_temp_path " + folder + "/nginx/scgi;\n"
                     "  sendfile on;\n  keepalive_requests 1000000;\n  default_type application/octet-stream;\n"
                     "  server {\n    listen 127.0.0.1:" + std::to_string(*port) + " backlog=4096;\n    root " + folder +
                     "/www;\n" + locations + "  }\n}\n";
  if (!LPeerWriteFile(folder + "/nginx/nginx.conf", conf)) return false;
  if (!process->Start({"nginx", "-p", folder + "/nginx", "-c", folder + "/nginx/nginx.conf"}, folder + "/nginx/out"))
    return false;
  return LTestWaitForPort(*port, 5000);
}


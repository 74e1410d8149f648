// Download of a 100 MB file over TLS from nginx on 127.0.0.1, with our HTTP client
// (LHttpsDownloadToFile) and with curl in the same run; prints the ratio of the best times.
// nginx, its certificate authority and the file are made in a temporary folder and removed.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "foundation/threads/wait_handler.h"
#include "net/http_transfer.h"
#include "net/tls_session.h"
#include "tests/support/net_peers.h"

namespace {

std::string g_folder;
LTestNginx g_nginx;
double g_best[2] = {1e9, 1e9};  // seconds: ours, curl
constexpr size_t kSize = 100u << 20;

std::string Url() { return "https://localhost:" + std::to_string(g_nginx.TlsPort()) + "/big.bin"; }

off_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

void BM_OurClient(benchmark::State& state) {
  LBlockingWaitHandler wait;
  std::string out = g_folder + "/ours.bin";
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int rc = LHttpsDownloadToFile(&wait, Url().c_str(), out.c_str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rc != 0 || FileSize(out) != static_cast<off_t>(kSize)) state.SkipWithError("download failed");
    if (s < g_best[0]) g_best[0] = s;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_Curl(benchmark::State& state) {
  std::string out = g_folder + "/curl.bin";
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    // fsync like our download does, so both have the file on disk when they end.
    bool ok = LPeerRun({"curl", "-sf", "--cacert", g_folder + "/ca.pem", "-o", out, Url()}) &&
              LPeerRun({"sync", out});
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok || FileSize(out) != static_cast<off_t>(kSize)) state.SkipWithError("curl failed");
    if (s < g_best[1]) g_best[1] = s;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

BENCHMARK(BM_OurClient)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Curl)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/qmbench.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  g_folder = folder;
  if (!LTestMakeCertificates(g_folder) || !LTlsSetExtraTrustFile((g_folder + "/ca.pem").c_str()) ||
      !g_nginx.Start(g_folder, g_folder, "good")) {
    fprintf(stderr, "could not start nginx with TLS in %s\n", folder);
    return 1;
  }
  std::string big(kSize, 0);
  std::mt19937_64 gen(11);
  for (size_t i = 0; i + 8 <= big.size(); i += 8) {
    uint64_t v = gen();
    memcpy(&big[i], &v, 8);
  }
  LPeerWriteFile(g_folder + "/www/big.bin", big);
  big.clear();
  big.shrink_to_fit();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_nginx.Stop();
  printf("best of 5: ours %.3f s, curl %.3f s, ratio ours/curl %.2f (target at most 1.20)\n", g_best[0], g_best[1],
         g_best[0] / g_best[1]);
  LPeerRun({"rm", "-rf", g_folder});
  return 0;
}

// Sending a message with a 10 MB attachment over STARTTLS to the loopback SMTP server (aiosmtpd),
// with our SMTP client and with curl's SMTP upload of the same message; prints the ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "foundation/threads/wait_handler.h"
#include "net/mail/mime_message.h"
#include "net/mail/smtp_client.h"
#include "net/tls_session.h"
#include "tests/support/net_peers.h"

namespace {

std::string g_folder;
std::string g_attachment;
std::string g_message;  // the same message as a file, for curl
uint16_t g_port = 0;
LTestPeerProcess g_server;
// Mean seconds per send, each set at the end of its benchmark. Zero means that benchmark has not
// run, for instance because a filter left it out.
double g_ours = 0, g_curl = 0;

// Lets the mail composer write into an open file instead of a connection. It borrows the FILE, so
// whoever opened it must close it, after the last Flush.
class FileSink final : public LMailSink {
 public:
  explicit FileSink(FILE* f) : LMailSink("\r\n", false), m_file(f) {}

 protected:
  int SendRaw(LWaitHandler*, const char* data, size_t length) override {
    // A short write counts as a failure and gives 2, so a truncated message is not taken for a
    // complete one.
    return fwrite(data, 1, length, m_file) == length ? 0 : 2;
  }

 private:
  FILE* m_file;
};

// Returns false at the first step that fails. The certificates have to exist before the trust file
// is set and the server started, since both use them.
bool SetUp() {
  char pattern[] = "/tmp/qm-smtp-bench-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  g_folder = pattern;
  if (!LTestMakeCertificates(g_folder)) return false;
  if (!LTlsSetExtraTrustFile((g_folder + "/ca.pem").c_str())) return false;
  std::string bytes(10 * 1024 * 1024, 0);
  // The fixed seed gives the same attachment bytes in every run of the program, so results can be
  // compared.
  std::mt19937 random(1);
  for (auto& c : bytes) c = static_cast<char>(random() & 0xFF);
  g_attachment = g_folder + "/attachment.bin";
  if (!LPeerWriteFile(g_attachment, bytes)) return false;
  mkdir((g_folder + "/mail").c_str(), 0700);
  g_port = LTestFreePort();
  // The server script is found relative to this source file's compile-time path, so the source
  // tree must still be there at run time.
  std::string self = __FILE__;
  std::string script = self.substr(0, self.rfind('/')) + "/../tests/net/mail/peers/smtp_server.py";
  if (!g_server.Start({"/usr/bin/python3", script, "--port", std::to_string(g_port), "--out", g_folder + "/mail",
                       "--starttls", g_folder + "/good.pem", g_folder + "/good.key"},
                      g_folder + "/server.out")) {
    return false;
  }
  if (!LTestWaitForPort(g_port, 10000)) return false;
  // The message for curl, composed by the same code.
  g_message = g_folder + "/message.eml";
  FILE* f = fopen(g_message.c_str(), "wb");
  if (!f) return false;
  FileSink sink(f);
  LBlockingWaitHandler wait;
  const char* attachments[] = {g_attachment.c_str()};
  LMimeContent content;
  content.to = "alice@example.com";
  content.subject = "Benchmark";
  content.body = "Ten megabytes attached.\r\n";
  content.attachments = attachments;
  content.attachmentCount = 1;
  // Flush runs only when composing returned 0.
  bool ok = LSmtpSendMimeMessage(&wait, content, sink, "bench@example.org") == 0 && sink.Flush(&wait) == 0;
  // fclose comes first so that the file is closed even when composing failed. Its own result
  // counts too, because buffered bytes may fail to reach the disk only then.
  return fclose(f) == 0 && ok;
}

void BM_OurSmtpClient(benchmark::State& state) {
  std::string host = "localhost:" + std::to_string(g_port);
  const char* attachments[] = {g_attachment.c_str()};
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    LSmtpJob job;
    job.to = "alice@example.com";
    job.from = "bench@example.org";
    job.subject = "Benchmark";
    job.body = "Ten megabytes attached.\r\n";
    job.attachments = attachments;
    job.attachmentCount = 1;
    // The job holds a bare pointer, so host is declared outside the loop and outlives every send.
    job.host = host.c_str();
    job.useTls = true;
    LBlockingWaitHandler wait;
    auto start = std::chrono::steady_clock::now();
    if (LSmtpSendMessage(&wait, job) != 0) state.SkipWithError("send failed");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  g_ours = total / runs;
}
BENCHMARK(BM_OurSmtpClient)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CurlSmtpUpload(benchmark::State& state) {
  std::string url = "smtp://localhost:" + std::to_string(g_port);
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    // The smtp scheme starts in plain text, and --ssl-reqd makes curl fail rather than go on
    // without TLS. The measured time includes starting the curl process.
    if (!LPeerRun({"curl", "-sS", "--url", url, "--ssl-reqd", "--cacert", g_folder + "/ca.pem", "--mail-from",
                   "bench@example.org", "--mail-rcpt", "alice@example.com", "--upload-file", g_message})) {
      state.SkipWithError("curl failed");
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  g_curl = total / runs;
}
BENCHMARK(BM_CurlSmtpUpload)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (!SetUp()) {
    fprintf(stderr, "could not set up the loopback SMTP server\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_server.Stop();
  // Guards the division. Means of 0.12 s and 0.10 s print as 120.0 ms, 100.0 ms and ratio 1.20, so
  // above 1 ours is slower.
  if (g_curl > 0) {
    printf("our client %.1f ms, curl %.1f ms: ratio %.2f (target at most 1.5)\n", g_ours * 1000, g_curl * 1000,
           g_ours / g_curl);
  }
  // Comes after the server is stopped, as its mail and output go into this folder.
  LPeerRun({"rm", "-rf", g_folder});
  return 0;
}

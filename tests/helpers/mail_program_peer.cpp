// A stand-in for a local mail program or mail application, started by the mail transport tests at
// a configured path: writes its arguments (one per line) to $QM_MAIL_PEER_OUT.args and its
// standard input to $QM_MAIL_PEER_OUT.input, prints $QM_MAIL_PEER_MESSAGE to its standard error,
// and exits with $QM_MAIL_PEER_EXIT (default 0).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* out = getenv("QM_MAIL_PEER_OUT");
  if (!out) return 99;
  std::string base = out;
  FILE* f = fopen((base + ".args").c_str(), "wb");
  if (!f) return 98;
  for (int i = 1; i < argc; ++i) fprintf(f, "%s\n", argv[i]);
  fclose(f);
  const char* readInput = getenv("QM_MAIL_PEER_READ");
  if (!readInput || readInput[0] != '0') {
    f = fopen((base + ".input").c_str(), "wb");
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, stdin)) > 0) fwrite(buffer, 1, n, f);
    fclose(f);
  }
  const char* message = getenv("QM_MAIL_PEER_MESSAGE");
  if (message) fprintf(stderr, "%s\n", message);
  const char* code = getenv("QM_MAIL_PEER_EXIT");
  return code ? atoi(code) : 0;
}

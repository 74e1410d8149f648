// Second process for the text-file tests.
//   text_file_hold read PATH     opens PATH with LTextFileReader (10 s), prints "open FIRSTLINE",
//                                waits for a line (or the end) on standard input, then prints
//                                every further line and "end"
//   text_file_hold append PATH TEXT
//                                prints "start", appends one CSV row holding TEXT
//                                (LAppendCsvRowToFile) and prints "ok" or "failed"
#include <cstdio>
#include <cstring>

#include "foundation/files/csv.h"
#include "foundation/files/text_file_reader.h"

namespace {

int Read(const char* path) {
  LTextFileReader reader;
  if (!reader.Open(path, 10000)) {
    printf("failed\n");
    return 1;
  }
  printf("open %s\n", reader.GetLine());
  fflush(stdout);
  char go[16];
  if (!fgets(go, sizeof go, stdin)) go[0] = 0;
  while (reader.NextLine()) printf("%s\n", reader.GetLine());
  printf("end\n");
  return 0;
}

int Append(const char* path, const char* text) {
  printf("start\n");
  fflush(stdout);
  bool ok = LAppendCsvRowToFile(path, text, nullptr);
  printf("%s\n", ok ? "ok" : "failed");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "read") == 0) return Read(argv[2]);
  if (argc == 4 && strcmp(argv[1], "append") == 0) return Append(argv[2], argv[3]);
  fprintf(stderr, "usage: text_file_hold read PATH | append PATH TEXT\n");
  return 64;
}

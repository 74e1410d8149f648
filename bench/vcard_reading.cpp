// Reading 10,000 vCards that python3-vobject wrote (folded lines, escapes, several kinds of phone
// and e-mail), through the contacts reader, side by side with vobject reading the same file.
// Median seconds of five runs; ratio = ours / vobject's.
//
//   bench_vcard_reading [CARDS]   (default 10000)
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "contacts/contacts_reader.h"

// Has the Python peer write the cards, then in each run times the reader and the peer on that same
// file, one after the other, so both meet similar machine load. A CARDS argument that is not a
// number becomes 0 through atoi.
int main(int argc, char** argv) {
  const int cards = argc > 1 ? atoi(argv[1]) : 10000;
  // A writable array and not a pointer to a literal, because mkdtemp replaces the X characters in
  // place.
  char folder[] = "/tmp/qmvcard.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string file = std::string(folder) + "/people.vcf";
  const std::string peer = std::string(QM_SOURCE_DIR) + "/tests/contacts/vcard_peer.py";
  const std::string write = "/usr/bin/python3 " + peer + " write " + file + " " + std::to_string(cards);
  if (system(write.c_str()) != 0) return 1;
  struct stat info = {};
  stat(file.c_str(), &info);
  printf("%d cards, %.1f MB\n", cards, info.st_size / 1e6);
  std::vector<double> ours, theirs;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    LContactsReader reader;
    reader.Open(file.c_str());
    LShortString text;
    size_t bytes = 0;
    // Fetches three fields of each card inside the timed span, so work the reader might put off
    // until a field is asked for is counted too. The byte total is printed below, which gives the
    // texts a use.
    for (int64_t i = 0; i < reader.Count(); ++i) {
      reader.GetLastName(i, text);
      bytes += text.Length();
      reader.GetEmail(i, text);
      bytes += text.Length();
      reader.GetPhone(i, kLContactLabelWork, text);
      bytes += text.Length();
    }
    ours.push_back(LBenchSecondsSince(start));
    // Checked after the clock is read, so it costs nothing in the figure; a different count would
    // make the ratio compare unequal work.
    if (reader.Count() != cards) {
      fprintf(stderr, "read %lld cards\n", static_cast<long long>(reader.Count()));
      return 1;
    }
    // The peer prints its card count and its own seconds, and that second number is used, so no
    // clock here includes starting the process.
    const std::string time = "/usr/bin/python3 " + peer + " time " + file;
    FILE* out = popen(time.c_str(), "r");
    int count = 0;
    double seconds = 0;
    if (!out || fscanf(out, "%d %lf", &count, &seconds) != 2) return 1;
    pclose(out);
    theirs.push_back(seconds);
    printf("  run %d: ours %.4f s, vobject %.4f s (%zu bytes of fields)\n", run + 1, ours.back(), seconds, bytes);
  }
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  // Index 2 is the middle of five sorted values, so it must change with the number of runs. With
  // 0.02 s against 0.40 s the ratio prints as 0.0500.
  printf("median: ours %.4f s, vobject %.4f s, ratio %.4f\n", ours[2], theirs[2], ours[2] / theirs[2]);
  // The file goes first, since rmdir removes only an empty folder.
  unlink(file.c_str());
  rmdir(folder);
  return 0;
}

// Test helper: a second process that opens a business the way a web request does, from a folder
// text it is handed, under the locale of its environment. Prints one line:
//   "<date order> <short date of 2026-03-04> <money of 123456> <data folder>"
// or "refused" when the folder is not a business. Exit status 0 either way, 2 on bad arguments.
#include <sys/stat.h>

#include <clocale>
#include <cstdio>

#include "business/context/profile.h"
#include "foundation/formats/date_time.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  umask(077);
  setlocale(LC_ALL, "");
  LProfile profile;
  if (!profile.Open(argv[1])) {
    printf("refused\n");
    return 0;
  }
  LTime time = 0;
  LMakeTime(&time, 2026, 3, 4, 12, 0, 0);
  LShortString date;
  LFormatShortDateInOrder(time, profile.m_dateOrder, date);
  LShortString money;
  profile.FormatMoney(123456, money);
  printf("%d %s %s %s\n", profile.m_dateOrder, date.c_str(), money.c_str(), profile.DataFolder());
  return 0;
}

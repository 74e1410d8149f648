// Fuzz target of the report form file reader: the input is a form file. For any bytes:
//  - loading ends (it may refuse the file) with at most the form's field limit, every field named
//    and typed, every text within its cap;
//  - what was loaded, saved and loaded again, is the same form, byte for byte the second time;
//  - the loaded form evaluates (on empty books) without fault.
// The business is a folder of its own under a temporary data home, made at the first input.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "business/context/profile.h"
#include "foundation/files/folder_tree.h"
#include "reports/forms/template_report.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

std::string g_home;
void RemoveHome() { (void)LDeleteFolderTree(g_home.c_str()); }

LProfile& Business() {
  static std::unique_ptr<LProfile> profile;
  if (!profile) {
    char folder[] = "/tmp/qm-form-fuzz-XXXXXX";
    Check(mkdtemp(folder) != nullptr);
    g_home = folder;
    atexit(RemoveHome);
    setenv("HOME", folder, 1);
    setenv("XDG_DATA_HOME", (g_home + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
    profile = std::make_unique<LProfile>();
    Check(profile->IsOpen());
  }
  return *profile;
}

std::string Describe(const LTemplateReport& form) {
  std::string out = form.Text() + "\n";
  for (const LTemplateReportField& f : form.Fields())
    out += std::string(f.name.c_str()) + "|" + f.value.c_str() + "|" + f.description.c_str() + "|" +
           std::to_string(f.type) + "\n";
  return out;
}

std::string ReadAll(const char* path) {
  std::string bytes;
  if (FILE* f = fopen(path, "rb")) {
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    fclose(f);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LProfile& profile = Business();
  LTemplateReport form(profile);
  LShortString path;
  Check(form.GetFilePath("Fuzz", path));
  if (FILE* f = fopen(path.c_str(), "wb")) {
    Check(size == 0 || fwrite(data, 1, size, f) == size);
    fclose(f);
  }
  if (!form.Load("Fuzz")) {
    Check(form.Fields().empty() && form.Text().empty());
    return 0;
  }
  Check(form.Fields().size() <= kLMaxFormFields);
  Check(form.Text().size() <= kLMaxReportTextBytes);
  for (const LTemplateReportField& f : form.Fields()) Check(!f.name.IsEmpty() && f.type != 0);
  const std::string loaded = Describe(form);

  if (form.KeepsTooLittleToSave()) {  // saving it would lose parts of the file: refused
    Check(!form.Save());
    return 0;
  }
  Check(form.Save());
  const std::string first = ReadAll(path.c_str());
  LTemplateReport again(profile);
  Check(again.Load("Fuzz"));
  // What the first reading said of the file holds for its saved copy: damage is not written back,
  // and chunks this version does not know are kept, so a copy that holds them says so again: it
  // says nothing, or the end of what the first said (the part about the chunks it keeps).
  Check(again.LoadProblem().empty() || form.LoadProblem().ends_with(again.LoadProblem()));
  Check(Describe(again) == loaded);
  Check(again.Save());
  Check(ReadAll(path.c_str()) == first);

  Check(again.Evaluate(nullptr) == 0);
  for (const LTemplateReportField& f : again.Fields()) Check(f.error.IsEmpty() || f.amount == 0);
  return 0;
}

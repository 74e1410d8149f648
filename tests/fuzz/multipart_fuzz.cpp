// Fuzz target of multipart/form-data bodies with the boundary "b": the first byte sets the size of
// the pieces the body arrives in. Whatever the bytes, the reader must stay inside the body, and the
// same body read in other piece sizes must give the same fields and files; no temporary file may
// outlive its entry.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/string_map.h"
#include "web/pages/upload_page.h"

namespace {

std::string Folder() {
  static std::string folder = [] {
    char name[] = "/tmp/qm_multipart_fuzz_XXXXXX";
    return std::string(mkdtemp(name) ? name : "/tmp");
  }();
  return folder;
}

std::string Outcome(const std::string& body, size_t piece) {
  size_t at = 0;
  LMultipartInput input;
  input.boundary = "b";
  input.total = body.size();
  std::string folder = Folder();
  input.tempFolder = folder.c_str();
  input.read = [&](char* buffer, size_t capacity, size_t* got) {
    if (at >= body.size()) return false;
    *got = std::min({capacity, piece, body.size() - at});
    memcpy(buffer, body.data() + at, *got);
    at += *got;
    return true;
  };
  std::vector<LUploadedFile> files;
  LStringMap params;
  bool whole = LParseMultipartBody(input, &files, &params);
  if (at > body.size()) abort();
  std::string out = whole ? "1" : "0";
  LLongString fields;
  params.ToUrlEncoded(fields);
  out += fields.c_str();
  for (const LUploadedFile& file : files) {
    out += '|';
    out += file.fieldName.c_str();
    out += ':';
    out += file.fileName.c_str();
    out += ':';
    out += std::to_string(file.size);
    if (access(file.tempPath.c_str(), F_OK) != 0) abort();
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t piece = 1 + data[0] % 64;
  if (Outcome(body, piece) != Outcome(body, 1 << 20)) abort();
  // Every temporary file went with its entry.
  DIR* dir = opendir(Folder().c_str());
  for (dirent* e = dir ? readdir(dir) : nullptr; e; e = readdir(dir))
    if (e->d_name[0] != '.') abort();
  if (dir) closedir(dir);
  return 0;
}

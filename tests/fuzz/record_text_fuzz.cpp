// Fuzz target of the record file format: any bytes either are refused or parse into fields whose
// written text parses back into the same fields.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/url_codec.h"

namespace {

std::string Fields(const LDataRecord& record) {
  std::string out;
  for (const LDataField* f = record.FirstField(); f; f = f->m_next) {
    out += f->m_name;
    out += '\0';
    out += f->m_value.View();
    out += '\0';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  LDataRecord record;
  bool parsed = LParseRecordText(text, &record);
  if (parsed != LIsWellFormedUrlEncoding(text)) abort();
  if (!parsed) return 0;
  for (const LDataField* f = record.FirstField(); f; f = f->m_next) {
    if (!f->m_name[0] || f->m_modified || f->m_deleted) abort();
  }
  LLongString written;
  LAppendRecordText(written, record);
  if (!LIsWellFormedUrlEncoding(written.View())) abort();
  LDataRecord back;
  if (!LParseRecordText(written.View(), &back) || Fields(back) != Fields(record)) abort();
  // The bounded decoder never writes past its buffer, whatever the text.
  char buffer[16];
  uint64_t length = 0;
  std::string terminated(text);
  LUrlDecodeToBuffer(buffer, &length, sizeof buffer, terminated.c_str());
  if (length > sizeof buffer) abort();
  return 0;
}

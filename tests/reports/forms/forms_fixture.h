#pragma once
// Test support for report forms: a business (the reports test business) with a form on it, and
// form files built byte by byte.

#include <string>

#include "reports/forms/template_report.h"
#include "tests/reports/reports_fixture.h"

// Little-endian bytes of the chunk format.
inline std::string LFormBytes16(uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string LFormBytes32(uint32_t v) { return LFormBytes16(static_cast<uint16_t>(v)) + LFormBytes16(static_cast<uint16_t>(v >> 16)); }
inline std::string LFormBytes64(uint64_t v) {
  return LFormBytes32(static_cast<uint32_t>(v)) + LFormBytes32(static_cast<uint32_t>(v >> 32));
}
// A chunk: its header with the content's length, then the content.
inline std::string LFormChunk(uint16_t tag, uint16_t type, const std::string& content) {
  return LFormBytes16(tag) + LFormBytes16(type) + LFormBytes64(content.size()) + content;
}
inline std::string LFormText(uint16_t tag, const std::string& text) { return LFormChunk(tag, 6, text + std::string(1, '\0')); }
inline std::string LFormInt(uint16_t tag, int32_t v) { return LFormChunk(tag, 2, LFormBytes32(static_cast<uint32_t>(v))); }
inline std::string LFormFieldChunk(const std::string& name, const std::string& value, const std::string& description,
                                   int32_t type) {
  return LFormChunk(256, 0, LFormText(257, name) + LFormText(258, value) + LFormText(259, description) + LFormInt(260, type));
}
// A whole file: header, root holding rootContent, closing marker.
inline std::string LFormFile(const std::string& rootContent, uint32_t kind = 234, uint16_t revision = 1) {
  return "lsdf" + LFormBytes16(revision) + LFormBytes32(kind) + LFormBytes16(1) + LFormChunk(0, 0, rootContent) + "lsdf";
}

class LFormsTest : public LReportsTest {
 protected:
  void SetUp() override {
    LReportsTest::SetUp();
    m_form = std::make_unique<LTemplateReport>(m_profile);
  }
  std::string FormsFolder() const { return std::string(Data()) + "/TemplateReports"; }
  std::string FormPath(const std::string& name) const { return FormsFolder() + "/" + name + ".qmf"; }
  void WriteForm(const std::string& name, const std::string& bytes) {
    mkdir(FormsFolder().c_str(), 0700);
    LTestWriteFile(FormPath(name), bytes);
  }
  // The fields as "name|value|description|type" lines.
  static std::string Describe(const LTemplateReport& form) {
    std::string out;
    for (const LTemplateReportField& f : form.Fields())
      out += std::string(f.name.c_str()) + "|" + f.value.c_str() + "|" + f.description.c_str() + "|" +
             std::to_string(f.type) + "\n";
    return out;
  }

  std::unique_ptr<LTemplateReport> m_form;
};

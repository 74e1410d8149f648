#include "business/ledger/bank_statement.h"

LBankStatementLine::LBankStatementLine(const char* date, const char* id, const char* description, int64_t amount)
    : date(date ? date : ""), id(id ? id : ""), amount(amount) {
  std::string_view text = description ? std::string_view(description) : std::string_view();
  this->description.AssignText(text.substr(0, LUtf8CutLength(text.data(), text.size(), kBankDescriptionMaxBytes)));
}

LBankStatement::~LBankStatement() { FreeBankStatementLines(*this); }

void LBankStatement::AddLine(const char* date, const char* id, const char* description, int64_t amount) {
  LBankStatementLine* line = new LBankStatementLine(date, id, description, amount);
  line->next = lines;
  lines = line;
}

size_t LBankStatement::LineCount() const {
  size_t n = 0;
  for (const LBankStatementLine* line = lines; line; line = line->next) ++n;
  return n;
}

void FreeBankStatementLines(LBankStatement& statement) {
  while (statement.lines) {
    LBankStatementLine* next = statement.lines->next;
    delete statement.lines;
    statement.lines = next;
  }
}

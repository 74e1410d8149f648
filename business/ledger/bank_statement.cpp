/*
 * Builds statement lines, turning null texts into empty ones, and puts each at the head of its
 * statement's list.
 */
#include "business/ledger/bank_statement.h"

LBankStatementLine::LBankStatementLine(const char* date, const char* id, const char* description, int64_t amount)
    : date(date ? date : ""), id(id ? id : ""), amount(amount) {
  std::string_view text = description ? std::string_view(description) : std::string_view();
  // The cut falls between UTF-8 characters, so a long description never ends in half a character.
  this->description.AssignText(text.substr(0, LUtf8CutLength(text.data(), text.size(), kBankDescriptionMaxBytes)));
}

void LBankStatement::AddLine(const char* date, const char* id, const char* description, int64_t amount) {
  lines.PushFront(new LBankStatementLine(date, id, description, amount));
}

size_t LBankStatement::LineCount() const { return lines.Count(); }

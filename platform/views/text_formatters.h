#pragma once
// The formatters of text fields: what a field accepts while the user types. A formatter is asked
// about every proposed text before the field takes it; a refusal leaves the field as it was and
// may carry an error text, which the field shows in its window's bubble tip.
//
// - LCocoaTextFieldFormatter: a length limit only (the limit counts UTF-16 code units).
// - LNumberValueFormatter: whole numbers (a sign, digits, blanks around them) or, in decimal
//   mode, anything within the limit while typing; the typed text is kept as it was typed.
// - LEditControlFormatter: a filter function of the window layer decides.
//
// Main thread only, like the fields that own them.

#include <cstdint>
#include <string>

class LViewWindow;

enum LFormatterKind { kLFormatterLength, kLFormatterNumber, kLFormatterFilter };

class LTextFormatter {
 public:
  virtual ~LTextFormatter() = default;
  virtual LFormatterKind Kind() const = 0;
  // True when the field may take text. On refusal *error gets the text to show, or stays empty
  // for a silent refusal.
  virtual bool IsPartialStringValid(const char* utf8, std::string* error) = 0;
  // 0 means no limit. Formatters without a limit ignore it.
  virtual uint64_t MaximumTextLength() const { return 0; }
  virtual void SetMaximumTextLength(uint64_t limit) {}
};

// The length of a UTF-8 text in UTF-16 code units (a character beyond the basic plane counts 2).
uint64_t LUtf16LengthOfUtf8(const char* utf8);

class LCocoaTextFieldFormatter : public LTextFormatter {
 public:
  LFormatterKind Kind() const override { return kLFormatterLength; }
  bool IsPartialStringValid(const char* utf8, std::string* error) override;
  uint64_t MaximumTextLength() const override { return m_maximum; }
  void SetMaximumTextLength(uint64_t limit) override { m_maximum = limit; }

 private:
  uint64_t m_maximum = 0;
};

// The refusal text of a whole-number field.
constexpr const char* kLNumberOnlyMessage = "You can only type a number here.";

class LNumberValueFormatter : public LTextFormatter {
 public:
  LFormatterKind Kind() const override { return kLFormatterNumber; }
  bool IsPartialStringValid(const char* utf8, std::string* error) override;
  uint64_t MaximumTextLength() const override { return m_maximum; }
  void SetMaximumTextLength(uint64_t limit) override { m_maximum = limit; }

  void SetDecimalFormat(bool decimal) { m_decimal = decimal; }
  bool IsDecimalFormat() const { return m_decimal; }
  int MinimumValue() const { return m_minimum; }
  void SetMinimumValue(int value) { m_minimum = value; }
  // The last text accepted while typing; empty when none is kept.
  const std::string& PartialString() const { return m_partial; }
  bool HasPartialString() const { return m_hasPartial; }
  void ClearPartialString() {
    m_partial.clear();
    m_hasPartial = false;
  }

 private:
  bool m_decimal = false;
  int m_minimum = 0;
  uint64_t m_maximum = 0;
  std::string m_partial;
  bool m_hasPartial = false;
};

// True when text is a whole number as a field reads it: blanks, an optional '+' or '-', one or
// more decimal digits, blanks. Stores the value when value is not null; a number too long for
// 64 bits reads as plus or minus 10^18.
bool LScanWholeNumber(const char* text, int64_t* value);

class LEditControlFormatter : public LTextFormatter {
 public:
  using Filter = bool (*)(LViewWindow* window, const char* utf8);
  LFormatterKind Kind() const override { return kLFormatterFilter; }
  // Without a filter every edit is refused.
  bool IsPartialStringValid(const char* utf8, std::string* error) override {
    return m_filter && m_filter(m_window, utf8 ? utf8 : "");
  }
  void SetFilterFunction(Filter filter) { m_filter = filter; }
  Filter FilterFunction() const { return m_filter; }
  void SetLlibWindow(LViewWindow* window) { m_window = window; }
  LViewWindow* LlibWindow() const { return m_window; }

 private:
  Filter m_filter = nullptr;
  LViewWindow* m_window = nullptr;
};

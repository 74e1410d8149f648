// The settings pages without a window. In this order: values and the generic kinds; the fields of
// each page with their own reads, writes and checks; the page table; reading, checking and saving a
// page; web access's hooks and the port check.
#include "options/settings_pages.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "business/context/company_logo_files.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/printed_numbers.h"
#include "business/tax/business_text.h"
#include "business/tax/currency_rescale_job.h"
#include "business/tax/tax_engine.h"
#include "contacts/item_sync.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/country_codes.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"
#include "graphics/image_decode.h"
#include "net/tls_session.h"
#include "options/cheque_settings.h"
#include "options/page_styles.h"
#include "options/tax_rates.h"
// The document pages' rows, appended to the table's.
#include "options/document_settings.h"

namespace {

// LSettingValues::Get hands out a reference to this string for a name it does not hold. It
// therefore needs static storage: a temporary or local empty string would leave callers with a
// dangling reference.
const std::string kEmpty;

// The refusal carries the field's control number and name along with the text, so the options
// sheet can point at the control and the command line can name the field.
LOperationOutcome RefuseAt(const LSettingsField& field, const std::string& text) {
  return LOperationOutcome::Refused(field.control, field.name, text.c_str());
}

// A null choices pointer counts as 0 entries, so the result alone does not tell an empty list from
// a field that makes its own choices. KindCheck tests the pointer first for that reason.
int ChoiceCount(const LSettingsField& field) {
  int n = 0;
  while (field.choices && field.choices[n]) ++n;
  return n;
}

// Accepts plain digits only: no sign, no spaces, no empty text. The limit of 18 digits keeps
// strtoll from overflowing, since the largest 64-bit value has 19. "007" gives 7. On failure the
// result is 0, which is also a valid number, so callers must look at ok.
int64_t ParseWhole(const std::string& text, bool* ok) {
  *ok = !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
  return *ok ? strtoll(text.c_str(), nullptr, 10) : 0;
}

// The stored text of a Misc field, whole, with its default.
std::string MiscText(const LProfile& profile, const char* record, const char* key, const char* fallback) {
  // A missing field and a field stored as empty text are told apart by HasField: the first gets
  // the fallback, the second stays empty. A null fallback asks LMiscFieldDefault for the field's
  // general default.
  LDataRecord r;
  (void)LReadMiscRecord(profile, record, r);
  if (!r.HasField(key)) return fallback ? fallback : LMiscFieldDefault(record, key);
  LLongString text;
  r.GetLongString(key, "", text);
  return text.c_str();
}

// Reads from the current user's settings, not from the business. A null fallback becomes empty
// text here, whereas MiscText looks up a default of its own.
std::string UserText(const char* section, const char* key, const char* fallback) {
  LLongString text;
  (void)LGetSettingLongForUser(LSettingsUser::kCurrent, section, key, fallback ? fallback : "", &text);
  return text.c_str();
}

bool SetMisc(const LProfile& profile, const char* record, const char* key, const std::string& value) {
  return LChangeMiscRecord(profile, record, [&](LDataRecord& r) { r.SetString(key, value); });
}

// ---- Generic reads and writes -------------------------------------------------------------------

void StoredRead(const LProfile& profile, const LSettingsField& field, std::string& out) {
  // The read used by fields without a read function of their own. It turns the stored form into
  // the form the page shows; StoredWrite is its counterpart, and a change to one kind's format
  // must be made in both.
  if (field.store == LSettingStore::kUser) {
    if (field.kind == LSettingKind::kSecret) {
      // The secret is deciphered just to learn whether there is one. The page gets the marker
      // "(set)" or empty text, and the buffer is cleared at once. LSaveSettingsPage knows the
      // marker and does not write it back as a new secret.
      LShortString secret;
      LGetEncipheredSetting(field.record, field.key, &secret);
      out = secret.IsEmpty() ? "" : "(set)";
      secret.Clear();
      return;
    }
    out = UserText(field.record, field.key, field.fallback);
    return;
  }
  out = MiscText(profile, field.record, field.key, field.fallback);
  if (field.kind == LSettingKind::kReal) {
    double number = 0;
    const char* fallback = field.fallback ? field.fallback : "0";
    // Text that is no number falls back to the field's default, and then to 0. The shown form has
    // two decimals while six are stored: a stored 0.754000 shows as 0.75 and keeps its further
    // digits as long as the field is not changed, because unchanged fields are not written.
    if (!LParseSettingReal(LTrimmed(out), &number) && !LParseSettingReal(fallback, &number)) number = 0;
    char text[64];
    snprintf(text, sizeof text, "%.2f", number);
    out = text;
  }
  // Amounts are stored as whole numbers and shown as money text in the business's format. Stored
  // text that does not begin with a number counts as 0.
  if (field.kind == LSettingKind::kMoney) {
    LShortString money;
    profile.FormatMoney(strtoll(out.c_str(), nullptr, 10), money);
    out = money.c_str();
  }
}

// Turns the page's text into the stored form and writes it to the user's settings or the
// business's record. False means either that the value does not parse or that the write failed; in
// a save KindCheck has already refused values that do not parse.
bool StoredWrite(LProfile& profile, const LSettingsField& field, const std::string& value) {
  std::string stored = value;
  if (field.kind == LSettingKind::kMoney) {
    int64_t amount = 0;
    if (!profile.ParseMoneyChecked(LTrimmed(value).c_str(), &amount)) return false;
    stored = std::to_string(amount);
  }
  if (field.kind == LSettingKind::kReal) {
    double number = 0;
    if (!LParseSettingReal(LTrimmed(value), &number)) return false;
    char text[64];
    // Six decimals are stored, so a typed "0.75" becomes "0.750000". LParseSettingReal reads that
    // form back.
    snprintf(text, sizeof text, "%f", number);
    stored = text;
  }
  if (field.store == LSettingStore::kUser) {
    // A secret goes to the enciphered store as typed, without trimming, since spaces can be part
    // of a password.
    if (field.kind == LSettingKind::kSecret) return LSetEncipheredSetting(field.record, field.key, value.c_str());
    return LSetCurrentUserSetting(field.record, field.key, stored.c_str());
  }
  return SetMisc(profile, field.record, field.key, stored);
}

// Both the reading of a page and the later test for another user's change come through here. They
// therefore compare texts made the same way, including the "(set)" marker and formatted amounts.
std::string ReadField(const LProfile& profile, const LSettingsField& field) {
  std::string out;
  (field.read ? field.read : &StoredRead)(profile, field, out);
  return out;
}

// The check of the field's kind; "" when the value is good.
std::string KindCheck(const LProfile& profile, const LSettingsField& field, const std::string& value) {
  // Tests just what follows from the kind; LCheckSettingsPage runs the field's own check
  // afterwards, and only when this one returned empty text. A new kind without a case here would
  // be accepted unchecked by the final return.
  switch (field.kind) {
    case LSettingKind::kText:
    case LSettingKind::kSuggested:
    case LSettingKind::kSecret:
    case LSettingKind::kFile:
      // The bytes are looked at as unsigned: with a signed char the bytes of UTF-8 letters would
      // be negative, fall below 0x20 and be refused as control characters.
      for (unsigned char c : value)
        if (c < 0x20 || c == 0x7f) return "The text may not hold control characters.";
      // An empty path is accepted, because that is how a file setting is cleared. The path is
      // trimmed for the test, so spaces around it do not make an existing file look missing.
      if (field.kind == LSettingKind::kFile && !LTrimmed(value).empty() && !LFileExists(LTrimmed(value).c_str()))
        return "The file does not exist: " + LTrimmed(value);
      return "";
    case LSettingKind::kLines:
      // Text of several lines may also hold line feeds, carriage returns and tabs; the other
      // control characters are refused as in single-line text.
      for (unsigned char c : value)
        if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7f)
          return "The text may not hold control characters.";
      return "";
    case LSettingKind::kFlag: return value == "0" || value == "1" ? "" : "Please answer 1 (on) or 0 (off).";
    case LSettingKind::kChoice: {
      bool ok = false;
      const int64_t index = ParseWhole(value, &ok);
      // A choice whose items the page makes itself (the tax rates) is checked by the field's check.
      if (!field.choices) return ok ? "" : "Please choose one of the listed choices.";
      // ParseWhole takes no minus sign, so the index cannot be negative and the upper bound is
      // enough. With two choices "0" and "1" pass and "2" is refused.
      return ok && index < ChoiceCount(field) ? "" : "Please choose one of the listed choices.";
    }
    case LSettingKind::kNumber: {
      bool ok = false;
      const int64_t number = ParseWhole(LTrimmed(value), &ok);
      if (!ok) return "Please enter a whole number.";
      // A minimum and maximum that are both 0 mean that the field has no range. When either is set
      // both limits count, so a field with a minimum alone would refuse every number above 0.
      if ((field.minimum || field.maximum) && (number < field.minimum || number > field.maximum))
        return "Please enter a number from " + std::to_string(field.minimum) + " to " + std::to_string(field.maximum) +
               ".";
      return "";
    }
    case LSettingKind::kReal: {
      double number = 0;
      if (!LParseSettingReal(LTrimmed(value), &number)) return "Please enter a number, such as 0.75.";
      // As with whole numbers, two limits of 0 mean no range. The limits themselves are allowed
      // values.
      if ((field.realMinimum != 0 || field.realMaximum != 0) &&
          (number < field.realMinimum || number > field.realMaximum)) {
        char text[96];
        snprintf(text, sizeof text, "Please enter a number from %g to %g.", field.realMinimum, field.realMaximum);
        return text;
      }
      return "";
    }
    case LSettingKind::kMoney: {
      int64_t amount = 0;
      // Two tests must agree: the text has the shape of an amount, and it converts to a number
      // without an error. StoredWrite repeats the conversion when it saves.
      if (!IsValidAmountText(profile, LTrimmed(value).c_str()) || !profile.ParseMoneyChecked(LTrimmed(value).c_str(), &amount))
        return "Please enter a valid amount.";
      return "";
    }
  }
  return "";
}

// ---- Business page ------------------------------------------------------------------------------

const char* const kBusinessTypes[] = {"Product", "Service", "Both", nullptr};

// The business type is not stored anywhere. It is worked out from the document style and two
// column titles: a text block at the bottom right means Product (0); without one, the titles "Hrs"
// and "Rate Code" together mean Service (1), and any other titles mean Both (2).
void ReadBusinessType(const LProfile& profile, const LSettingsField&, std::string& out) {
  const int64_t block = strtoll(MiscText(profile, "InvoiceStyle", "TextBlockBottomRight", "6").c_str(), nullptr, 10);
  if (block != 0) {
    out = "0";
  } else {
    const bool service = MiscText(profile, kMiscInvoice, "QuantityColumnTitle", "Qty") == "Hrs" &&
                         MiscText(profile, kMiscInvoice, "ItemcodeColumnTitle", "Item") == "Rate Code";
    out = service ? "1" : "2";
  }
}

// Writes the settings from which ReadBusinessType works the type out, so the two must be changed
// together. Two records are involved, and the invoice record is left alone when the style could
// not be written.
bool WriteBusinessType(LProfile& profile, const LSettingsField&, const std::string& value) {
  const bool service = value == "1";
  const bool product = value == "0";
  bool ok = LChangeMiscRecord(profile, "InvoiceStyle", [&](LDataRecord& style) {
    if (!product) {
      // Service and Both are recognised by an empty bottom right block, so it is set to 0 for each
      // of them.
      style.SetInt("TextBlockBottomRight", 0);
    } else if (!style.HasField("TextBlockBottomRight") || style.GetInt("TextBlockBottomRight", 6) == 0) {
      // The block is set to 6 only when it is missing or 0. A business that has put another block
      // there already counts as Product and keeps its choice.
      style.SetInt("TextBlockBottomRight", 6);
    }
  });
  ok = ok && LChangeMiscRecord(profile, kMiscInvoice, [&](LDataRecord& invoice) {
         LShortString quantity, code;
         invoice.GetString("QuantityColumnTitle", "Qty", quantity);
         invoice.GetString("ItemcodeColumnTitle", "Item", code);
         if (service) {
           invoice.SetString("QuantityColumnTitle", "Hrs");
           invoice.SetString("ItemcodeColumnTitle", "Rate Code");
           return;
         }
         // Going back from Service replaces just the titles that Service sets. A title the user
         // made up, such as "Pieces", is neither "Hrs" nor "Rate Code" and stays.
         if (quantity == "Hrs") invoice.SetString("QuantityColumnTitle", "Qty");
         if (code == "Rate Code") invoice.SetString("ItemcodeColumnTitle", "Item");
       });
  return ok;
}

// A name of spaces alone counts as empty and is refused.
std::string CheckBusinessName(const LProfile&, const LSettingsField&, const std::string& value) {
  return LTrimmed(value).empty() ? "Please enter your business name." : "";
}

// The logo is kept as the business's own copy in the shared folder's Images (named after the
// business's folder, so no other business's copy is ever overwritten); only that copy goes when the
// logo changes or is cleared: the file chosen, or any other, is never deleted.
bool WriteLogo(LProfile& profile, const LSettingsField&, const std::string& value) {
  // Copies the chosen picture first, then stores the copy's path, and removes the former copy
  // last. In this order a failed copy leaves the record as it was, and a failed record write does
  // not delete the file the record still names.
  const std::string path = LTrimmed(value);
  const std::string stored = MiscText(profile, kMiscCompany, "LogoJpeg", "");
  std::string kept;
  if (!path.empty()) {
    LShortString images, extension, copy;
    if (!LCompanyLogoFolder(images)) return false;
    (void)LCreateFolderPath(images.c_str());
    // The copy keeps the chosen file's extension. Replacing a PNG by a JPEG therefore gives a
    // second path, and the old copy is removed at the end of the function because stored and kept
    // differ.
    LGetFileExtension(extension, path.c_str());
    if (!LCompanyLogoCopyPath(profile, extension.c_str(), copy)) return false;
    // The copy itself chosen again (under any spelling of its path) is kept as it is.
    struct stat chosen, existing;
    // The texts of the paths are compared first, then device and inode, which also catch a
    // relative path or a link leading to the copy. Without this the file would be copied onto
    // itself.
    const bool same = strcmp(copy.c_str(), path.c_str()) == 0 ||
                      (stat(path.c_str(), &chosen) == 0 && stat(copy.c_str(), &existing) == 0 &&
                       chosen.st_dev == existing.st_dev && chosen.st_ino == existing.st_ino);
    if (!same && !LCopyFile(path.c_str(), copy.c_str())) return false;
    // From here on kept names the business's copy. It stays empty when the path was empty, which
    // clears the logo and sets LogoImage to "0".
    kept = copy.c_str();
  }
  const bool ok = LChangeMiscRecord(profile, kMiscCompany, [&](LDataRecord& company) {
    company.SetString("LogoJpeg", kept);
    company.SetString("LogoImage", kept.empty() ? "0" : "1");
  });
  // Three conditions guard the deletion: the record was written, the logo is no longer the stored
  // one, and the stored path is one of this business's own copies. Dropping the last would delete
  // a user's original picture that an older setting names directly.
  if (ok && stored != kept && LIsOwnCompanyLogoCopy(profile, stored.c_str())) (void)unlink(stored.c_str());
  return ok;
}

// A logo is a picture the documents can draw: one the image decoders read, of at most this many
// pixels. A far larger one would slow every document drawn and could exhaust the memory of the
// service that draws them.
constexpr uint64_t kLogoMaxPixels = 25'000'000;

// Decodes the picture instead of trusting its extension. Both the bytes read and the pixels
// decoded are limited, so a small file that unpacks to a huge picture is refused too: 6000 by 5000
// is 30,000,000 pixels and over the limit.
std::string CheckLogo(const LProfile&, const LSettingsField&, const std::string& value) {
  const std::string path = LTrimmed(value);
  // No path means no logo, which is a valid choice.
  if (path.empty()) return "";
  if (!LFileExists(path.c_str()))
    return "The logo image file does not exist. Please click on the Browse button and locate the file. If you do not "
           "want a logo leave the field entirely blank.";
  LStringLongTemplate<char> bytes;
  LBitmap picture;
  if (!LReadWholeFile(path.c_str(), bytes, kImageMaxFileBytes) ||
      LDecodeImageBytes(reinterpret_cast<const uint8_t*>(bytes.c_str()), bytes.Length(), picture, nullptr,
                        kLogoMaxPixels) != 0)
    return "The logo image file is not a picture that can be printed, or it is larger than 25 megapixels. Please "
           "choose a PNG, JPEG or TIFF picture.";
  return "";
}

// The type field uses the store kOwn and names no record or key, so it depends on its own read and
// write. The logo is of kind kText, not kFile: a missing file then gets the fuller message of
// CheckLogo instead of KindCheck's.
const LSettingsField kBusinessFields[] = {
    {.name = "type", .label = "Business Type", .kind = LSettingKind::kChoice, .store = LSettingStore::kOwn,
     .control = 10004, .choices = kBusinessTypes, .read = &ReadBusinessType, .write = &WriteBusinessType,
     .radios = true},
    {.name = "name", .label = "Business name", .record = kMiscCompany, .key = "Name", .control = 10007,
     .check = &CheckBusinessName},
    {.name = "number", .label = "Registered number (tax number)", .record = kMiscCompany,
     .key = "Number", .control = 10009},
    {.name = "address", .label = "Address", .kind = LSettingKind::kLines, .record = kMiscCompany, .key = "Address",
     .control = 10011},
    {.name = "contact", .label = "Contact details", .kind = LSettingKind::kLines, .record = kMiscCompany,
     .key = "Contact", .control = 10013},
    {.name = "logo", .label = "Logo image file", .kind = LSettingKind::kText, .record = kMiscCompany,
     .key = "LogoJpeg", .fallback = "", .control = 10015, .check = &CheckLogo, .write = &WriteLogo},
};

// ---- Accounting page ----------------------------------------------------------------------------

void ReadFiscalYearEnd(const LProfile& profile, const LSettingsField&, std::string& out) {
  // Month and day are two fields of the record, shown as one text with two digits each: month 3
  // and day 5 read as "03-05". A typed "3-5" differs from that as text, so it counts as a change
  // and stores the same two numbers again.
  LDataRecord company;
  (void)LReadMiscRecord(profile, kMiscCompany, company);
  const int64_t month = LGetMiscInt(company, kMiscCompany, "FiscalYearEnd", 12, 1, 12);
  const int64_t day = LGetMiscInt(company, kMiscCompany, "FiscalYearEndDay", 30, 1, 31);
  char text[16];
  snprintf(text, sizeof text, "%02d-%02d", static_cast<int>(month), static_cast<int>(day));
  out = text;
}

// Splits at the first dash. Spaces around the whole text are ignored, but not next to the dash,
// since ParseWhole takes digits only. "12-31" gives 12 and 31; "12-31-24" fails because "31-24" is
// not a number. The two results are meaningful only when true is returned.
bool ParseMonthDay(const std::string& text, int* month, int* day) {
  const std::string t = LTrimmed(text);
  const size_t dash = t.find('-');
  if (dash == std::string::npos) return false;
  bool okMonth = false, okDay = false;
  *month = static_cast<int>(ParseWhole(t.substr(0, dash), &okMonth));
  *day = static_cast<int>(ParseWhole(t.substr(dash + 1), &okDay));
  // No year is known here, so February has 29 days: "2-29" is accepted and "2-30" refused. The
  // month is tested before it is used as an index into this table.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return okMonth && okDay && *month >= 1 && *month <= 12 && *day >= 1 && *day <= kDays[*month - 1];
}

std::string CheckFiscalYearEnd(const LProfile&, const LSettingsField&, const std::string& value) {
  int month = 0, day = 0;
  return ParseMonthDay(value, &month, &day) ? "" : "Please enter the fiscal year end as month-day, such as 12-31.";
}

bool WriteFiscalYearEnd(LProfile& profile, const LSettingsField&, const std::string& value) {
  int month = 0, day = 0;
  // The text is parsed again because the check hands on no numbers. Both numbers then go into one
  // change of the record, so the month is not stored without its day.
  if (!ParseMonthDay(value, &month, &day)) return false;
  return LChangeMiscRecord(profile, kMiscCompany, [&](LDataRecord& company) {
    company.SetInt("FiscalYearEnd", month);
    company.SetInt("FiscalYearEndDay", day);
  });
}

// The choice's index is what is stored under UseParenthesesForNegative, so "Minus" must stay at 0
// and "Parentheses" at 1.
const char* const kNegativeStyles[] = {"Minus", "Parentheses", nullptr};

// The row of the numbering list a number field stands for (1 to 12).
int NumberingRow(const LSettingsField& field);

// The numbers are edited in one list on the page and share a single control, so the message names
// the row to show which of them is wrong.
std::string CheckDocumentNumber(const LProfile&, const LSettingsField& field, const std::string& value) {
  const std::string t = LTrimmed(value);
  char text[160];
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) {
    snprintf(text, sizeof text, "Enter a positive whole number in the 'Number' column. Error at Row: %d.",
             NumberingRow(field));
    return text;
  }
  // Nine digits at most, so the largest number is 999999999, which still fits a 32-bit integer.
  // The length is tested after trimming but with leading zeros counted: "0000000001" is refused.
  if (t.size() > 9) {
    snprintf(text, sizeof text, "Please enter smaller positive whole number in the 'Number' column. Error at Row: %d.",
             NumberingRow(field));
    return text;
  }
  return "";
}

// A number typed with leading zeros is stored without them.
bool WriteDocumentNumber(LProfile& profile, const LSettingsField& field, const std::string& value) {
  return SetMisc(profile, field.record, field.key, std::to_string(strtoll(LTrimmed(value).c_str(), nullptr, 10)));
}

// Makes the two fields of one row of the numbering list, both on the list's control. The number is
// of kind kText, so KindCheck does not take the row kept in minimum for a lower limit. The prefix
// default differs per row because several rows share the Options record under keys of their own.
#define QM_NUMBERING(row, fieldName, typeName, recordName, prefixKey, numberKey, prefixDefault)                 \
  {.name = fieldName ".prefix", .label = typeName " prefix", .record = recordName, .key = prefixKey,              \
   .fallback = prefixDefault, .control = 10010},                                                                   \
  {.name = fieldName ".number", .label = typeName " next number", .kind = LSettingKind::kText,                    \
   .record = recordName, .key = numberKey, .fallback = "10000", .control = 10010, .minimum = row,                 \
   .check = &CheckDocumentNumber, .write = &WriteDocumentNumber}

// The rows run from 1 to 12 as in the list on the page. Cheques have a number but no prefix, so
// row 7 is written out without the macro; a new row must bring its own row number for the messages
// to be right.
const LSettingsField kAccountingFields[] = {
    {.name = "fiscalyearend", .label = "Fiscal year end (month-day)", .store = LSettingStore::kOwn, .control = 10001,
     .check = &CheckFiscalYearEnd, .read = &ReadFiscalYearEnd, .write = &WriteFiscalYearEnd},
    {.name = "prohibitfuture", .label = "Prohibit transactions being entered beyond 1 year in the future",
     .kind = LSettingKind::kFlag, .record = kMiscOptions, .key = "ProhibitTransactionsInFuture", .fallback = "0",
     .control = 10004},
    {.name = "zerobalances", .label = "Include zero balances in reports", .kind = LSettingKind::kFlag,
     .record = kMiscOptions, .key = "IncludeZeroBalances", .fallback = "0", .control = 10005},
    {.name = "negative", .label = "Negative amounts", .kind = LSettingKind::kChoice, .record = kMiscOptions,
     .key = "UseParenthesesForNegative", .fallback = "0", .control = 10007, .choices = kNegativeStyles, .radios = true},
    QM_NUMBERING(1, "invoice", "Invoices", kMiscInvoice, "NumberPrefix", "Number", ""),
    QM_NUMBERING(2, "quote", "Quotes", kMiscQuote, "NumberPrefix", "Number", ""),
    QM_NUMBERING(3, "order", "Sales Orders", kMiscOrder, "NumberPrefix", "Number", ""),
    QM_NUMBERING(4, "purchaseorder", "Purchase Orders", kMiscPOrder, "NumberPrefix", "Number", ""),
    QM_NUMBERING(5, "creditnote", "Credit Notes", kMiscCreditNote, "NumberPrefix", "Number", ""),
    QM_NUMBERING(6, "receipt", "Receipts", kMiscReceipt, "NumberPrefix", "Number", ""),
    {.name = "cheque.number", .label = "Checks next number", .record = kMiscOptions, .key = "RefNumberCheck",
     .fallback = "1", .control = 10010, .minimum = 7, .check = &CheckDocumentNumber, .write = &WriteDocumentNumber},
    QM_NUMBERING(8, "paymentmade", "Payments Made", kMiscOptions, "RefPrefixPayment", "RefNumberPayment", "PMT"),
    QM_NUMBERING(9, "paymentreceived", "Payments Received", kMiscOptions, "RefPrefixReceipt", "RefNumberReceipt", "REC"),
    QM_NUMBERING(10, "sales", "Sales", kMiscOptions, "RefPrefixSales", "RefNumberSales", "SLS"),
    QM_NUMBERING(11, "purchases", "Purchases", kMiscOptions, "RefPrefixPurchases", "RefNumberPurchases", "PRC"),
    QM_NUMBERING(12, "journal", "Journals", kMiscOptions, "RefPrefixGenJournal", "RefNumberGenJournal", "GJ"),
};
#undef QM_NUMBERING

// The row is kept in the field's minimum, which a text field does not use otherwise.
int NumberingRow(const LSettingsField& field) { return static_cast<int>(field.minimum); }

// ---- Regional page ------------------------------------------------------------------------------

void ReadCountry(const LProfile& profile, const LSettingsField&, std::string& out) {
  out = MiscText(profile, kMiscOptions, "CountryCode", "");
}

// The cast to unsigned char is required: toupper is undefined for negative values, which the bytes
// of a non-ASCII country name would be.
std::string UpperCode(std::string code) {
  for (char& c : code) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return code;
}

std::string CheckCountry(const LProfile&, const LSettingsField&, const std::string& value) {
  const std::string t = LTrimmed(value);
  // Empty text passes and means that no country is set. Otherwise the text must be a known code in
  // upper or lower case, or a known country name.
  if (t.empty() || *LCountryCodeToName(UpperCode(t).c_str()) || *LCountryNameToCode(t.c_str())) return "";
  return "Please give a country's two-letter code or its name.";
}

bool WriteCountry(LProfile& profile, const LSettingsField&, const std::string& value) {
  std::string code = LTrimmed(value);
  // The text is tried as a code first and looked up as a name only when it is none, so "de" is
  // stored as "DE" without a search among the names. What is stored is a code in capitals or empty
  // text, whichever way the country was typed.
  if (!code.empty() && !*LCountryCodeToName(UpperCode(code).c_str())) code = LCountryNameToCode(code.c_str());
  return SetMisc(profile, kMiscOptions, "CountryCode", UpperCode(code));
}

// These are suggestions, not a closed list: the field is of kind kSuggested, so KindCheck accepts
// other text too. The list does not run parallel to kCurrencyNames; which symbol goes with which
// name is kept in kCurrencyPairs.
const char* const kCurrencySymbols[] = {
    "؋", "฿", "B/.", "Bs", "$b", "¢", "₡", "KM", "C$", "ден", "Дин.", "$", "BZ$", "J$", "NT$", "TT$", "RD$", "$U", "Z$", "₫",
    "€", "Ft", "CHF", "Gs", "ƒ", "₴", "K", "₭", "Kč", "kr", "kn", "Lek", "L", "lei", "лв", "₺", "ман", "MT", "₦", "₱",
    "£", "P", "Q", "R", "R$", "៛", "RM", "Br", "руб", "₹", "Rp", "₪", "S", "S/.", "₮", "₩", "¥", "zł", nullptr};
const char* const kCurrencyNames[] = {
    "Afghani", "Baht",    "Balboa", "Bolivar", "Boliviano", "Cedi",  "Colon", "Convertible Marka", "Cordoba", "Denar",
    "Dinar",   "Dollar",  "Dong",   "Euro",    "Forint",    "Franc", "Guarani", "Guilder",         "Hryvnia", "Kina",
    "Kip",     "Koruna",  "Krona",  "Krone",   "Kuna",      "Lek",   "Lempira", "Leu",             "Lev",     "Lira",
    "Manat",   "Metical", "Naira",  "Peso",    "Pound",     "Pula",  "Quetzal", "Rand",            "Real",    "Rial",
    "Riel",    "Ringgit", "Riyal",  "Ruble",   "Rupee",     "Rupiah", "Shekel", "Shilling",        "Sol",     "Som",
    "Svenska kronor", "Tenge", "Tughrik", "Won", "Yen", "Yuan", "Zloty", nullptr};
const char* const kCurrencyOrders[] = {"Symbol first", "Symbol last", nullptr};
// Here the choice's index and its label are the same number, which ApplyRegionalPage relies on
// when it takes the field's value as the count of digits. Reordering the list or starting it at
// another number would break that.
const char* const kCurrencyDigits[] = {"0", "1", "2", "3", nullptr};

// The printed date formats: sample, format, order, separator.
struct LDateFormatRow {
  const char* sample;
  // As the samples show, format 0 has the month's full name, 1 its short name, 2 digits with a
  // four-digit year and 3 digits with a two-digit year. Order 0 puts the month first, 1 the day
  // and 2 the year.
  int format, order;
  const char* separator;
};
// The order of the rows is part of the code: ReadDateFormat computes a row's index by arithmetic,
// and WriteDateFormat uses the index directly. After the two named-month formats come five rows
// for each separator, in the order "/", "-" and ".". kDateFormatSamples must list the same samples
// in the same order.
const LDateFormatRow kDateFormats[] = {
    {"26 July 2000", 0, 1, " "}, {"26 Jul 2000", 1, 1, " "}, {"07/26/2000", 2, 0, "/"}, {"26/07/2000", 2, 1, "/"},
    {"2000/07/26", 2, 2, "/"},   {"07/26/00", 3, 0, "/"},    {"26/07/00", 3, 1, "/"},   {"07-26-2000", 2, 0, "-"},
    {"26-07-2000", 2, 1, "-"},   {"2000-07-26", 2, 2, "-"},  {"07-26-00", 3, 0, "-"},   {"26-07-00", 3, 1, "-"},
    {"07.26.2000", 2, 0, "."},   {"26.07.2000", 2, 1, "."},  {"2000.07.26", 2, 2, "."}, {"07.26.00", 3, 0, "."},
    {"26.07.00", 3, 1, "."},
};
const char* const kDateFormatSamples[] = {
    "26 July 2000", "26 Jul 2000", "07/26/2000", "26/07/2000", "2000/07/26", "07/26/00",
    "26/07/00",     "07-26-2000",  "26-07-2000", "2000-07-26", "07-26-00",   "26-07-00",
    "07.26.2000",   "26.07.2000",  "2000.07.26", "07.26.00",   "26.07.00",   nullptr};

void ReadDateFormat(const LProfile& profile, const LSettingsField&, std::string& out) {
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  const int format = static_cast<int>(LGetMiscInt(options, kMiscOptions, "PrintedDateFormat", 2, 0, 3));
  // Formats 0 and 1 are the first two rows of the table, so the format is the index, whatever
  // order and separator are stored.
  if (format <= 1) {
    out = std::to_string(format);
    return;
  }
  const int order = static_cast<int>(LGetMiscInt(options, kMiscOptions, "PrintedDateOrder", 0, 0, 2));
  LShortString separator;
  options.GetString("PrintedDateSeparator", "/", separator);
  // The rows with a four-digit year start at 2 and those with a two-digit year at 5; the
  // separators "-" and "." move 5 and 10 rows on. "26-07-00" is format 3, order 1 and "-": 1 + 5 +
  // 5 = 11, which is its row.
  int index = order + (format == 2 ? 2 : 5);
  if (separator == "-") index += 5;
  if (separator == ".") index += 10;
  out = std::to_string(index);
}

bool WriteDateFormat(LProfile& profile, const LSettingsField&, const std::string& value) {
  const int index = atoi(value.c_str());
  // The bounds are those of the 17 rows in kDateFormats and must grow with the table, because the
  // index is used right below without another test.
  if (index < 0 || index > 16) return false;
  const LDateFormatRow& row = kDateFormats[index];
  return LChangeMiscRecord(profile, kMiscOptions, [&](LDataRecord& options) {
    options.SetInt("PrintedDateFormat", row.format);
    options.SetInt("PrintedDateOrder", row.order);
    options.SetString("PrintedDateSeparator", row.separator);
  });
}

std::string CheckSymbol(const LProfile&, const LSettingsField&, const std::string& value) {
  // The limit counts bytes, not characters: "€" takes three of the ten. The value is not trimmed,
  // so a space can serve as the thousands symbol.
  if (value.size() > 10) return "A symbol has at most 10 bytes.";
  for (unsigned char c : value)
    if (c < 0x20 || c == 0x7f) return "The text may not hold control characters.";
  return "";
}

// Written by the page's apply step, with the amounts in the same step.
bool WriteNothing(LProfile&, const LSettingsField&, const std::string&) { return true; }

// The digits field has a write that does nothing, because ApplyRegionalPage has already stored the
// digits with the converted amounts when the fields are written. The generic write would store
// them a second time, outside that job.
const LSettingsField kRegionalFields[] = {
    {.name = "country", .label = "Country", .store = LSettingStore::kOwn, .control = 10001, .check = &CheckCountry,
     .read = &ReadCountry, .write = &WriteCountry},
    {.name = "currencysymbol", .label = "Currency symbol", .kind = LSettingKind::kSuggested, .record = kMiscOptions,
     .key = "CurrencySymbol", .control = 10003, .choices = kCurrencySymbols},
    {.name = "currencyname", .label = "Currency name", .kind = LSettingKind::kSuggested, .record = kMiscOptions,
     .key = "CurrencyName", .control = 10005, .choices = kCurrencyNames},
    {.name = "currencysubunit", .label = "Currency subunit", .record = kMiscOptions, .key = "CurrencySubunit",
     .control = 10007},
    {.name = "currencyorder", .label = "Currency order", .kind = LSettingKind::kChoice, .record = kMiscOptions,
     .key = "CurrencyOrder", .fallback = "0", .control = 10009, .choices = kCurrencyOrders},
    {.name = "currencydigits", .label = "Currency digits", .kind = LSettingKind::kChoice, .record = kMiscOptions,
     .key = "CurrencyDigits", .fallback = "2", .control = 10011, .choices = kCurrencyDigits, .write = &WriteNothing},
    {.name = "decimalsymbol", .label = "Decimal symbol", .record = kMiscOptions, .key = "DecimalSymbol",
     .control = 10013, .check = &CheckSymbol},
    {.name = "thousandssymbol", .label = "Thousands symbol", .record = kMiscOptions, .key = "ThousandsSymbol",
     .control = 10015, .check = &CheckSymbol},
    {.name = "dateformat", .label = "Printed date format", .kind = LSettingKind::kChoice, .store = LSettingStore::kOwn,
     .control = 10017, .choices = kDateFormatSamples, .read = &ReadDateFormat, .write = &WriteDateFormat},
};

// Tidies the values in place before the fields are compared with what was shown, so a stray space
// around a name is not saved. The thousands symbol is left untrimmed on purpose of the comparison
// and the space it may hold.
LOperationOutcome CheckRegionalPage(const LProfile&, const LSettingValues&, LSettingValues& values, LSettingsContext&) {
  std::string decimal = LTrimmed(values.Get("decimalsymbol"));
  // An empty decimal symbol becomes a point. As it is then never empty, an empty thousands symbol
  // cannot equal it and is allowed, which means no grouping mark.
  if (decimal.empty()) decimal = ".";
  values.Set("decimalsymbol", decimal);
  values.Set("currencysymbol", LTrimmed(values.Get("currencysymbol")));
  values.Set("currencyname", LTrimmed(values.Get("currencyname")));
  values.Set("currencysubunit", LTrimmed(values.Get("currencysubunit")));
  if (decimal == values.Get("thousandssymbol"))
    return LOperationOutcome::Refused(10013, "decimalsymbol", "Decimal and Thousands symbols should be different.");
  return LOperationOutcome::Saved();
}

// A new number of currency digits is stored together with every stored amount converted to it, in
// one all-or-nothing job: a cancelled or failed conversion leaves the digits and the amounts as
// they were.
LOperationOutcome ApplyRegionalPage(LProfile& profile, const LSettingValues& shown, const LSettingValues& values,
                                    LSettingsContext& context) {
  // Runs as the page's after step, before any field is written. With the digits unchanged there is
  // nothing to convert, and the job must not run.
  if (shown.Get("currencydigits") == values.Get("currencydigits")) return LOperationOutcome::Saved();
  LCurrencyRescale job;
  job.m_profile = &profile;
  // The old count comes from the values shown. LCheckSettingsPage has just confirmed that the
  // stored digits still equal them, so the amounts are converted from the scale they are really
  // in. From 2 to 3 digits, an amount of 5.00 stored as 500 becomes 5000.
  job.m_oldDigits = atoi(shown.Get("currencydigits").c_str());
  job.m_newDigits = atoi(values.Get("currencydigits").c_str());
  // The statement minimum is an amount too, kept in the Company record, so the job needs it. The
  // default of 500 matches the one in kStatementFields; the two must stay equal.
  job.m_autoStatementMin = strtoll(MiscText(profile, kMiscCompany, "AutoStatementMin", "500").c_str(), nullptr, 10);
  job.m_storeDigits = true;
  // A caller that brings no wait handler, such as one without a window, gets this one, so the job
  // has a handler to report to in either case.
  LBlockingWaitHandler quiet;
  LWaitHandler& waiter = context.waiter ? *context.waiter : quiet;
  const int result = RescaleCurrencyDigits(waiter, job);
  // The regional settings in memory are loaded again whatever the result, so that amounts are
  // formatted with the digits that are stored now. LSaveSettingsPage loads them once more after
  // the symbols are written.
  profile.LoadRegionalSettings();
  if (result == 1) return LOperationOutcome::Cancelled();
  if (result != 0)
    return LOperationOutcome::Failed("The currency digits were not changed: the stored amounts could not be converted.");
  return LOperationOutcome::Saved();
}

// ---- Tax Rates page -----------------------------------------------------------------------------

void ReadDefaultRate(const LProfile& profile, const LSettingsField&, std::string& out) {
  // The rates themselves are not needed here; the call is made for the default's number, which it
  // returns through the pointer.
  int rate = 0;
  (void)ListTaxRates(profile, &rate);
  out = std::to_string(rate);
}

std::string CheckDefaultRate(const LProfile& profile, const LSettingsField&, const std::string& value) {
  bool ok = false;
  const int64_t n = ParseWhole(LTrimmed(value), &ok);
  // The count itself is allowed, not just numbers below it: with three rates, 0, 1, 2 and 3 pass.
  // The list is read anew, so a rate removed since the page was opened is noticed.
  return ok && n <= static_cast<int64_t>(ListTaxRates(profile).size()) ? "" : "There is no such tax rate.";
}

bool WriteDefaultRate(LProfile& profile, const LSettingsField&, const std::string& value) {
  return SetDefaultTaxRate(profile, atoi(value.c_str())).IsSaved();
}

const char* const kRowTaxLabels[] = {"Percent", "Name", nullptr};

void ReadRowTaxLabel(const LProfile& profile, const LSettingsField&, std::string& out) {
  // Only the name flag is read: anything but "1" means that the column shows the percentage.
  out = MiscText(profile, kMiscOptions, "DisplayRowTaxName", "0") == "1" ? "1" : "0";
}

bool WriteRowTaxLabel(LProfile& profile, const LSettingsField&, const std::string& value) {
  // The one choice is kept as two flags with opposite values. Both are set in the same change of
  // the record, so that they are not stored both on or both off.
  return LChangeMiscRecord(profile, kMiscOptions, [&](LDataRecord& options) {
    options.SetString("DisplayRowTaxPercentage", value == "1" ? "0" : "1");
    options.SetString("DisplayRowTaxName", value == "1" ? "1" : "0");
  });
}

void ReadTrackTaxPaid(const LProfile& profile, const LSettingsField&, std::string& out) {
  LShortString country;
  LGetLocaleCountryCode(country);
  // While nothing is stored, the default depends on the computer's region: off for the United
  // States and Hong Kong, on elsewhere. This is why the field has a read function but no fixed
  // fallback; it is written by the generic write.
  const bool usual = !(country == "US") && !(country == "HK");
  // A stored value wins over the region, and any stored text other than "0" counts as on.
  out = MiscText(profile, kMiscOptions, "TrackTaxPaid", usual ? "1" : "0") == "0" ? "0" : "1";
}

// The index is stored under MonthlyVatReporting, so "Monthly" must stay at 1.
const char* const kVatPeriods[] = {"Quarterly", "Monthly", nullptr};
const char* const kVatStartMonths[] = {"Jan, Apr, Jul, Oct", "Feb, May, Aug, Nov", "Mar, Jun, Sep, Dec", nullptr};

// The default rate has no choices list, because the rates are made by the user. KindCheck then
// asks only for a whole number and CheckDefaultRate compares it with the rates there are. The
// fields live in four records, so two neighbours on the page need not share one.
const LSettingsField kTaxFields[] = {
    {.name = "defaultrate", .label = "Items have this tax rate by default", .kind = LSettingKind::kChoice,
     .store = LSettingStore::kOwn, .control = 10009, .check = &CheckDefaultRate, .read = &ReadDefaultRate,
     .write = &WriteDefaultRate},
    {.name = "inclusive", .label = "Item prices are tax inclusive", .kind = LSettingKind::kFlag, .record = kMiscTax,
     .key = "TaxInclusive", .fallback = "0", .control = 10011},
    {.name = "defaultexempt", .label = "By default new customers are tax exempt", .kind = LSettingKind::kFlag,
     .record = kMiscTax, .key = "DefaultExempt", .fallback = "0", .control = 10012},
    {.name = "combinedseparately", .label = "Display combined tax rates separately", .kind = LSettingKind::kFlag,
     .record = kMiscInvoice, .key = "DisplayCombinedTaxSeparately", .fallback = "1", .control = 10013},
    {.name = "ratecolumn", .label = "Show sales tax rate as column on invoice", .kind = LSettingKind::kFlag,
     .record = kMiscOptions, .key = "DisplayTaxRateColumn", .fallback = "0", .control = 10014},
    {.name = "ratecolumnshows", .label = "The rate column shows", .kind = LSettingKind::kChoice,
     .store = LSettingStore::kOwn, .control = 10016, .choices = kRowTaxLabels, .read = &ReadRowTaxLabel,
     .write = &WriteRowTaxLabel, .radios = true},
    {.name = "amountcolumn", .label = "Show sales tax amount as a column on invoice", .kind = LSettingKind::kFlag,
     .record = kMiscOptions, .key = "DisplayRowTaxAmount", .fallback = "0", .control = 10019},
    {.name = "trackpaid", .label = "Track sales tax paid", .kind = LSettingKind::kFlag, .record = kMiscOptions,
     .key = "TrackTaxPaid", .control = 10020, .read = &ReadTrackTaxPaid},
    {.name = "vatperiod", .label = "VAT reporting period", .kind = LSettingKind::kChoice, .record = kMiscCompany,
     .key = "MonthlyVatReporting", .fallback = "0", .control = 10024, .choices = kVatPeriods, .radios = true},
    {.name = "vatstartmonths", .label = "Start months of VAT periods", .kind = LSettingKind::kChoice,
     .record = kMiscCompany, .key = "QuarterlyVatStartMonthSet", .fallback = "0", .control = 10027,
     .choices = kVatStartMonths},
};

// ---- Inventory page -----------------------------------------------------------------------------

// The stock server's access code is kept enciphered and never shown.
void ReadAuthCode(const LProfile& profile, const LSettingsField&, std::string& out) {
  // Works as StoredRead does for secrets: the page learns whether a code is set, not the code, and
  // the copy in memory is cleared.
  LItemSyncSettings settings;
  LReadItemSyncSettings(profile, settings);
  out = settings.key.IsEmpty() ? "" : "(set)";
  settings.key.Clear();
}

bool WriteAuthCode(LProfile& profile, const LSettingsField&, const std::string& value) {
  return LSetClientAuthKey(profile, value.c_str());
}

// The port is plain text here, not a number with a range, because "0" must be storable while
// synchronizing is off. CheckInventoryPage tests the range when it is on.
const LSettingsField kInventoryFields[] = {
    {.name = "warn", .label = "Show warning for items that aren't in stock", .kind = LSettingKind::kFlag,
     .record = kMiscOptions, .key = "WarnAboutQty", .fallback = "0", .control = 10001},
    {.name = "sync", .label = "Synchronize with the stock server", .kind = LSettingKind::kFlag, .record = kMiscOptions,
     .key = "ClientEnabled", .fallback = "0", .control = 10003},
    {.name = "authcode", .label = "Access Authentication Code", .kind = LSettingKind::kSecret,
     .store = LSettingStore::kOwn, .control = 10005, .read = &ReadAuthCode, .write = &WriteAuthCode},
    {.name = "server", .label = "IP Address of server program", .record = kMiscOptions, .key = "ServerAddress",
     .fallback = "", .control = 10007},
    {.name = "port", .label = "Port number used by server program", .record = kMiscOptions, .key = "ServerPort",
     .fallback = "0", .control = 10009},
    {.name = "location", .label = "Location name for this business profile", .kind = LSettingKind::kSuggested,
     .record = kMiscOptions, .key = "ClientLocation", .fallback = "", .control = 10011},
};

LOperationOutcome CheckInventoryPage(const LProfile&, const LSettingValues&, LSettingValues& values,
                                     LSettingsContext&) {
  // With synchronizing off the connection settings are emptied, whatever was typed. A stored
  // access code goes too: it was shown as "(set)", the value is now empty, so the field counts as
  // changed and is written.
  if (values.Get("sync") != "1") {
    for (const char* name : {"authcode", "server", "location"}) values.Set(name, "");
    values.Set("port", "0");
    return LOperationOutcome::Saved();
  }
  // Trimming comes before the tests for empty fields, so a field of spaces alone is reported as
  // missing. An access code already stored arrives as "(set)" and counts as filled in.
  for (const char* name : {"authcode", "server", "port", "location"}) values.Set(name, LTrimmed(values.Get(name)));
  if (values.Get("authcode").empty())
    return LOperationOutcome::Refused(
        10005, "authcode", "Please enter an Access Authentication Code for connecting to Pellmorrow or Ombrevale.");
  if (values.Get("server").empty())
    return LOperationOutcome::Refused(10007, "server",
                                      "Please enter the server address or IP for connecting to Pellmorrow or Ombrevale.");
  if (values.Get("port").empty())
    return LOperationOutcome::Refused(10009, "port",
                                      "Please enter the port number used by the master program to accept web connections.");
  bool ok = false;
  const int64_t port = ParseWhole(values.Get("port"), &ok);
  if (!ok || port < 1 || port > 65535)
    return LOperationOutcome::Refused(
        10009, "port", "Please enter a valid port number used by the master program to accept web connections.");
  // The port is put back in its plain form, so "01098" is stored as "1098" and does not count as a
  // change when that is the stored port.
  values.Set("port", std::to_string(port));
  return LOperationOutcome::Saved();
}

// ---- Statements page ----------------------------------------------------------------------------

const char* const kAutoStatementChoices[] = {"Do Not Send", "Overdue Customers", "Any Due Amount", nullptr};
const char* const kAlignments[] = {"Left", "Center", "Right", nullptr};
const char* const kCommentSizes[] = {"Normal", "Small", nullptr};

// Replaces nothing of KindCheck, which has already run for the money kind; it adds the limits for
// this field. Zero is allowed and ignores no amount.
std::string CheckMinimum(const LProfile& profile, const LSettingsField&, const std::string& value) {
  int64_t amount = 0;
  const std::string t = LTrimmed(value);
  if (!IsValidAmountText(profile, t.c_str()) || !profile.ParseMoneyChecked(t.c_str(), &amount))
    return "Please enter a valid amount.";
  if (amount < 0) return "Amount couldn't be negative.";
  // The amount must fit a signed 32-bit integer. With two currency digits the largest is
  // 2147483647, or 21474836.47; with three digits the same limit is reached at a tenth of that.
  if (amount > INT32_MAX) return "Please enter a valid amount.";
  return "";
}

// The sending options belong to the Company record, while the texts of the printed statement are
// in the Statement record. The four titles share one control, so a refusal tells them apart by the
// field's name.
const LSettingsField kStatementFields[] = {
    {.name = "send", .label = "Send monthly statements", .kind = LSettingKind::kChoice, .record = kMiscCompany,
     .key = "AutoStatementOption", .fallback = "1", .control = 10002, .choices = kAutoStatementChoices},
    {.name = "minimum", .label = "Ignore amounts under", .kind = LSettingKind::kMoney, .record = kMiscCompany,
     .key = "AutoStatementMin", .fallback = "500", .control = 10004, .check = &CheckMinimum},
    {.name = "title", .label = "Statement Title", .record = "Statement", .key = "Title", .fallback = "Statement",
     .control = 10011},
    {.name = "fromtitle", .label = "Date From Title", .record = "Statement", .key = "StatementFromDateTitle",
     .fallback = "From:", .control = 10011},
    {.name = "totitle", .label = "Date To Title", .record = "Statement", .key = "StatementToDateTitle",
     .fallback = "To:", .control = 10011},
    {.name = "openingtitle", .label = "Opening Balance Title", .record = "Statement",
     .key = "StatementOpeningBalanceTitle", .fallback = "Starting Balance:", .control = 10011},
    {.name = "comment", .label = "Comment", .kind = LSettingKind::kLines, .record = "Statement", .key = "CommentsText",
     .fallback = "", .control = 10013},
    {.name = "commentalign", .label = "Comment alignment", .kind = LSettingKind::kChoice, .record = "Statement",
     .key = "CommentsAlign", .fallback = "0", .control = 10018, .choices = kAlignments},
    {.name = "commentsize", .label = "Comment font size", .kind = LSettingKind::kChoice, .record = "Statement",
     .key = "CommentsFontSize", .fallback = "0", .control = 10019, .choices = kCommentSizes},
};

// ---- Web Access page ----------------------------------------------------------------------------

LWebAccessHooks g_webHooks;

// When the program has set a hook, the switch goes through it and its answer decides. Without one
// the setting is stored directly, so that the page also works where no web server is managed.
bool WriteWebEnabled(LProfile&, const LSettingsField&, const std::string& value) {
  if (g_webHooks.setEnabled) return g_webHooks.setEnabled(value == "1");
  return LSetCurrentUserSetting("WebServer", "Enabled", value.c_str());
}

// Why the last write refused, when it was for a reason other than the disk (the launcher's own
// check of public access); the save reports it.
thread_local std::string t_writeRefusal;

bool WriteWebPublic(LProfile&, const LSettingsField&, const std::string& value) {
  std::string message;
  // The hook may refuse for a reason of its own. The text is left in t_writeRefusal, where
  // LSaveSettingsPage finds it and shows it at this field; an empty text there leads to the
  // general message about a failed write.
  if (g_webHooks.setPublicEnabled && !g_webHooks.setPublicEnabled(value == "1", &message)) {
    t_writeRefusal = message;
    return false;
  }
  if (g_webHooks.setPublicEnabled) return true;
  return LSetCurrentUserSetting("WebServer", "PublicEnabled", value.c_str());
}

bool WriteWebPort(LProfile&, const LSettingsField& field, const std::string& value) {
  const std::string port = std::to_string(atoi(value.c_str()));
  // Both ports use this function, but the hook takes the local port only. The public port is
  // stored directly even when the hook is set. The cast to 16 bits loses nothing, since
  // CheckWebPort has limited the value to 65535.
  if (strcmp(field.key, "Port") == 0 && g_webHooks.setPort) return g_webHooks.setPort(static_cast<uint16_t>(atoi(value.c_str())));
  return LSetCurrentUserSetting(field.record, field.key, port.c_str());
}

std::string CheckWebPort(const LProfile&, const LSettingsField&, const std::string& value) {
  bool ok = false;
  const int64_t port = ParseWhole(LTrimmed(value), &ok);
  if (!ok || port < 1 || port > 65535) return "A port is a number from 1 to 65535.";
  // Field checks run for changed values only, so the port on which the program's own server is
  // already listening is not tested, and not refused, when the page is saved with other changes.
  if (!LIsPortFree(static_cast<uint16_t>(port)))
    return "Port " + std::to_string(port) + " is in use by another program; choose another port.";
  return "";
}

void ReadWebPort(const LProfile&, const LSettingsField& field, std::string& out) {
  const int64_t port = strtoll(UserText(field.record, field.key, "").c_str(), nullptr, 10);
  int64_t fallback = 1098;
  // Without a valid public port of its own, the public port reads as the local one. With Port 8080
  // and no PublicPort both fields show 8080, and CheckWebAccessPage asks for another when internet
  // access is switched on.
  if (strcmp(field.key, "PublicPort") == 0) fallback = strtoll(UserText("WebServer", "Port", "1098").c_str(), nullptr, 10);
  // Three steps: the stored port if it is in range, else the fallback if that is in range, else
  // 1098. Missing text converts to 0 and so counts as out of range.
  out = std::to_string(port >= 1 && port <= 65535 ? port : (fallback >= 1 && fallback <= 65535 ? fallback : 1098));
}

void ReadWebFlag(const LProfile&, const LSettingsField& field, std::string& out) {
  const std::string text = UserText(field.record, field.key, "");
  // A missing or empty setting means off. Otherwise only the first character counts: "0" is off,
  // while "1" or "true" is on.
  out = !text.empty() && text[0] != '0' ? "1" : "0";
}

// A PEM file holds a certificate when it has one "BEGIN CERTIFICATE" block; the page then loads the
// certificate with its key to be sure.
std::string CheckCertificateFile(const LProfile& profile, const LSettingsField& field, const std::string& value) {
  // Control characters and a missing file are refused first, and empty text is accepted because it
  // clears the setting. Past this line the path names an existing file.
  std::string refusal = KindCheck(profile, field, value);
  if (!refusal.empty() || LTrimmed(value).empty()) return refusal;
  FILE* f = fopen(LTrimmed(value).c_str(), "rb");
  if (!f) return "The file cannot be read: " + LTrimmed(value);
  // The start of the file is searched, up to 8191 bytes; the last byte of the buffer is kept for
  // the terminator that strstr needs, as fread adds none. The marker has to stand within that
  // part.
  char head[8192];
  const size_t n = fread(head, 1, sizeof head - 1, f);
  fclose(f);
  head[n] = 0;
  // The two file fields share this check and are told apart by their key. The marker for a key
  // leaves out its beginning, so it matches "BEGIN PRIVATE KEY-----" as well as "BEGIN RSA PRIVATE
  // KEY-----" and "BEGIN EC PRIVATE KEY-----".
  const bool key = strcmp(field.key, "KeyFile") == 0;
  if (!strstr(head, key ? "PRIVATE KEY-----" : "-----BEGIN CERTIFICATE-----"))
    return key ? "The file is not a private key in PEM form." : "The file is not a certificate in PEM form.";
  return "";
}

const char* const kLocalModes[] = {"Automatic", "Static IP", "Computer Host", "Host FQDN", "Use public IP", nullptr};
const char* const kPublicModes[] = {"Static IP (auto detect)", "Static IP (specified)", "Use Domain Name", "Not used",
                                    nullptr};

// These settings belong to the user of the computer, not to the business, and so hold for
// whichever business is open. The flags and ports have read functions of their own, since their
// defaults cannot be given as a fixed fallback or their stored texts vary.
const LSettingsField kWebAccessFields[] = {
    {.name = "local", .label = "Allow access to Quillmere on the local network", .kind = LSettingKind::kFlag,
     .store = LSettingStore::kUser, .record = "WebServer", .key = "Enabled", .control = 10002, .read = &ReadWebFlag,
     .write = &WriteWebEnabled},
    {.name = "public", .label = "Allow access to Quillmere from the internet (over TLS only)",
     .kind = LSettingKind::kFlag, .store = LSettingStore::kUser, .record = "WebServer", .key = "PublicEnabled",
     .control = 10009, .read = &ReadWebFlag, .write = &WriteWebPublic},
    {.name = "port", .label = "Local port", .kind = LSettingKind::kNumber, .store = LSettingStore::kUser,
     .record = "WebServer", .key = "Port", .control = 102, .minimum = 1, .maximum = 65535, .check = &CheckWebPort,
     .read = &ReadWebPort, .write = &WriteWebPort},
    {.name = "publicport", .label = "Public (TLS) port", .kind = LSettingKind::kNumber, .store = LSettingStore::kUser,
     .record = "WebServer", .key = "PublicPort", .control = 111, .minimum = 1, .maximum = 65535,
     .check = &CheckWebPort, .read = &ReadWebPort, .write = &WriteWebPort},
    {.name = "certificate", .label = "Certificate chain file (PEM)", .kind = LSettingKind::kFile,
     .store = LSettingStore::kUser, .record = "WebServer", .key = "CertificateFile", .control = 10024,
     .check = &CheckCertificateFile},
    {.name = "key", .label = "Private key file (PEM)", .kind = LSettingKind::kFile, .store = LSettingStore::kUser,
     .record = "WebServer", .key = "KeyFile", .control = 10024, .check = &CheckCertificateFile},
    {.name = "localmode", .label = "Local address mode", .kind = LSettingKind::kChoice, .store = LSettingStore::kUser,
     .record = "Routing", .key = "LocalAddressMode", .fallback = "0", .control = 105, .choices = kLocalModes},
    {.name = "publicmode", .label = "Public address mode", .kind = LSettingKind::kChoice, .store = LSettingStore::kUser,
     .record = "Routing", .key = "PublicAddressMode", .fallback = "0", .control = 114, .choices = kPublicModes},
};

// Public access is served over TLS only: it is switched on only with a certificate chain and key
// that load together, on a port apart from the plain one.
LOperationOutcome CheckWebAccessPage(const LProfile&, const LSettingValues& shown, LSettingValues& values,
                                     LSettingsContext&) {
  // Switching local access off switches internet access off with it.
  if (values.Get("local") != "1" && values.Get("local") != shown.Get("local")) values.Set("public", "0");
  const bool certificateChanged =
      values.Get("certificate") != shown.Get("certificate") || values.Get("key") != shown.Get("key");
  const std::string certificate = LTrimmed(values.Get("certificate")), key = LTrimmed(values.Get("key"));
  values.Set("certificate", certificate);
  values.Set("key", key);
  // Taken after the step above may have switched public access off together with local access, so
  // switching local access off does not ask for a certificate.
  const bool wantsPublic = values.Get("public") == "1";
  // The pair is loaded in two cases: internet access is being switched on, or either path has
  // changed and both are given. Saving an unrelated change does not load the files again.
  if ((wantsPublic && values.Get("public") != shown.Get("public")) || (certificateChanged && !certificate.empty() && !key.empty())) {
    if (certificate.empty() || key.empty())
      return LOperationOutcome::Refused(10009, "public",
                                        "Internet access is served over TLS only: set the certificate chain file and "
                                        "its private key file first.");
    char detail[260] = {};
    // The context is created just to find out whether chain and key load and belong together, and
    // is freed right after. Testing each file alone, as CheckCertificateFile does, would not
    // notice a key that belongs to another certificate.
    LTlsServerContext* context = LTlsCreateServerContext(certificate.c_str(), key.c_str(), detail, sizeof detail);
    if (!context) {
      std::string text = "The certificate and key cannot be used for TLS";
      // The library's detail is added when there is one. The array is zeroed beforehand, so a
      // failure that writes no detail gives a sentence that simply ends.
      text += detail[0] ? std::string(": ") + detail + "." : std::string(".");
      return LOperationOutcome::Refused(10024, "certificate", text.c_str());
    }
    LTlsFreeServerContext(context);
    if (values.Get("publicport") == values.Get("port"))
      return LOperationOutcome::Refused(111, "publicport", "The public (TLS) port must differ from the local port.");
  }
  return LOperationOutcome::Saved();
}

LOperationOutcome ApplyWebAccessPage(LProfile&, const LSettingValues& shown, const LSettingValues& values,
                                     LSettingsContext&) {
  // A changed port or address mode makes an earlier test of the routing meaningless, so its mark
  // is put back to "0". The result of that write is ignored and does not hold up the save.
  bool routing = false;
  for (const char* name : {"port", "publicport", "localmode", "publicmode"})
    routing = routing || shown.Get(name) != values.Get(name);
  if (routing) (void)LSetCurrentUserSetting("Routing", "Tested", "0");
  return LOperationOutcome::Saved();
}

// ---- Other page ---------------------------------------------------------------------------------

const char* const kCsvChoices[] = {"UTF8", "Excel", nullptr};

void ReadSummaries(const LProfile& profile, const LSettingsField&, std::string& out) {
  // The stored flag has the opposite sense: it says that the summaries are hidden, while the page
  // asks whether to show them. WriteSummaries turns it round in the same way, and the two must
  // stay opposite.
  out = MiscText(profile, kMiscOptions, "IsInfoBlockHidden", "0") == "1" ? "0" : "1";
}

bool WriteSummaries(LProfile& profile, const LSettingsField&, const std::string& value) {
  return SetMisc(profile, kMiscOptions, "IsInfoBlockHidden", value == "1" ? "0" : "1");
}

void ReadAllowedUsers(const LProfile& profile, const LSettingsField&, std::string& out) {
  // Until a list is stored, the field suggests the current login name, taken from LOGNAME or, when
  // that is missing or empty, from USER. With neither it is empty. A stored list, even an empty
  // one, is shown as it is.
  const char* login = getenv("LOGNAME");
  if (!login || !*login) login = getenv("USER");
  out = MiscText(profile, kMiscOptions, "AllowedUsersList", login ? login : "");
}

std::string CheckPaymentMethods(const LProfile&, const LSettingsField&, const std::string& value) {
  return LTrimmed(value).empty() ? "Please enter payment methods separated by commas, e.g., Cash,Check,Bank" : "";
}

// The CSV choice is stored by index under CSVBOMIncluded, so "Excel" must stay at 1. The field for
// allowed users has a read of its own for the login name but uses the generic write.
const LSettingsField kOtherFields[] = {
    {.name = "summaries", .label = "Show financial summaries on the main window", .kind = LSettingKind::kFlag,
     .store = LSettingStore::kOwn, .control = 10005, .read = &ReadSummaries, .write = &WriteSummaries},
    {.name = "csv", .label = "CSV files", .kind = LSettingKind::kChoice, .record = kMiscOptions,
     .key = "CSVBOMIncluded", .fallback = "0", .control = 10007, .choices = kCsvChoices, .radios = true},
    {.name = "restrict", .label = "Only allow administrators and specific user(s) to run Quillmere",
     .kind = LSettingKind::kFlag, .record = kMiscOptions, .key = "AllowAdministratorsAndUsers", .fallback = "0",
     .control = 10010},
    {.name = "allowedusers", .label = "Allowed user(s)", .record = kMiscOptions, .key = "AllowedUsersList",
     .control = 10012, .read = &ReadAllowedUsers},
    {.name = "paymentmethods", .label = "Payment methods (separated by commas)", .record = kMiscCompany,
     .key = "PaymentMethodsList", .fallback = "Cash,Check,Credit Card,Bank Deposit,Other", .control = 10016,
     .check = &CheckPaymentMethods},
};

// Leading and trailing spaces and control characters of the allowed users go.
std::string TrimBelow33(const std::string& text) {
  // The limit of 33 takes in the space, which is 32, and all control characters below it. The
  // bytes are compared as unsigned, so names that begin or end with a UTF-8 letter are not cut.
  // Text of spaces alone gives an empty result.
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) < 33) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) < 33) --e;
  return text.substr(b, e - b);
}

LOperationOutcome CheckOtherPage(const LProfile&, const LSettingValues& shown, LSettingValues& values,
                                 LSettingsContext& context) {
  values.Set("paymentmethods", LTrimmed(values.Get("paymentmethods")));
  values.Set("allowedusers", TrimBelow33(values.Get("allowedusers")));
  // Others than administrators can still save the rest of the page: a refusal comes only when one
  // of these two fields differs from what was shown.
  if (!context.administrator) {
    for (const char* name : {"restrict", "allowedusers"}) {
      if (values.Get(name) != shown.Get(name))
        return LOperationOutcome::Refused(name[0] == 'r' ? 10010 : 10012, name,
                                          "Only an administrator of this computer can change who may run Quillmere.");
    }
  }
  return LOperationOutcome::Saved();
}

// ---- E-mail settings ----------------------------------------------------------------------------

const char* const kSendMethods[] = {"Mail application", "Sendmail", "Direct", "SMTP", nullptr};
// Runs parallel to kSendMethods: the key at an index is the flag of the method with that index.
// WriteSendMethod depends on this, and ReadSendMethod returns the same indexes as fixed texts.
const char* const kSendMethodKeys[] = {"UseAppleMail", "UseSendMail", "SendDirect", "UseSMTPHost"};

bool EmailFlag(const char* key) {
  const std::string text = UserText("Email", key, "");
  return !text.empty() && text[0] != '0';
}

void ReadSendMethod(const LProfile&, const LSettingsField&, std::string& out) {
  // The method is stored as four separate flags. Should several be set, the order here decides:
  // Direct, then SMTP, then Sendmail. UseAppleMail is not looked at, because the mail application
  // is the answer when none of the others is set.
  out = EmailFlag("SendDirect") ? "2" : EmailFlag("UseSMTPHost") ? "3" : EmailFlag("UseSendMail") ? "1" : "0";
}

bool WriteSendMethod(LProfile&, const LSettingsField&, const std::string& value) {
  const int chosen = atoi(value.c_str());
  bool ok = true;
  // The write stands before "&& ok", so all four flags are written even after one has failed; the
  // other way round the first failure would skip the rest and could leave the old method's flag
  // on.
  for (int i = 0; i < 4; ++i) ok = LSetCurrentUserSetting("Email", kSendMethodKeys[i], i == chosen ? "1" : "0") && ok;
  return ok;
}

std::string CheckReplyTo(const LProfile&, const LSettingsField&, const std::string& value) {
  const std::string t = LTrimmed(value);
  // An empty address passes here. Whether one is needed depends on the send method, which
  // CheckEmailPage knows.
  return t.empty() || LIsValidEmailList(t.c_str()) ? "" : "Please enter a valid reply-to email address.";
}

const LSettingsField kEmailFields[] = {
    {.name = "method", .label = "Send method", .kind = LSettingKind::kChoice, .store = LSettingStore::kOwn,
     .control = 1, .choices = kSendMethods, .read = &ReadSendMethod, .write = &WriteSendMethod},
    {.name = "host", .label = "SMTP Mail Host", .store = LSettingStore::kUser, .record = "Email",
     .key = "MailSMTPHost", .control = 2},
    {.name = "user", .label = "User Name", .store = LSettingStore::kUser, .record = "Email", .key = "SMTPUserName",
     .control = 3},
    {.name = "password", .label = "Password", .kind = LSettingKind::kSecret, .store = LSettingStore::kUser,
     .record = "Email", .key = "SMTPPassword", .control = 4},
    {.name = "tls", .label = "Use secure connection (SSL/TLS) if available", .kind = LSettingKind::kFlag,
     .store = LSettingStore::kUser, .record = "Email", .key = "UseSSL", .fallback = "0", .control = 5},
    {.name = "directfallback", .label = "If server is down, attempt to send directly", .kind = LSettingKind::kFlag,
     .store = LSettingStore::kUser, .record = "Email", .key = "SMTPDownSend", .fallback = "0", .control = 6},
    {.name = "replyto", .label = "Default reply email", .store = LSettingStore::kUser, .record = "Email",
     .key = "ReplyToEmail", .control = 7, .check = &CheckReplyTo},
};

LOperationOutcome CheckEmailPage(const LProfile&, const LSettingValues&, LSettingValues& values, LSettingsContext&) {
  values.Set("host", LTrimmed(values.Get("host")));
  values.Set("user", LTrimmed(values.Get("user")));
  values.Set("replyto", LTrimmed(values.Get("replyto")));
  const std::string method = values.Get("method");
  // Methods 2 (Direct) and 3 (SMTP) both need a reply address. The values were trimmed above, so
  // an address of spaces alone counts as missing.
  if ((method == "2" || method == "3") && values.Get("replyto").empty())
    return LOperationOutcome::Refused(
        7, "replyto", "If you choose SMTP you must enter a valid reply-to address. Enter your email address.");
  // Only SMTP uses a host; for the other methods the field may stay empty.
  if (method == "3" && values.Get("host").empty())
    return LOperationOutcome::Refused(2, "host",
                                      "If you choose SMTP you must enter an SMTP mail host. Call your ISP if you don't "
                                      "know what your SMTP mail host is.");
  return LOperationOutcome::Saved();
}

// ---- The page table -----------------------------------------------------------------------------

template <size_t N>
constexpr int Count(const LSettingsField (&)[N]) {
  // Takes the array by reference, so its length is known while compiling. Passing a pointer would
  // not compile, instead of giving a wrong count.
  return static_cast<int>(N);
}

// Each row gives the page's name, title, fields and their count, then its check and its after
// step, either of which may be null. The page styles and cheque fields are defined in other files,
// where Count cannot see their length, so their counts are constants that must match the arrays.
// LSaveSettingsPage recognises two pages by their check function.
const LSettingsPageRow kPages[] = {
    {"business", "Business", kBusinessFields, Count(kBusinessFields), nullptr, nullptr},
    {"accounting", "Accounting", kAccountingFields, Count(kAccountingFields), nullptr, nullptr},
    {"regional", "Regional", kRegionalFields, Count(kRegionalFields), &CheckRegionalPage, &ApplyRegionalPage},
    {"tax", "Tax Rates", kTaxFields, Count(kTaxFields), nullptr, nullptr},
    {"inventory", "Inventory", kInventoryFields, Count(kInventoryFields), &CheckInventoryPage, nullptr},
    {"pagestyles", "Page Styles", kLPageStylesFields, kLPageStylesFieldCount, &LCheckPageStylesPage, nullptr},
    {"statements", "Statements", kStatementFields, Count(kStatementFields), nullptr, nullptr},
    {"checks", "Checks", kLChequeSettingsFields, kLChequeSettingsFieldCount, &LCheckChequeSettings, nullptr},
    {"webaccess", "Web Access", kWebAccessFields, Count(kWebAccessFields), &CheckWebAccessPage, &ApplyWebAccessPage},
    {"other", "Other", kOtherFields, Count(kOtherFields), &CheckOtherPage, nullptr},
    {"email", "Email Settings", kEmailFields, Count(kEmailFields), &CheckEmailPage, nullptr},
};

}  // namespace

// ---- Values -------------------------------------------------------------------------------------

const std::string& LSettingValues::Get(const char* name) const {
  // A search from the front is enough for a page's few fields. The reference returned points into
  // the list and is good only until the next Set, which may change the text or move the entries.
  // An unknown name gives empty text; Has tells the two apart.
  for (const auto& [key, value] : m_values)
    if (key == name) return value;
  return kEmpty;
}

// LCheckSettingsPage needs this difference: a field typed as empty text is to be cleared, while a
// field that was not given keeps the value shown.
bool LSettingValues::Has(const char* name) const {
  for (const auto& entry : m_values)
    if (entry.first == name) return true;
  return false;
}

// Replaces the value of a name already present, so a name occurs once and Get cannot find an
// outdated entry. New names go to the end.
void LSettingValues::Set(const char* name, std::string value) {
  for (auto& [key, stored] : m_values) {
    if (key == name) {
      stored = std::move(value);
      return;
    }
  }
  m_values.emplace_back(name, std::move(value));
}

// ---- Pages --------------------------------------------------------------------------------------

bool LParseSettingReal(const std::string& text, double* value) {
  // Digits with at most one decimal point, read by hand so that the locale's decimal mark does not
  // change what a stored "0.750000" means.
  double whole = 0, scale = 1;
  // Point and digits are tracked apart so that "." is refused while "5." and ".5" are accepted. A
  // second point fails the digit test below.
  bool point = false, digits = false;
  // The length limit also covers the digits after the point. There is no sign, so negative numbers
  // are refused. On any failure the caller's number is left untouched, which StoredRead relies on.
  if (text.empty() || text.size() > 24) return false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    digits = true;
    if (point) {
      // Each digit after the point counts a tenth of the one before. For "0.75", 7 times 0.1 and
      // then 5 times 0.01 are added to 0, giving 0.75 apart from binary rounding.
      scale /= 10;
      whole += (c - '0') * scale;
    } else {
      whole = whole * 10 + (c - '0');
    }
  }
  if (!digits) return false;
  *value = whole;
  return true;
}

const std::vector<const LSettingsPageRow*>& LSettingsPages() {
  // Built once, at the first call. This also keeps it clear of the order in which the static data
  // of different files is set up. The list holds pointers to rows, so the rows must last as long
  // as the program.
  static const std::vector<const LSettingsPageRow*> pages = [] {
    std::vector<const LSettingsPageRow*> all;
    for (const LSettingsPageRow& page : kPages) all.push_back(&page);
    for (const LSettingsPageRow* page : LDocumentSettingsPages()) all.push_back(page);
    return all;
  }();
  return pages;
}

const LSettingsPageRow* LFindSettingsPage(const char* name) {
  // Names are compared ignoring case, so a name typed on the command line is found either way. A
  // null name finds nothing.
  for (const LSettingsPageRow* page : LSettingsPages())
    if (name && strcasecmp(page->name, name) == 0) return page;
  return nullptr;
}

const LSettingsField* LFindSettingsField(const LSettingsPageRow& page, const char* name) {
  for (int i = 0; i < page.fieldCount; ++i)
    if (name && strcasecmp(page.fields[i].name, name) == 0) return &page.fields[i];
  return nullptr;
}

void LReadSettingsPage(const LProfile& profile, const LSettingsPageRow& page, LSettingValues& out) {
  // What this fills in is the "shown" side of a later save. The caller must keep it unchanged
  // until then, because both the list of changed fields and the test for another user's changes
  // are measured against it.
  for (int i = 0; i < page.fieldCount; ++i) out.Set(page.fields[i].name, ReadField(profile, page.fields[i]));
}

// Brings typed words to the form the fields hold: "yes" becomes "1", and a choice's label becomes
// its index. It does not judge the value further; LCheckSettingsPage does. When it returns false,
// message is set and value is not.
bool LNormalizeSettingValue(const LSettingsField& field, const std::string& typed, std::string* value,
                            std::string* message) {
  const std::string t = LTrimmed(typed);
  if (field.kind == LSettingKind::kFlag) {
    for (const char* on : {"1", "yes", "on", "true"})
      if (strcasecmp(t.c_str(), on) == 0) return (*value = "1", true);
    for (const char* off : {"0", "no", "off", "false"})
      if (strcasecmp(t.c_str(), off) == 0) return (*value = "0", true);
    *message = "Please answer yes or no (1 or 0).";
    return false;
  }
  // A choice without a list, such as the default tax rate, can be given only by number; whether
  // that number exists is left to the field's check.
  if (field.kind == LSettingKind::kChoice && !field.choices) {
    bool whole = false;
    (void)ParseWhole(t, &whole);
    if (whole) return (*value = t, true);
    *message = "Please give the number of one of the choices.";
    return false;
  }
  if (field.kind == LSettingKind::kChoice) {
    for (int i = 0; field.choices && field.choices[i]; ++i) {
      // A choice is found by its label, ignoring case, or by its index. For negative amounts both
      // "parentheses" and "1" give "1". The currency digits have numbers as labels, but these
      // equal their indexes, so the two readings agree.
      if (strcasecmp(t.c_str(), field.choices[i]) == 0 || t == std::to_string(i)) return (*value = std::to_string(i), true);
    }
    *message = "Please choose one of:";
    // The message lists what can be typed. For negative amounts it reads "Please choose one of: 0
    // Minus, 1 Parentheses."
    for (int i = 0; field.choices && field.choices[i]; ++i)
      *message += std::string(i ? ", " : " ") + std::to_string(i) + " " + field.choices[i];
    *message += ".";
    return false;
  }
  *value = typed;
  return true;
}

// Checks without saving: builds the full set of values, runs the page's check, then the checks of
// changed fields, and last looks for changes made elsewhere. LSaveSettingsPage writes what this
// leaves in checked.
LOperationOutcome LCheckSettingsPage(const LProfile& profile, const LSettingsPageRow& page, const LSettingValues& shown,
                                     const LSettingValues& typed, LSettingsContext& context, LSettingValues* checked) {
  if (!profile.IsOpen()) return LOperationOutcome::Failed("The business is not open.");
  LSettingValues& values = *checked;
  // The result is emptied before typed and shown are read, so checked must be an object of its
  // own. It may be partly filled in or adjusted when the outcome is a refusal, so use it only
  // after Saved.
  values = LSettingValues();
  for (int i = 0; i < page.fieldCount; ++i) {
    const char* name = page.fields[i].name;
    values.Set(name, typed.Has(name) ? typed.Get(name) : shown.Get(name));
  }
  // The page's checks (which also trim what the page trims), then each changed field's own.
  if (page.check) {
    // The page's check goes first because it may trim or replace values, and the comparisons below
    // must see the final ones. A field emptied here, as with synchronizing off, is then checked
    // and saved like one the user emptied.
    LOperationOutcome checked = page.check(profile, shown, values, context);
    if (!checked.IsSaved()) return checked;
  }
  for (int i = 0; i < page.fieldCount; ++i) {
    const LSettingsField& field = page.fields[i];
    // Unchanged fields are not checked. A stored value that would no longer pass, such as a logo
    // whose file has since gone, does not keep the user from changing something else.
    if (values.Get(field.name) == shown.Get(field.name)) continue;
    std::string refusal = KindCheck(profile, field, values.Get(field.name));
    if (refusal.empty() && field.check) refusal = field.check(profile, field, values.Get(field.name));
    if (!refusal.empty()) return RefuseAt(field, refusal);
  }
  // A field changed here and by another process since the page was read is refused, naming it.
  for (int i = 0; i < page.fieldCount; ++i) {
    const LSettingsField& field = page.fields[i];
    // Only fields about to be written are compared, so two users who change different fields of
    // the same page do not get in each other's way.
    if (values.Get(field.name) == shown.Get(field.name)) continue;
    if (field.kind == LSettingKind::kSecret && values.Get(field.name) == "(set)") continue;
    // The field is read again and compared with the text shown. If the page showed "Cash" and the
    // record now says "Cash,Check", the save is refused rather than overwriting the other change.
    if (ReadField(profile, field) != shown.Get(field.name)) {
      std::string text = std::string("Another user changed \"") + field.label +
                         "\" since this page was opened. Open the settings again to see the change.";
      return RefuseAt(field, text);
    }
  }
  return LOperationOutcome::Saved();
}

LOperationOutcome LSaveSettingsPage(LProfile& profile, const LSettingsPageRow& page, const LSettingValues& shown,
                                    const LSettingValues& typed, LSettingsContext& context) {
  LSettingValues values;
  const LOperationOutcome checked = LCheckSettingsPage(profile, page, shown, typed, context, &values);
  if (!checked.IsSaved()) return checked;
  // The pointers lead into the page's static table, so they stay valid. The fields are written in
  // the order of the table.
  std::vector<const LSettingsField*> changed;
  for (int i = 0; i < page.fieldCount; ++i) {
    const LSettingsField& field = page.fields[i];
    if (values.Get(field.name) == shown.Get(field.name)) continue;
    // The marker "(set)" stands for the secret already stored. Writing it would replace the real
    // password with these five characters.
    if (field.kind == LSettingKind::kSecret && values.Get(field.name) == "(set)") continue;
    changed.push_back(&field);
  }
  // Runs before the fields are written, while the stored values are still the old ones; the
  // currency conversion depends on that. If it is cancelled or fails, the save ends here with no
  // field written.
  if (page.after) {
    LOperationOutcome applied = page.after(profile, shown, values, context);
    if (!applied.IsSaved()) return applied;
  }
  LOperationOutcome outcome = LOperationOutcome::Saved();
  {
    // The writes to the business's records are gathered in one step, which is given up at the
    // first field that cannot be written. The braces end the step before the settings are loaded
    // again below.
    LRecordStoreStep step;
    for (const LSettingsField* field : changed) {
      // Cleared before each write, so that a reason left by an earlier field or an earlier save is
      // not reported for this one.
      t_writeRefusal.clear();
      const bool written = (field->write ? field->write : &StoredWrite)(profile, *field, values.Get(field->name));
      if (!written) {
        step.Abandon();
        // A reason given by the write itself is shown at the field. Without one the failure is
        // taken to be the folder or the settings file.
        if (!t_writeRefusal.empty()) return RefuseAt(*field, t_writeRefusal);
        return LOperationOutcome::Failed((std::string("The setting \"") + field->label +
                                          "\" could not be saved: the business's folder or the settings file cannot be "
                                          "written.")
                                             .c_str());
      }
    }
    if (!step.Commit())
      return LOperationOutcome::Failed("The settings could not be saved: the business's folder cannot be written.");
  }
  // The symbols and their order were stored just now, after ApplyRegionalPage had loaded the
  // settings, so they are loaded again for amounts to be shown in the new form.
  if (page.check == &CheckRegionalPage) profile.LoadRegionalSettings();
  // The server is restarted after the writes, so that it starts with the new settings, and not at
  // all when nothing on the page changed.
  if (page.check == &CheckWebAccessPage && g_webHooks.restartWebServer && !changed.empty()) g_webHooks.restartWebServer();
  return outcome;
}

// ---- Currency pairs -----------------------------------------------------------------------------

namespace {

// Names and symbols are not one to one: "Dollar" has several symbols, and "$" belongs to both
// Dollar and Peso. The order counts, as the first pair that matches is the one proposed: "$"
// proposes "Dollar", and "Peso" proposes "₱".
const char* const kCurrencyPairs[][2] = {
    {"Afghani", "؋"}, {"Baht", "฿"}, {"Balboa", "B/."}, {"Bolivar", "Bs"}, {"Boliviano", "$b"}, {"Cedi", "¢"},
    {"Colon", "₡"}, {"Convertible Marka", "KM"}, {"Cordoba", "C$"}, {"Denar", "ден"}, {"Dinar", "Дин."},
    {"Dollar", "$"}, {"Dollars", "$"}, {"Dollar", "BZ$"}, {"Dollar", "J$"}, {"Dollar", "NT$"}, {"Dollar", "TT$"},
    {"Dollar", "Z$"}, {"Dong", "₫"}, {"Euro", "€"}, {"Forint", "Ft"}, {"Franc", "CHF"}, {"Guarani", "Gs"},
    {"Guilder", "ƒ"}, {"Hryvnia", "₴"}, {"Kina", "K"}, {"Kip", "₭"}, {"Koruna", "Kč"}, {"Krona", "kr"},
    {"Krone", "kr"}, {"Kuna", "kn"}, {"Lek", "Lek"}, {"Lempira", "L"}, {"Leu", "lei"}, {"Lev", "лв"}, {"Lira", "₺"},
    {"Manat", "ман"}, {"Metical", "MT"}, {"Naira", "₦"}, {"Peso", "₱"}, {"Peso", "RD$"}, {"Peso", "$U"},
    {"Peso", "$"}, {"Pound", "£"}, {"Pula", "P"}, {"Quetzal", "Q"}, {"Rand", "R"}, {"Real", "R$"}, {"Riel", "៛"},
    {"Ringgit", "RM"}, {"Ruble", "руб"}, {"Rupee", "₹"}, {"Rupiah", "Rp"}, {"Shekel", "₪"}, {"Shilling", "S"},
    {"Sol", "S/."}, {"Som", "лв"}, {"Svenska kronor", " kr"}, {"Tenge", "лв"}, {"Tughrik", "₮"}, {"Won", "₩"},
    {"Yen", "¥"}, {"Yuan", "¥"}, {"Zloty", "zł"},
};

// The other half of the first pair whose side `have` (0 name, 1 symbol) is text, unless a pair
// with text also has current as its other half.
const char* OtherHalf(int have, const char* text, const char* current) {
  if (!text || !*text) return nullptr;
  const char* first = nullptr;
  // The loop goes on after the first match, because a later pair may show that the current half
  // already fits. For "$" with the current name "Peso", Dollar is remembered first, then the pair
  // of Peso and "$" is met and null is returned, so Peso stays. With "Euro" as the current name
  // the result is "Dollar".
  for (const auto& pair : kCurrencyPairs) {
    if (strcmp(pair[have], text) != 0) continue;
    if (current && strcmp(pair[1 - have], current) == 0) return nullptr;
    if (!first) first = pair[1 - have];
  }
  return first;
}

}  // namespace

// Null means that there is nothing to change: the symbol is unknown or empty, or the current name
// already goes with it. Otherwise the text returned belongs to the table and must not be freed.
const char* LCurrencyNameForSymbol(const char* symbol, const char* currentName) {
  return OtherHalf(1, symbol, currentName);
}
// The same search from the other side: "Dollar" keeps a current "NT$", while a current "€" is
// answered with "$".
const char* LCurrencySymbolForName(const char* name, const char* currentSymbol) {
  return OtherHalf(0, name, currentSymbol);
}

// ---- Web access ---------------------------------------------------------------------------------

void LSetWebAccessHooks(const LWebAccessHooks& hooks) { g_webHooks = hooks; }
// Returns the stored hooks themselves, so a later LSetWebAccessHooks shows through a reference
// kept from here.
const LWebAccessHooks& LGetWebAccessHooks() { return g_webHooks; }

// Finds out by trying to take the port on all IPv4 addresses and letting it go again. The answer
// holds for that moment only: another program can take the port before the server does.
bool LIsPortFree(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // If no socket can be made, nothing is known about the port, and it is reported as free so that
  // the user's choice is not refused for an unrelated reason.
  if (fd < 0) return true;
  // With SO_REUSEADDR, connections of a server that has just stopped and are still winding down do
  // not make the port look taken.
  int on = 1;
  (void)setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  // Any failure of bind counts as not free, including a port this user has no right to open. The
  // socket is never set to listen, so no client can connect during the test.
  const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  // Closed before returning in either case, since an open socket would hold the port that the web
  // server is about to use.
  close(fd);
  return free;
}

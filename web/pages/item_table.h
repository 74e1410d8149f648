#pragma once
// The item table of the document pages and the page base that carries it.
//
// LWebSessionFormPage is the base of every data-entry page that needs a logged-on web user: the
// access check, the session's business, and, built once per page object, the browser-side data of
// the item table (the item catalogue and tax choices as script arrays, the business's number and
// money symbols). It writes the item table (header, rows, cells) and the editable drop-down
// fields, and turns posted rows into document lines.
//
// Rows are plain form fields named by control ID: row i (from 0) owns 400 + 10 i .. 400 + 10 i + 6
// (quantity, code, description, unit price, discount, tax choice, line total). A quantity of "-1"
// marks a row deleted in the browser; "iRowLength" carries the row count and "iDiscountFixed" the
// 1-based number of the fixed percentage discount row (-2 for none).
//
// The catalogue comes once per page, from the kept catalogue of the business (item_catalogue.h),
// which reads the Items table again only after a change of it: the script arrays and the item
// code and description choices all come from that one catalogue. The choices are not repeated in every row;
// the row script builds one choice list from the arrays and filters it as the user types.
//
// Posted rows become LInvoiceLine values, the lines of the business layer, so that a document
// recorded from the web stores exactly the line fields that the desktop's line editor and the XML
// import store (StoreItemLines). A posted row is checked like a line of the desktop (codes,
// quantities, prices and discounts that read as numbers, the stock warning) and never names a field
// outside the seven fields of its row; at most kLMaxItemRows rows are read.
//
// Thread safety: a page belongs to the connection thread of its request.

#include <memory>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/invoice_recording.h"
#include "web/pages/form_page.h"
#include "web/pages/item_catalogue.h"

inline constexpr int kLItemRowBase = 400;
inline constexpr int kLItemRowStride = 10;
// The most rows a posted document may hold (deleted rows included).
inline constexpr int kLMaxItemRows = 500;
inline constexpr int kLNoFixedDiscountRow = -2;
inline constexpr const char kLDiscountCode[] = "Discount";

// The control ID of field offset (0 to 6) of row i.
constexpr int LItemRowId(int row, int offset) { return kLItemRowBase + kLItemRowStride * row + offset; }

// The lines that a posted item table holds, in row order, without the rows deleted in the browser.
// The fixed percentage discount row, wherever it stood, is the last line: code and description
// "Discount", quantity 1, the percentage as its discount and the negated truncated percentage of
// the other lines' sum as its unit price, tax "None".
struct LPostedItemRows {
  std::vector<LInvoiceLine> lines;
  int fixedPercentageLine = -1;  // index in lines, -1 for none
  int rowCount = 0;              // rows of the table, deleted rows included
  bool filled = false;           // some row has a quantity or a price other than "0"
};

// Reads the posted rows of params (see the file comment). The texts are taken as posted (one URL
// decoding, by the server). False with a message when the table cannot be read as lines: more
// rows than kLMaxItemRows, or a fixed discount row whose number is no row of the table, or a
// percentage that does not read.
[[nodiscard]] bool LReadPostedItemRows(LProfile& profile, const LStringMap& params, LPostedItemRows& rows,
                                       LShortString& message);

// The check before saving: the lines as the desktop checks them (ValidateItemLines, the stock
// warning included when the business asks for it), then a document with no filled row is refused.
// True when the rows may be saved; otherwise message holds the text to show.
[[nodiscard]] bool LCheckPostedItemRows(LProfile& profile, const LPostedItemRows& rows, LShortString& message);

class LWebSessionFormPage : public LWebFormPage {
 public:
  // Opens the session's business, reads the web account's privilege and the Items table, and adds
  // the item table's script data to the page. purchase: prices from Cost instead of Value.
  LWebSessionFormPage(LWebRequest& request, bool purchase);

  // LWebPage's page head, then the style sheet of the editable drop-downs.
  void WritePage() override;

  // ---- The item table ----
  // The whole table in a full-width form cell with rows rows, then the hidden "iRowLength".
  void WriteItemTable(int rows, bool hideDiscount, bool readOnly);
  // The table start and header row; the number of columns.
  int WriteItemTableHeader(bool hideDiscount, bool readOnly);
  // One row from the current field values of its control IDs.
  void WriteItemRow(int base, bool hideDiscount, bool readOnly);
  // A cell with a text input (editable) or a drop-down of choices (choices then are plain texts,
  // escaped here). widthEm -1 writes no width.
  void WriteItemCell(const char* align, int id, const std::vector<std::string>& choices, const char* attributes,
                     int widthEm, bool editable, bool hidden);
  // A labelled editable drop-down: a select of choices and the text input that holds the value.
  void WriteEditableSelectField(int selectId, int inputId, int containerId, const char* label,
                                const std::vector<std::string>& choices, bool disabled, const char* selectAttributes,
                                const char* inputAttributes);
  void WriteComboTextField(int id, const char* label, const char* attributes, int size, bool withValue);

  // ---- Posted rows ----
  // Reads and checks the rows; on failure shows the form error and returns false.
  [[nodiscard]] bool ValidateItemRows(LPostedItemRows& rows);
  // True when a row not deleted names an item code (other than "Discount") that the Items table
  // lacks.
  bool HasUnknownItemCodes() const;
  // Sets the seven fields of the row at base from a line.
  void SetItemRowFields(const char* code, const char* description, const char* taxChoice, const char* unitPrice,
                        double quantity, double discount, int base, bool fixedDiscountRow);

  bool IsBusinessOpen() const { return m_businessOpen; }
  int Privilege() const { return m_privilege; }
  bool IsViewer() const;
  LProfile& Business() { return m_profile; }
  // The tax choices of the row drop-down (LTaxChoiceTexts), as read by the constructor.
  const std::vector<std::string>& TaxChoices() const { return m_taxChoices; }

 protected:
  void WriteSelectOptions(const std::vector<std::string>& choices, const char* value);
  // The document's "Tax:" row: a select 123 of "Default" and "Exempt" with the field id's choice,
  // disabled when read-only, else telling the page's script of a change.
  void WriteCustomerTaxRow(int id, bool readOnly);

  LProfile m_profile;
  bool m_businessOpen = false;
  bool m_purchase = false;
  bool m_mobile = false;
  // The request's "oldrate" is "true": the user chose to see the document with the tax rates it was
  // saved with, rather than the rates of today.
  const bool m_oldRates;
  int m_privilege = 0;
  // Item codes (record keys) of the catalogue, in table order.
  std::vector<std::string> m_itemCodes;
  // The catalogue the page was built from; null when the business could not be opened.
  std::shared_ptr<const LItemCatalogue> m_catalogue;
  std::vector<std::string> m_taxChoices;
  // The item script text the constructor builds; added to the page's script text.
  LLongString m_itemScript;
};

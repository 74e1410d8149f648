#pragma once
// LWebFormPage: a page with one form ("dialogform") in a bordered dialog table, button rows above
// and below the fields, and an asynchronous submission whose reply is script the browser runs.
// Field values are request parameters named by the decimal control ID. Serve either writes the
// form (no button pressed) or handles a submission (OnSubmit / OnCancel, then a script redirect to
// a checked return target, or "DisableSubmits(false)" with the error scripts).
//
// Thread safety: a form page belongs to the connection thread of its request.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "business/context/form_edits.h"
#include "web/pages/web_page.h"

class LProfile;
struct LOperationOutcome;

struct LWebSubmitButton {
  std::unique_ptr<LWebSubmitButton> next;
  LShortString caption;
  LShortString target;
  LShortString attributes;
};

class LWebFormPage : public LWebPage {
 public:
  static constexpr int kNoInvalidField = -2;

  LWebFormPage(LWebRequest& request, int formWidth);

  // First display or submission; see the file comment.
  void Serve() override;
  // During a submission a script line that moves the browser; otherwise a 302.
  void Redirect(const char* location) override;
  void WriteScripts() override;
  virtual void BuildForm() {}
  virtual bool OnSubmit() { return true; }
  virtual void OnCancel() {}
  virtual void WriteFormExtras() {}
  virtual void WriteButtonRow(const char* position);

  void WriteForm();
  // The return targets of OK and of Cancel, each unless the request names its own ("onok",
  // "oncancel").
  void SetDefaultOnOk(const char* target);
  void SetDefaultOnCancel(const char* target);
  void SetDefaultTargets(const char* onOk, const char* onCancel);
  // The targets of a document form opened from its list: OK returns to listTarget unless the
  // request names its own; Cancel to the page the request names as "cncl", opened on the list view
  // listType, or else as OK does.
  void SetDocumentTargets(const char* listTarget, const char* listType);
  // A dialog that records a transaction: title as the page's title and the dialog's caption, OK
  // captioned "Record", the buttons only below the fields.
  void SetRecordingDialog(const char* title);
  // A form that asks for a report's parameters: its title, OK captioned "Generate" and going to
  // onOk, Cancel back to the report menu, and the standard top links with the help page help.
  void SetReportForm(const char* title, const char* onOk, const char* help);
  void AddSubmitButton(const char* caption, const char* target, const char* attributes = "");
  void AddConfirmSubmitButton(const char* caption, const char* target, const char* question);

  // ---- Field values ----
  const char* GetFieldText(int id) const;
  std::string GetFieldTextTrimmed(int id) const;
  int GetFieldInt(int id) const;
  void SetFieldText(int id, const char* text);
  void SetFieldInt(int id, int value);
  void SetFieldSelectedText(int id, const char* text);
  // The text after the first '$' of the value; empty when there is none.
  const char* GetFieldSelectedText(int id) const;
  void SetRadioChecked(int id, bool checked);
  bool IsRadioChecked(int id) const;
  void SetFieldTitle(int id, const char* title);
  const char* GetFieldTitle(int id) const;
  // The items of a list of check boxes (kCheckList), in the order of its boxes: item k is the box
  // of field id + k. The form gives them before it writes or reads the list's field.
  void SetFieldItems(int id, std::vector<std::string> items);
  const std::vector<std::string>& FieldItems(int id) const;

  // Reads field id, trimmed, into date. When it is empty or no valid date, sets refusal as the
  // field's error and returns false.
  [[nodiscard]] bool ReadDateField(int id, const char* refusal, std::string& date);

  // ---- Errors ----
  void SetFieldError(int id, const char* message);
  void ShowFieldErrorScript(const char* idText, const char* message);
  // The form's error; with a link, the text linkText leading to href (a page of this site) after it.
  void ShowFormError(const char* message, const char* linkText = nullptr, const char* href = nullptr);
  int InvalidField() const { return m_invalidField; }
  // LReadPostedFormBase; when the posted base does not read, shows the refusal for the record's
  // kind `what` ("vehicle") and returns false.
  [[nodiscard]] bool ReadPostedFormBase(const char* key, const char* what, LFormBase& out);

  // ---- Field builders: each writes one table row of the form ----
  void WriteTextField(int id, const char* label, int maxLength, int size);
  void WritePasswordField(int id, const char* label, int maxLength, int size);
  // attributes, when given, are added to the control as they are (an event's data-on... handler).
  void WriteCheckBox(int id, const char* label, const char* attributes = nullptr);
  // Inside the form's body (WriteBody, the button rows) the field is kept and written with the
  // form's own hidden fields after the last row, where a table may hold it; elsewhere at once.
  void WriteHiddenField(const char* name, const char* value);
  // Options are written with values "index$text"; the selected one is the field's value.
  void WriteSelect(int id, const char* label, const char* const* options, int count, const char* attributes = nullptr);
  // The same for a list of choices, with attributes added to the select element as they are.
  void WriteChoiceList(int id, const char* label, const std::vector<std::string>& choices, const char* attributes);
  void WriteTextArea(int id, const char* label, int rows, int cols);

  // Settings of the page, public for the page constructors.
  const char* okCaption = "  OK  ";
  const char* cancelCaption = "Cancel";
  LShortString dialogCaption;
  LLongString validationScript;
  LLongString enablingScript;
  int focusControl = 0;
  int formWidth = 0;
  bool uploadForm = false;
  bool centred = true;
  bool topButtonRow = true;

 protected:
  static std::string IdText(int id) { return std::to_string(id); }
  void WriteInputRow(int id, const char* label, const char* type, int maxLength, int size);

  std::unique_ptr<LWebSubmitButton> m_buttons;
  LStringMap m_titles;
  std::map<int, std::vector<std::string>> m_fieldItems;
  LLongString m_formError;
  LShortString m_formErrorLinkText;
  LLongString m_formErrorLink;
  int m_invalidField = kNoInvalidField;
  LLongString m_fieldError;
  bool m_redirected = false;
  bool m_submitted = false;
  bool m_inFormBody = false;  // WriteHiddenField keeps its fields in m_hiddenFields
  const char* m_formSpan = "";  // the colspan of a row of the form's table that spans it
  std::string m_hiddenFields;
};

// The text of the hidden field "formbase" of a form that edits the stored record of key: what it
// shows of every field of fields, as the record held it and as the form shows it (LRememberForm).
template <class Values>
std::string LFormBaseText(const std::vector<LFormField<Values>>& fields, const char* key, const Values& stored,
                          const Values& shown) {
  LFormBase base;
  LRememberForm(fields, key, stored, shown, base);
  return base.Text();
}
// The page's field id of a control bound as binding (form_edits.h), set from the control's text,
// and that text read back: a quantity in the business's symbols, a multi-line text with every
// line end CR LF, a choice by its place or its text, a check box set when it sends anything, a
// radio group of the buttons at id + buttons[k] (SetRadioChecked), a list of check boxes by the
// page's items of id (SetFieldItems).
void LSetBoundField(LWebFormPage& page, const LProfile& profile, LFormBinding binding, int id, bool byPosition,
                    const std::string& text, const std::vector<int>& buttons = {});
std::string LReadBoundField(const LWebFormPage& page, const LProfile& profile, LFormBinding binding, int id,
                            bool byPosition, const std::vector<int>& buttons = {});

// Sets the page's fields of every control of fields that the page has from values, and reads
// them back into values: the page's read and write of a form by its field table. form picks the
// fields of one form of a shared table (LFormField::forms).
template <class Values>
void LWriteFormFields(LWebFormPage& page, const LProfile& profile, const std::vector<LFormField<Values>>& fields,
                      const Values& values, unsigned form = ~0u) {
  std::string text;
  for (const LFormField<Values>& field : fields)
    for (const LFormControl<Values>& control : field.controls) {
      if (!(field.forms & form)) break;
      if (control.WebControl() <= 0) continue;
      control.show(values, text);
      LSetBoundField(page, profile, control.binding, control.WebControl(), control.byPosition, text, control.buttons);
    }
}
template <class Values>
void LReadFormFields(const LWebFormPage& page, const LProfile& profile, const std::vector<LFormField<Values>>& fields,
                     Values& values, unsigned form = ~0u) {
  for (const LFormField<Values>& field : fields)
    for (const LFormControl<Values>& control : field.controls) {
      if (!(field.forms & form)) break;
      if (control.WebControl() <= 0) continue;
      control.read(values, LReadBoundField(page, profile, control.binding, control.WebControl(), control.byPosition,
                                           control.buttons));
    }
}

// The {window control, page field} pairs of the controls of fields (of form) that both have, by
// which LShowFormOutcome shows a refusal that names the window's control at the page's field.
template <class Values>
std::vector<std::pair<int, int>> LFormOutcomeFields(const std::vector<LFormField<Values>>& fields, unsigned form = ~0u) {
  std::vector<std::pair<int, int>> pairs;
  for (const LFormField<Values>& field : fields)
    for (const LFormControl<Values>& control : field.controls)
      if ((field.forms & form) && control.control > 0 && control.WebControl() > 0)
        pairs.emplace_back(control.control, control.WebControl());
  return pairs;
}

// Reads that field back for the stored record of key into out, left empty when the form carries
// none; false when it carries one that does not read.
[[nodiscard]] bool LReadPostedFormBase(const LWebRequest& request, const char* key, LFormBase& out);

// Shows the outcome's message at the page's field for the operation's control ({control, field}
// pairs); false, showing nothing, when the outcome names none of them.
bool LShowOutcomeAtField(LWebFormPage& page, const LOperationOutcome& outcome,
                         const std::vector<std::pair<int, int>>& controls);

// Shows an operation's outcome that is not saved: at the page's field for the operation's
// control ({control, field} pairs), else as the form's error, a failed write with its cause.
// True only for a saved outcome.
bool LShowFormOutcome(LWebFormPage& page, const LProfile& profile, const LOperationOutcome& outcome,
                      const std::vector<std::pair<int, int>>& controls = {});

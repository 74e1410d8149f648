// The form page: construction and targets, the driver, rendering with its button rows, field
// values, the error scripts and the field builders.
#include "web/pages/form_page.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/form_edits.h"
#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/ledger/printed_numbers.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/scanning.h"
#include "web/pages/page_helpers.h"
#include "web/pages/session_drafts.h"

// Builds and serves a dialog-style form: a request without a pressed button is answered with the
// page, and one with a button runs that button's handler and is answered with script steps. Field
// values live in the request's parameters under their decimal ids, so the builders show whatever
// was posted or set before rendering. The return targets travel the same way, as hidden fields
// that come back with the submission. m_submitted decides whether errors and redirects become part
// of the page or steps in the reply, so it has to be set before a handler runs.
LWebFormPage::LWebFormPage(LWebRequest& request, int width) : LWebPage(request, ""), formWidth(width) {
  AddScriptFormat(
      "function CmSubmit() {window.onbeforeunload = null;DisableSubmits(true);var pressed = document.pressed;"
      "LSendForm(function() {SimpleAjaxCall('%V', "
      "GetParams('dialogform') + 'submit=' + encodeURIComponent(pressed), LRunFormReply, function(status, "
      "req) { DisableSubmits(false); LFormSubmitFailed(status, req); }, function() { DisableSubmits(false); "
      "LFormSubmitFailed(0, null); }, 1200000);});return false;}",
      request.PageName());
  // The buttons of both rows share the name "submit", so one call blocks them all while a
  // submission is under way.
  AddScriptText(
      "function DisableSubmits(bDisable) {submits = document.getElementsByName('submit');for (i = 0; i < "
      "submits.length; i++) {submits[i].disabled = bDisable;}}");
}

// A target already in the request wins, so a page's default never replaces one that came with the
// link or was posted back from the hidden field.
void LWebFormPage::SetDefaultOnOk(const char* target) {
  if (!m_request.Params().FindValue("onok")) m_request.Params().Set("onok", target);
}

void LWebFormPage::SetDefaultOnCancel(const char* target) {
  if (!m_request.Params().FindValue("oncancel")) m_request.Params().Set("oncancel", target);
}

void LWebFormPage::SetDefaultTargets(const char* onOk, const char* onCancel) {
  SetDefaultOnOk(onOk);
  SetDefaultOnCancel(onCancel);
}

// A "cncl" parameter names the page to return to and replaces any oncancel already present: with
// cncl "history" and listType "invoice", Cancel goes to "history?type=invoice". The value must
// carry no query of its own, since the type is added after a question mark.
void LWebFormPage::SetDocumentTargets(const char* listTarget, const char* listType) {
  SetDefaultOnOk(listTarget);
  const char* back = m_request.Param("cncl");
  if (*back)
    m_request.Params().Set("oncancel", (std::string(back) + "?type=" + listType).c_str());
  else
    SetDefaultOnCancel(listTarget);
}

void LWebFormPage::SetRecordingDialog(const char* title) {
  SetTitle(title);
  dialogCaption = title;
  // The caption is more than a label: Serve recognises the OK button by comparing the posted text
  // with it, so it has to be the same on rendering and on submission.
  okCaption = "Record";
  topButtonRow = false;
}

void LWebFormPage::SetReportForm(const char* title, const char* onOk, const char* help) {
  SetTitle(title);
  SetDefaultTargets(onOk, "reports");
  okCaption = "Generate";
  AddTopLinks(LStandardTopLinks(help));
}

// Each button goes to the head of the list, so WriteButtonRow shows the last one added first. The
// attributes are later written as they stand, right after the value's closing quote, so they need
// a leading blank and their own escaping. A null target is stored as empty, which Serve takes as a
// return to the referring page.
void LWebFormPage::AddSubmitButton(const char* caption, const char* target, const char* attributes) {
  auto button = std::make_unique<LWebSubmitButton>();
  button->caption = caption;
  button->target = target ? target : "";
  button->attributes = attributes ? attributes : "";
  button->next = std::move(m_buttons);
  m_buttons = std::move(button);
}

void LWebFormPage::AddConfirmSubmitButton(const char* caption, const char* target, const char* question) {
  LLongString attributes;
  // The leading blank separates this attribute from the value before it in WriteButtonRow.
  attributes.AppendFormat(" data-confirm='%A'", question);
  AddSubmitButton(caption, target, attributes.c_str());
}

// ---- Driver ----

void LWebFormPage::Serve() {
  if (!Authenticate()) return;
  if (LHandleAjaxShortcut(*this)) return;
  std::string pressed = m_request.Param("submit");
  // The bottom button row posts the OK caption as "submitdef", so a form sent without a pressed
  // button counts as OK.
  if (pressed.empty()) pressed = m_request.Param("submitdef");
  if (pressed.empty()) {
    LLeaveSessionDraft(m_request);
    // BuildForm comes first because it sets up what WriteForm prints. It does not run here for a
    // submission, so captions and extra buttons that must be recognised then have to be in place
    // before Serve looks for them.
    BuildForm();
    WriteForm();
    return;
  }
  // The head goes out before any handler, since the handlers append their steps to this reply.
  LWriteNoCacheHead(m_request, "text/plain");
  // Shared by OK and the extra buttons. When OnSubmit refuses, the "enable" step is sent; when it
  // succeeds, the browser goes to the target. If OnSubmit has redirected by itself, neither is
  // added, so its own destination stands.
  auto submit = [this](const std::string& target) {
    m_submitted = true;
    if (!OnSubmit()) {
      if (!m_redirected) LWriteFormStep(m_request, {"enable"});
    } else if (!m_redirected) {
      Redirect(target.c_str());
    }
  };
  // OK and Cancel are compared exactly and before the extra buttons, so an extra button with the
  // same caption would not be reached. A null caption switches its branch off.
  if (okCaption && pressed == okCaption) {
    submit(m_request.Param("onok"));
  } else if (cancelCaption && pressed == cancelCaption) {
    m_submitted = true;
    // Cancel bypasses OnSubmit, so nothing is validated or saved by it; OnCancel may choose
    // another destination by redirecting first.
    OnCancel();
    if (!m_redirected) Redirect(m_request.Param("oncancel"));
  } else {
    for (LWebSubmitButton* b = m_buttons.get(); b; b = b->next.get()) {
      if (strcasecmp(b->caption.c_str(), pressed.c_str()) != 0) continue;
      submit(b->target.IsEmpty() ? LSameSiteReferer(m_request) : std::string(b->target.c_str()));
      break;
    }
  }
}

// Once a submission is being answered the head is already written, so the move is sent as a "go"
// step for the page's script. The target passes through LSafeReturnTarget here again because the
// posted value comes back from the browser. m_redirected keeps Serve from adding a second step.
void LWebFormPage::Redirect(const char* location) {
  if (!m_submitted) {
    LWebPage::Redirect(location);
    return;
  }
  m_redirected = true;
  LWriteFormStep(m_request, {"go", LSafeReturnTarget(m_request, location)});
}

void LWebFormPage::WriteScripts() {
  IncludeScriptFile("popup.js");
  IncludeScriptFile("datetime.js");
  AddDatePickerScripts();
  WriteHiddenField("gmtzone", "");  // datetime.js fills it in
}

// ---- Rendering ----

void LWebFormPage::WriteForm() {
  bool mobile = LIsMobileBrowser(m_request);
  WritePage();
  IncludeScriptFile("ajax.js");
  if (uploadForm) IncludeScriptFile("postfile.js");
  WriteFormExtras();
  if (!m_formError.IsEmpty()) {
    m_request.Printf("<div id=errorTag class=formerror role=alert>");
    const std::string text = m_formError.c_str();
    // Prints the message line by line, each part escaped, with a break before every part but the
    // first. For "a\nb" the first pass covers 0 to 1 and prints "a", the second starts at 2 and
    // prints "b", and start then becomes 4, past the size of 3, which ends the loop.
    for (size_t start = 0, end = 0; start <= text.size(); start = end + 1) {
      end = std::min(text.find('\n', start), text.size());
      m_request.Printf(start ? "<br>%H" : "%H", text.substr(start, end - start).c_str());
    }
    if (!m_formErrorLink.IsEmpty())
      m_request.Printf(" <a href='%A'>%H</a>", m_formErrorLink.c_str(), m_formErrorLinkText.c_str());
    m_request.Printf("</div>");
  }
  if (centred) m_request.Printf("<div class=centerwrapper>");
  if (mobile)
    m_request.Printf("<div id=dialogcontainer>");
  else
    m_request.Printf("<table id=dialogcontainer class=%s><tr><td>", m_sideWidth > 0 ? "withside" : "dialog");
  const char* validate = validationScript.IsEmpty() ? "" : "validatedata(); ";
  // An upload is posted into the hidden iframe written further down, so this page stays in place
  // during the transfer; other forms go through CmSubmit.
  m_request.Printf("<form id=dialogform action='%A' method=post", m_request.PageName());
  if (uploadForm)
    m_request.Printf(" enctype='multipart/form-data' target=uploadIFrame data-onsubmit='%sstartUpload()'", validate);
  else
    m_request.Printf(" data-onsubmit='%sCmSubmit()'", validate);
  m_request.Printf(">");
  bool captionRow = false;
  if (mobile) {
    m_request.Printf("<table id=controltable>");
  } else {
    // The form's width is a share of the readable column, in steps of a quarter.
    const int quarter = formWidth <= 0 ? 0 : formWidth >= 88 ? 4 : formWidth >= 63 ? 3 : formWidth >= 38 ? 2 : 1;
    // A formWidth of 70 gives w3, 50 gives w2, 20 gives w1, and zero or less gives w0.
    m_request.Printf("<table id=controltable class='boxed w%d'>", quarter);
    if (!dialogCaption.IsEmpty()) {
      captionRow = true;
      m_request.Printf("<tr class=dc><td>%H</td>", dialogCaption.c_str());
    }
  }
  // The table has two columns only where the caption and the top buttons share a row; the other
  // rows span what there is.
  m_formSpan = captionRow && topButtonRow ? " colspan=2" : "";
  // A table holds no field of its own: the hidden ones the body writes go after the last row.
  m_inFormBody = true;
  // The caption row is still open at this point, so the top buttons join it as a second cell; a
  // row is started here only when there is no caption.
  if (topButtonRow) {
    if (!captionRow) m_request.Printf("<tr>");
    WriteButtonRow("top");
    m_request.Printf("</tr>");
  } else if (captionRow) {
    m_request.Printf("</tr>");
  }
  m_request.Printf("<tr class=fieldsrow><td%s><table class=fields>", m_formSpan);
  WriteBody();
  m_request.Printf("</table></td></tr>");
  // The bottom row leaves its last cell open. The hidden fields, the targets and the token are
  // written into that cell, and it is closed together with the table and the form.
  WriteButtonRow("bottom");
  m_inFormBody = false;
  m_request.Printf("%s", m_hiddenFields.c_str());
  m_hiddenFields.clear();

  // Without an onok the form returns to the referring page, and without an oncancel Cancel goes
  // where OK goes.
  std::string onok = m_request.Params().FindValue("onok") ? m_request.Param("onok") : LSameSiteReferer(m_request);
  onok = LSafeReturnTarget(m_request, onok.c_str());
  std::string oncancel =
      m_request.Params().FindValue("oncancel") ? LSafeReturnTarget(m_request, m_request.Param("oncancel")) : onok;
  m_request.Printf("<input type=hidden name=onok value='%A'><input type=hidden name=oncancel value='%A'>", onok.c_str(),
                   oncancel.c_str());
  // The form token goes with every submission, so pages that change data admit it.
  if (*m_request.FormToken())
    m_request.Printf("<input type=hidden name=csrftoken value='%A'>", m_request.FormToken());
  m_request.Printf("</td></tr></table></form>");
  m_request.Printf(mobile ? "</div>" : "</td>");
  // The panel is a second cell of the outer table, which the mobile layout does not have, so it is
  // left out there.
  if (m_sideWidth > 0 && !mobile) {
    m_request.Printf("<td class=sidepanel>");
    WriteSidePanel();
    m_request.Printf("</td>");
  }
  if (!mobile) m_request.Printf("</tr></table>");
  if (centred) m_request.Printf("</div>");

  if (!enablingScript.IsEmpty())
    AddScriptFormat("function enablectls() {%s\n}\nLAddEventListener(window, 'onload', enablectls);",
                    enablingScript.c_str());
  // The line break before the closing part keeps a trailing line comment in the page's script from
  // swallowing it.
  if (!validationScript.IsEmpty()) AddScriptFormat("function validatedata() {%s\nreturn true;}\n", validationScript.c_str());
  // Zero means no control takes the focus. The short timeout puts the focus after the other load
  // handlers have run.
  if (focusControl != 0)
    AddScriptFormat(
        "LAddEventListener(window, 'onload', function() {setTimeout(function() {document.getElementById('%d').focus();}, 1)});",
        focusControl);
  if (uploadForm)
    m_request.Printf(
        "<iframe id=uploadIFrame name=uploadIFrame height=1 width=1 class=hiddenframe "
        "title='Upload'></iframe>");
  // Comes after the scripts added above, so that the block includes them, and before the page is
  // ended.
  WriteScriptBlock(false);
  m_request.EndHtmlPage();
}

// Writes the cells of one button row. The top row continues a row its caller opened, while other
// positions open their own. Extra buttons are left out at the top. The last cell stays open in
// each case, for the caller to fill or for the next tag to close.
void LWebFormPage::WriteButtonRow(const char* position) {
  bool top = strcmp(position, "top") == 0;
  bool bottom = strcmp(position, "bottom") == 0;
  if (!top) m_request.Printf("<tr>");
  bool extras = !top && m_buttons != nullptr;
  if (!okCaption && !cancelCaption) {
    m_request.Printf("<td class=buttonrow>");
  } else {
    // With extra buttons, OK and Cancel stand in a right-hand cell spanning two lines of an inner
    // table, and the extra ones go in the lower left.
    if (extras)
      m_request.Printf(
          "<td%s class=buttoncell><table class=submittable><tr><td></td>"
          "<td rowspan=2 class='buttonrow main'>",
          m_formSpan);
    else
      m_request.Printf("<td%s class='buttonrow main'>", top ? "" : m_formSpan);
    if (okCaption) {
      // The two rows repeat the same buttons, so each position has its own id to keep ids unique
      // in the page.
      std::string id = top ? "id=54545" : bottom ? "id=54546" : "";
      m_request.Printf("<input type=submit name=submit value='%A' %s class=default>", okCaption, id.c_str());
      if (bottom) m_request.Printf("<input type=hidden name=submitdef value='%A'>", okCaption);
    }
    if (cancelCaption) {
      std::string id = top ? "id=54547" : bottom ? "id=54548" : "";
      m_request.Printf("<input type=submit name=submit value='%A' %s%s>", cancelCaption, id.c_str(),
                       uploadForm ? " data-onclick='cancelUpload()'" : "");
    }
    if (extras) m_request.Printf("</td></tr><tr><td class=buttonrow>");
  }
  if (extras) {
    for (LWebSubmitButton* b = m_buttons.get(); b; b = b->next.get())
      m_request.Printf("<input type=submit name=submit value='%A'%s>", b->caption.c_str(), b->attributes.c_str());
    m_request.Printf("</td><td>");
    // Only the layout with main buttons opened an inner table; it is closed here and a fresh row
    // and cell are opened, so the caller finds an open cell either way.
    if (okCaption || cancelCaption) m_request.Printf("</table></td></tr><tr><td>");
  }
}

// ---- Field values ----

const char* LWebFormPage::GetFieldText(int id) const { return m_request.Param(IdText(id).c_str(), ""); }

std::string LWebFormPage::GetFieldTextTrimmed(int id) const {
  return std::string(LTrimmedView(GetFieldText(id), LBlanks::kSpaces));
}

// An empty date is refused like an invalid one. The trimmed text is left in date even on refusal,
// so only a true result makes it usable.
bool LWebFormPage::ReadDateField(int id, const char* refusal, std::string& date) {
  date = GetFieldTextTrimmed(id);
  if (!date.empty() && LIsValidDateText(date.c_str())) return true;
  SetFieldError(id, refusal);
  return false;
}

// A missing field reads as 0, which cannot be told from a posted 0.
int LWebFormPage::GetFieldInt(int id) const { return m_request.ParamInt(IdText(id).c_str(), 0); }

void LWebFormPage::SetFieldText(int id, const char* text) { m_request.Params().Set(IdText(id).c_str(), text); }

void LWebFormPage::SetFieldInt(int id, int value) { SetFieldText(id, std::to_string(value).c_str()); }

// Stores "$" and the text, the shape of a posted option value without its position, so
// GetFieldSelectedText reads both alike.
void LWebFormPage::SetFieldSelectedText(int id, const char* text) {
  LShortString value("$");
  value.Append(text);
  SetFieldText(id, value.c_str());
}

// Cuts at the first dollar sign, so the text may contain more of them: "3$US$" gives "US$". A
// value without one gives an empty text. The result points into the field's own value and is not a
// copy.
const char* LWebFormPage::GetFieldSelectedText(int id) const {
  const char* dollar = strchr(GetFieldText(id), '$');
  return dollar ? dollar + 1 : "";
}

// The buttons of a group share the id divided by 100, and the group's parameter holds the ticked
// id: 1203 is stored as "1203" under "rbg12". Ids of one group must therefore stay within the same
// hundred. Passing false changes nothing and does not clear an earlier tick.
void LWebFormPage::SetRadioChecked(int id, bool checked) {
  if (checked) m_request.Params().Set(("rbg" + IdText(id / 100)).c_str(), IdText(id).c_str());
}

bool LWebFormPage::IsRadioChecked(int id) const {
  // A group with no tick reads as -1, which matches no control id.
  return m_request.ParamInt(("rbg" + IdText(id / 100)).c_str(), -1) == id;
}

void LWebFormPage::SetFieldTitle(int id, const char* title) { m_titles.Set(IdText(id).c_str(), title); }

const char* LWebFormPage::GetFieldTitle(int id) const {
  const char* title = m_titles.FindValue(IdText(id).c_str());
  return title ? title : "";
}

void LWebFormPage::SetFieldItems(int id, std::vector<std::string> items) { m_fieldItems[id] = std::move(items); }

// An id without items gets a shared empty list, so callers can loop without a check. Otherwise the
// reference is to the stored list, which a later SetFieldItems for that id replaces.
const std::vector<std::string>& LWebFormPage::FieldItems(int id) const {
  static const std::vector<std::string> none;
  const auto found = m_fieldItems.find(id);
  return found == m_fieldItems.end() ? none : found->second;
}

// ---- Errors ----

void LWebFormPage::SetFieldError(int id, const char* message) {
  m_invalidField = id;
  // The focus matters only when the page is still to be rendered; in a submission the field id
  // goes out with the step instead.
  focusControl = id;
  ShowFieldErrorScript(IdText(id).c_str(), message);
}

void LWebFormPage::ShowFieldErrorScript(const char* idText, const char* message) {
  m_fieldError.AssignText(message);
  // While the page itself is being built its reply has not begun: the message goes into the page
  // (WriteForm) instead of a script line, which would stand before the status line.
  if (!m_submitted) {
    // The first error found while building is kept, and later field errors do not replace it;
    // ShowFormError does overwrite it.
    if (m_formError.IsEmpty()) m_formError.AssignText(message);
    return;
  }
  // The page puts the message right after its field.
  LWriteFormStep(m_request, {"fielderror", idText, message});
}

// A link needs both a text and a target. If either is missing both are cleared, so WriteForm,
// which tests only the target, prints none, and the step carries empty texts in their places.
void LWebFormPage::ShowFormError(const char* message, const char* linkText, const char* href) {
  m_formError.AssignText(message);
  const bool link = linkText && *linkText && href && *href;
  m_formErrorLinkText.Assign(link ? linkText : "");
  m_formErrorLink.AssignText(link ? LSafeReturnTarget(m_request, href) : "");
  if (!m_submitted) return;  // shown by WriteForm, as above
  LWriteFormStep(m_request, {"formerror", message, m_formErrorLink.c_str(), m_formErrorLinkText.c_str()});
}

// ---- Field builders ----

void LWebFormPage::WriteInputRow(int id, const char* label, const char* type, int maxLength, int size) {
  m_request.Printf(
      "<tr><td><label for=%d>%H</label></td><td><input type=%s name=%d id=%d value='%A' maxlength=%d size=%d "
      "title='%A'></td></tr>",
      id, label, type, id, id, GetFieldText(id), maxLength, size, GetFieldTitle(id));
}

void LWebFormPage::WriteTextField(int id, const char* label, int maxLength, int size) {
  WriteInputRow(id, label, "text", maxLength, size);
}

void LWebFormPage::WritePasswordField(int id, const char* label, int maxLength, int size) {
  // A password is never written back into the page.
  m_request.Printf(
      "<tr><td><label for=%d>%H</label></td><td><input type=password name=%d id=%d value='' maxlength=%d size=%d "
      "title='%A' autocomplete=off></td></tr>",
      id, label, id, id, maxLength, size, GetFieldTitle(id));
}

// Browsers send nothing for an unticked box, so any non-empty value counts as ticked, even "0". To
// clear a box, set its text to empty.
void LWebFormPage::WriteCheckBox(int id, const char* label, const char* attributes) {
  m_request.Printf(
      "<tr><td></td><td><label class=check><input type=checkbox name=%d id=%d value=1%s title='%A'%s%s>%H</label></td></tr>",
      id, id, *GetFieldText(id) ? " checked" : "", GetFieldTitle(id), attributes ? " " : "", attributes ? attributes : "",
      label);
}

// The field is formatted first because it may be printed now or held back until the table's rows
// are done. It is then printed through "%s", so a percent sign in the value is not taken as a
// format.
void LWebFormPage::WriteHiddenField(const char* name, const char* value) {
  LLongString field;
  field.AppendFormat("<input type=hidden name='%A' id='%A' value='%A'>", name, name, value);
  if (m_inFormBody)
    m_hiddenFields.append(field.c_str(), field.Length());
  else
    m_request.Printf("%s", field.c_str());
}

// Each option posts its position and text, so the second of "Cash" and "Check" posts "1$Check".
// The current choice is found by text alone, so it survives a change in the order of the options.
void LWebFormPage::WriteSelect(int id, const char* label, const char* const* options, int count, const char* attributes) {
  m_request.Printf("<tr><td><label for=%d>%H</label></td><td><select name=%d id=%d title='%A'%s%s>", id, label, id, id,
                   GetFieldTitle(id), attributes ? " " : "", attributes ? attributes : "");
  const char* chosen = GetFieldSelectedText(id);
  for (int i = 0; i < count; ++i)
    m_request.Printf("<option value='%d$%A'%s%s>%H</option>", i, options[i],
                     strcmp(chosen, options[i]) == 0 ? " selected" : "", LBlankOptionLabel(options[i]), options[i]);
  m_request.Printf("</select></td></tr>");
}

// Works like WriteSelect for a list built at run time, but attributes goes straight into the
// format without a null test, so callers with none pass an empty text.
void LWebFormPage::WriteChoiceList(int id, const char* label, const std::vector<std::string>& choices,
                                   const char* attributes) {
  m_request.Printf("<tr><td><label for=%d>%H</label></td><td><select name=%d id=%d %s>", id, label, id, id, attributes);
  const std::string chosen = GetFieldSelectedText(id);
  for (size_t i = 0; i < choices.size(); ++i)
    m_request.Printf("<option value=\"%d$%A\"%s%s>%H</option>", int(i), choices[i].c_str(),
                     choices[i] == chosen ? " selected" : "", LBlankOptionLabel(choices[i].c_str()), choices[i].c_str());
  m_request.Printf("</select></td></tr>");
}

// HTML drops a line break directly after the opening tag; the one written here is spent on that,
// so a text that begins with an empty line keeps it.
void LWebFormPage::WriteTextArea(int id, const char* label, int rows, int cols) {
  m_request.Printf(
      "<tr><td class=top><label for=%d>%H</label></td><td><textarea name=%d id=%d rows=%d cols=%d title='%A'>\n%A"
      "</textarea></td></tr>",
      id, label, id, id, rows, cols, GetFieldTitle(id), GetFieldText(id));
}

// A request without a form base is accepted and leaves out in its default state; only text that
// FromText refuses for this key gives false. Resetting out first keeps nothing from an earlier
// read.
bool LReadPostedFormBase(const LWebRequest& request, const char* key, LFormBase& out) {
  out = LFormBase();
  const char* text = request.Param("formbase");
  return !*text || LFormBase::FromText(text, key, out);
}

bool LWebFormPage::ReadPostedFormBase(const char* key, const char* what, LFormBase& out) {
  if (LReadPostedFormBase(m_request, key, out)) return true;
  ShowFormError(LFormBaseOutcome(what).message.c_str());
  return false;
}

// Each pair maps an outcome's control to a field id of the page, and the first match is used.
// False means nothing was shown, so the caller still has to report the outcome.
bool LShowOutcomeAtField(LWebFormPage& page, const LOperationOutcome& outcome,
                         const std::vector<std::pair<int, int>>& controls) {
  for (const auto& [control, field] : controls) {
    if (outcome.control == control) {
      page.SetFieldError(field, outcome.message.c_str());
      return true;
    }
  }
  return false;
}

// True only when the outcome was saved, which suits it as the result of OnSubmit: a refusal keeps
// the user on the form. The message goes to its field if one is mapped and otherwise to the form,
// where a kFailed outcome is first worded by LSaveFailureText.
bool LShowFormOutcome(LWebFormPage& page, const LProfile& profile, const LOperationOutcome& outcome,
                      const std::vector<std::pair<int, int>>& controls) {
  if (outcome.IsSaved()) return true;
  if (LShowOutcomeAtField(page, outcome, controls)) return false;
  page.ShowFormError(outcome.kind == LOutcomeKind::kFailed ? LSaveFailureText(profile, outcome.message.c_str()).c_str()
                                                           : outcome.message.c_str());
  return false;
}

// Puts a bound text into the page's fields; LReadBoundField is its counterpart and has to use the
// same conventions for each binding.
void LSetBoundField(LWebFormPage& page, const LProfile& profile, LFormBinding binding, int id, bool byPosition,
                    const std::string& text, const std::vector<int>& buttons) {
  switch (binding) {
    case LFormBinding::kRadio: {
      // The text is a place in buttons, whose entries are offsets from id: with id 1200 and
      // offsets 1 and 4, "1" ticks 1204. The "-1" that LReadBoundField gives for no tick fails the
      // range test and ticks nothing, but a text without a number reads as 0 and ticks the first
      // button.
      const long place = strtol(text.c_str(), nullptr, 10);
      if (place >= 0 && size_t(place) < buttons.size()) page.SetRadioChecked(id + buttons[size_t(place)], true);
      return;
    }
    case LFormBinding::kCheckList: {
      std::vector<std::string> ticked;
      LReadFormText(text, ticked);
      // Item k has its box at id + k, so SetFieldItems must have run for this id or no box is set.
      // Boxes are matched by item text, and those not listed are cleared.
      const std::vector<std::string>& items = page.FieldItems(id);
      for (size_t k = 0; k < items.size(); ++k)
        page.SetFieldText(id + int(k), std::find(ticked.begin(), ticked.end(), items[k]) != ticked.end() ? "1" : "");
      return;
    }
    case LFormBinding::kChoice:
      if (byPosition)
        page.SetFieldText(id, text.c_str());
      else
        page.SetFieldSelectedText(id, text.c_str());
      return;
    // An unticked box is stored as empty rather than "0", because any non-empty text shows as
    // ticked.
    case LFormBinding::kCheck: page.SetFieldText(id, text == "1" ? "1" : ""); return;
    case LFormBinding::kQuantity: {
      std::string shown = text;
      // The bound text uses a point; it becomes the profile's decimal symbol for display, so "2.5"
      // shows as "2,5" where that is a comma.
      const size_t point = shown.find('.');
      if (point != std::string::npos) shown.replace(point, 1, profile.m_regional.m_decimalSymbol.c_str());
      page.SetFieldText(id, shown.c_str());
      return;
    }
    default: page.SetFieldText(id, text.c_str()); return;
  }
}

// Turns the posted fields back into bound text, normalising it so that different ways of typing
// the same value give the same result.
std::string LReadBoundField(const LWebFormPage& page, const LProfile& profile, LFormBinding binding, int id,
                            bool byPosition, const std::vector<int>& buttons) {
  switch (binding) {
    case LFormBinding::kRadio:
      for (size_t k = 0; k < buttons.size(); ++k)
        if (page.IsRadioChecked(id + buttons[k])) return std::to_string(k);
      return "-1";
    case LFormBinding::kCheckList: {
      std::string ticked;
      const std::vector<std::string>& items = page.FieldItems(id);
      for (size_t k = 0; k < items.size(); ++k)
        if (*page.GetFieldText(id + int(k))) (ticked += items[k]) += '\x1e';
      return ticked;
    }
    case LFormBinding::kTrimmedText:
    case LFormBinding::kDate: return std::string(LTrimmedView(page.GetFieldText(id), LBlanks::kSpacesAndTabs));
    case LFormBinding::kQuantity: {
      char text[40];
      // Seventeen significant digits are enough to restore a double exactly, and the longest such
      // text, about 24 characters, fits the buffer. Equal quantities give equal texts: "2.50" and
      // "2.5" both become "2.5" where the symbol is a point.
      snprintf(text, sizeof text, "%.17g", ParseDecimalNumber(profile, page.GetFieldText(id)));
      return text;
    }
    case LFormBinding::kChoice:
      return byPosition ? std::to_string(page.GetFieldInt(id)) : std::string(page.GetFieldSelectedText(id));
    case LFormBinding::kCheck: return *page.GetFieldText(id) ? "1" : "0";
    case LFormBinding::kMultiLine: {
      LLongString text;
      text.Assign(page.GetFieldText(id));
      // Line ends are brought to one form, so a text does not differ merely by how its line breaks
      // were sent.
      LConvertLineEndsToCrLf(text);
      return text.c_str();
    }
    default: return page.GetFieldText(id);
  }
}

#pragma once
// The page objects of the web server: LWebPageBase (the root of every page), LWebPage (the frame
// of an HTML page with its header bar, content area, side column and script block) and
// LWebXmlPage (a page that answers with an XML document). A page is built by its handler for one
// request, served once and destroyed; it never owns the request.
//
// Return targets: every address that a request names as the place to go afterwards ("onok",
// "oncancel", "cncl", "returnurl", the Referer header) passes LSafeReturnTarget, which keeps only
// the registered pages of this site and falls back to "main" for anything else.
//
// Thread safety: a page belongs to the connection thread of its request.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/string.h"
#include "web/server/web_request.h"

class LWebPageRegistry;

class LWebPageBase {
 public:
  explicit LWebPageBase(LWebRequest& request) : m_request(request) {}
  virtual ~LWebPageBase() = default;
  LWebPageBase(const LWebPageBase&) = delete;
  LWebPageBase& operator=(const LWebPageBase&) = delete;

  // A plain HTML head, the body and the script block.
  virtual void Serve();
  // True when the request carries a logged-on session; otherwise the browser is sent to the
  // logon page and the result is false.
  virtual bool Authenticate();
  virtual void WriteBody() = 0;

  LWebRequest& Request() { return m_request; }

  // Appends the formatted text to the script text unless exactly that text is already there.
  template <typename... Args>
  void AddScriptFormat(const char* format, const Args&... args) {
    LLongString text;
    text.AppendFormat(format, args...);
    AddScriptText(text.c_str());
  }
  // The same for a text used as it is.
  void AddScriptText(const char* text);
  const char* GetStyle() const { return m_style.c_str(); }
  void SetStyle(const char* style) { m_style.AssignText(style); }
  const char* ScriptText() const { return m_script.c_str(); }
  // Nothing when the script text is empty; otherwise the text, in a script element unless bare.
  void WriteScriptBlock(bool bare);
  // Writes the script element of a script file the first time the name is asked for.
  void IncludeScriptFile(const char* name);

 protected:
  LWebRequest& m_request;
  LLongString m_script;
  std::vector<std::string> m_included;
  LLongString m_style;
};

// An entry of a table of top links; a table ends with an entry whose caption is null.
struct LWebTopLink {
  const char* address;
  const char* caption;
  bool newWindow;
};

// The top links most pages show: "Main", the page's list when it names one, "Log Off" and the
// page's help page, opened in a new window. It is the table AddTopLinks takes.
class LStandardTopLinks {
 public:
  constexpr explicit LStandardTopLinks(const char* help) : LStandardTopLinks(nullptr, nullptr, help) {}
  constexpr LStandardTopLinks(const char* list, const char* listCaption, const char* help)
      : LStandardTopLinks(Main::kShown, list, listCaption, help) {}
  // The links of a form on a phone: the same without "Main".
  static constexpr LStandardTopLinks WithoutMain(const char* list, const char* listCaption, const char* help) {
    return LStandardTopLinks(Main::kLeftOut, list, listCaption, help);
  }
  constexpr operator const LWebTopLink*() const { return m_links; }

 private:
  enum class Main { kShown, kLeftOut };
  constexpr LStandardTopLinks(Main main, const char* list, const char* listCaption, const char* help) {
    int n = 0;
    if (main == Main::kShown) m_links[n++] = {"main", "Main", false};
    if (list) m_links[n++] = {list, listCaption, false};
    m_links[n++] = {"logoff", "Log Off", false};
    m_links[n++] = {help, "Help", true};
  }

  LWebTopLink m_links[5] = {};  // ended by the entries left empty
};

class LWebPage : public LWebPageBase {
 public:
  LWebPage(LWebRequest& request, const char* title);

  // Authenticate, the short-cut of asynchronous requests, WritePage, WriteContent, end of page.
  void Serve() override;
  virtual void OnAjax(int controlId, const char* controlIdText) {
    (void)controlId;
    (void)controlIdText;
  }
  virtual void WriteSidePanel() {}
  // The script texts and files of the date picker.
  virtual void WriteScripts();
  virtual void WriteDatePickerButton(int controlId);
  virtual void WriteDateField(int controlId, const char* label, const char* value, const char* title);
  // A 302 to the location after LSafeReturnTarget.
  virtual void Redirect(const char* location);
  // The header bar and the event-listener script.
  virtual void WritePage();

  void AddTopLinks(const LWebTopLink* links);
  // The content area with the body and the side column, then the script block.
  void WriteContent();
  const char* Title() const { return m_title.c_str(); }
  void SetTitle(const char* title) { m_title = title; }
  void SetSideWidth(int percent) { m_sideWidth = percent; }

 protected:
  // The date-picker file shared by the WriteScripts of every kind of page.
  void AddDatePickerScripts();

  int m_sideWidth = 0;
  LShortString m_title;
  LLongString m_topLinks;
};

class LWebXmlPage : public LWebPageBase {
 public:
  using LWebPageBase::LWebPageBase;
  // Authenticate, a text/xml head, then WriteBody writes the whole document.
  void Serve() override;
};

// Whether a link to address (a page name with an optional query, or a file of the web root) leads
// somewhere: a page registered with the request's server, or a file of its web root. Links to
// what is not served yet are left out of the pages rather than failing.
bool LWebPageIsServed(const LWebRequest& request, const char* address);

// The button beside a date field that opens the date picker for the control; attributes are
// added to the button as they are.
void LAppendDatePickerButton(LLongString& out, int controlId, const char* attributes);

// The short-cut of asynchronous requests: with "isComAJAX" set and a "MainControlId", a text/plain
// head and OnAjax answer the request; true when it did.
bool LHandleAjaxShortcut(LWebPage& page);

// The head of a reply whose body the page writes itself (LWebRequest::SendOpenHead).
void LWriteNoCacheHead(LWebRequest& request, const char* contentType);

// One step of a form submission's answer, which the page's script carries out (ajax.js,
// LRunFormReply): a line of a JSON array of texts, the step's name first, then its values.
// A null text is an empty one.
struct LFormStepText {
  LFormStepText(const char* text) : view(text ? text : "") {}  // NOLINT: texts convert as they are
  LFormStepText(const std::string& text) : view(text) {}       // NOLINT
  std::string_view view;
};
void LWriteFormStep(LWebRequest& request, std::initializer_list<LFormStepText> parts);

// A return target fit for a redirect: target when it is a page of this site, otherwise fallback.
// A page of this site is a name registered in the GET map of pages (made of letters, digits, '_',
// '-' and '.'), optionally followed by '?' and a query; no blank, control byte, backslash, scheme
// or "//" anywhere, and nothing before the name.
const char* LSafeReturnTarget(const LWebPageRegistry& pages, const char* target, const char* fallback = "main");
// The same against the registry of the request's server (the process-wide one outside a server).
const char* LSafeReturnTarget(const LWebRequest& request, const char* target, const char* fallback = "main");
// The page address (path and query without the leading '/') of a Referer of this site, or empty
// when the request has none or it points elsewhere.
std::string LSameSiteReferer(const LWebRequest& request);

// A registry handler that serves one page object of the given kind for the request.
template <class Page>
void LServeWebPage(LWebRequest& request) {
  Page page(request);
  page.Serve();
}

// Reading the answers, the question box's script, and the question page of actions.
#include "web/pages/page_questions.h"

#include <cstdlib>
#include <string>

#include "web/pages/web_page.h"
#include "web/server/web_request.h"

LAnswers LReadPageAnswers(const char* text) {
  LAnswers answers;
  for (const char* p = text; *p;) {
    char* end = nullptr;
    const long question = strtol(p, &end, 10);
    if (!end || *end != '=' || !end[1]) break;
    if (question > 0 && question < long(LQuestion::kCount)) answers.Set(LQuestion(question), end[1] == '1');
    p = end + 2;
    if (*p == ',') ++p;
  }
  return answers;
}

const char kLQuestionScript[] =
    "function LAskDocumentQuestion(question, title, text, yes, no) {\n"
    "  var old = document.getElementById('questionBox'); if (old) old.parentNode.removeChild(old);\n"
    "  var box = document.createElement('div'); box.id = 'questionBox'; box.className = 'questionbox';\n"
    "  box.style.cssText = 'position:fixed;left:50%;top:30%;transform:translate(-50%,0);background:#fff;"
    "border:1px solid #888;padding:16px;z-index:2000;max-width:36em;box-shadow:0 4px 16px rgba(0,0,0,.3)';\n"
    "  var h = document.createElement('b'); h.textContent = title; box.appendChild(h);\n"
    "  var lines = text.split('\\n');\n"
    "  for (var i = 0; i < lines.length; i++) { var p = document.createElement('p'); p.textContent = lines[i]; box.appendChild(p); }\n"
    "  function answer(value) { box.parentNode.removeChild(box); if (value === null) return;\n"
    "    var a = document.getElementById('answers'); a.value += (a.value ? ',' : '') + question + '=' + value; CmSubmit(); }\n"
    // A question whose no is itself "Cancel" shows it once: pressing it closes the box unanswered.
    "  var texts = no === 'Cancel' ? [[yes, 1], [no, null]] : [[yes, 1], [no, 0], ['Cancel', null]];\n"
    "  for (var k = 0; k < texts.length; k++) { var b = document.createElement('input'); b.type = 'button';\n"
    "    b.value = texts[k][0]; b.className = 'questionanswer'; b.onclick = (function(v) { return function() { answer(v); }; })(texts[k][1]);\n"
    "    box.appendChild(b); }\n"
    "  document.body.appendChild(box);\n"
    "}\n";

void LAskPageQuestion(LWebRequest& request, const LOperationOutcome& outcome) {
  LWriteFormStep(request, {"ask", std::to_string(int(outcome.question)), outcome.title.c_str(), outcome.message.c_str(),
                           outcome.yesButton.c_str(), outcome.noButton.c_str()});
}

bool LAskedOrCancelled(LWebRequest& request, const LOperationOutcome& outcome) {
  if (outcome.kind == LOutcomeKind::kQuestion) LAskPageQuestion(request, outcome);
  return outcome.kind == LOutcomeKind::kQuestion || outcome.kind == LOutcomeKind::kCancelled;
}

void LWriteActionQuestionPage(LWebRequest& request, const char* page, const char* back,
                              const LOperationOutcome& outcome) {
  const std::string before = request.Param("answers");
  const std::string prefix = (before.empty() ? "" : before + ",") + std::to_string(int(outcome.question)) + "=";
  request.WritePageHeader("", outcome.title.c_str(), request.Session().GetValue("user"), "");
  request.Printf("<div class=centertext><span class=alerttext>%H</span><p>", outcome.message.c_str());
  const char* const captions[] = {outcome.yesButton.c_str(), outcome.noButton.c_str()};
  for (int i = 0; i < 2; ++i) {
    const std::string answers = prefix + (i == 0 ? "1" : "0");
    request.Printf(
        "<form method=post action=\"%A\" class=inlineform><input type=hidden name=csrftoken value=\"%A\">"
        "<input type=hidden name=type value=\"%A\"><input type=hidden name=id value=\"%A\">"
        "<input type=hidden name=answers value=\"%A\"><button type=submit>%H</button></form> ",
        page, request.Session().CsrfToken(), request.Param("type"), request.Param("id"), answers.c_str(), captions[i]);
  }
  request.Printf("<p><a href=\"%A\">Cancel</a></div>", back);
  request.EndHtmlPage();
}

#include "app/commands/terminal_questions.h"

#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "foundation/text/scanning.h"

LTerminalQuestions::LTerminalQuestions()
    : m_in(stdin), m_out(stdout), m_terminal(isatty(STDIN_FILENO) == 1), m_echoControl(m_terminal) {}

LTerminalQuestions::LTerminalQuestions(FILE* in, FILE* out, bool terminal)
    : m_in(in), m_out(out), m_terminal(terminal), m_echoControl(false) {}

void LTerminalQuestions::Say(const char* text) {
  fprintf(m_out, "%s\n", text);
  fflush(m_out);
}

bool LTerminalQuestions::ReadLine(std::string* line, bool secret, const char* question) {
  line->clear();
  struct termios saved;
  const bool quiet = secret && m_echoControl && tcgetattr(fileno(m_in), &saved) == 0;
  // Echo goes off and on at once (TCSANOW): an answer typed before the question was read, or the
  // next one typed behind it, stays in the input instead of being thrown away.
  if (quiet) {
    struct termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    silent.c_lflag |= ECHONL;
    (void)tcsetattr(fileno(m_in), TCSANOW, &silent);
  }
  // The question comes once echo is off, so an answer typed the moment it shows is never echoed.
  if (question) {
    fprintf(m_out, "%s ", question);
    fflush(m_out);
  }
  bool any = false;
  int c;
  while ((c = fgetc(m_in)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (quiet) (void)tcsetattr(fileno(m_in), TCSANOW, &saved);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  if (!any) {
    m_failure = "the answers ended before this question.";
    if (m_terminal) fputc('\n', m_out);
    return false;
  }
  if (!m_terminal) fprintf(m_out, "%s\n", secret ? "" : line->c_str());
  fflush(m_out);
  return true;
}

bool LTerminalQuestions::StopsAfter(const std::string& message) {
  if (m_terminal) {
    fprintf(m_out, "  %s\n", message.c_str());
    fflush(m_out);
    return false;
  }
  m_failure = message;
  return true;
}

bool LTerminalQuestions::Ask(const char* question, const std::string& defaultText, std::string* answer,
                             const LCheck& check) {
  for (;;) {
    // "Port:" with a default reads "Port [1098]:".
    const size_t length = strlen(question);
    const bool colon = length > 0 && question[length - 1] == ':';
    if (defaultText.empty()) {
      fprintf(m_out, "%s ", question);
    } else {
      fprintf(m_out, "%.*s [%s]%s ", static_cast<int>(colon ? length - 1 : length), question, defaultText.c_str(),
              colon ? ":" : "");
    }
    fflush(m_out);
    std::string line;
    if (!ReadLine(&line, false)) return false;
    std::string value = LTrimmed(line).empty() ? defaultText : line;
    const std::string refusal = check ? check(value) : std::string();
    if (refusal.empty()) {
      *answer = value;
      return true;
    }
    if (StopsAfter(refusal)) return false;
  }
}

bool LTerminalQuestions::AskSecretTwice(const char* question, const char* again, std::string* answer,
                                        const LCheck& check, const char* mismatch) {
  for (;;) {
    std::string first, second;
    if (!ReadLine(&first, true, question)) return false;
    std::string refusal = check ? check(first) : std::string();
    if (refusal.empty()) {
      if (!ReadLine(&second, true, again)) return false;
      if (second != first) refusal = mismatch;
    }
    if (refusal.empty()) {
      *answer = first;
      return true;
    }
    if (StopsAfter(refusal)) return false;
  }
}

bool LTerminalQuestions::AskChoice(const char* title, const std::vector<std::string>& items, int defaultIndex,
                                   int* chosen) {
  Say(title);
  for (size_t i = 0; i < items.size(); ++i) fprintf(m_out, "  %zu. %s\n", i + 1, items[i].c_str());
  std::string answer;
  const std::string range = "Please answer with a number from 1 to " + std::to_string(items.size()) + ".";
  auto inRange = [&](const std::string& text) {
    const std::string value = LTrimmed(text);
    if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos) return range;
    const int number = std::stoi(value);
    return number >= 1 && number <= static_cast<int>(items.size()) ? std::string() : range;
  };
  if (!Ask("Choice:", std::to_string(defaultIndex + 1), &answer, inRange)) return false;
  *chosen = std::stoi(LTrimmed(answer)) - 1;
  return true;
}

bool LTerminalQuestions::AskLines(const char* question, int maxLines, std::string* answer) {
  answer->clear();
  for (int line = 1; line <= maxLines; ++line) {
    const std::string prompt = std::string(question) + ", line " + std::to_string(line) + ":";
    std::string text;
    if (!Ask(prompt.c_str(), "", &text)) return false;
    text = LTrimmed(text);
    if (text.empty()) break;
    if (!answer->empty()) answer->push_back('\n');
    *answer += text;
  }
  return true;
}

bool LTerminalQuestions::AskYesNo(const char* question, bool defaultYes, bool* yes) {
  std::string answer;
  auto yesOrNo = [](const std::string& text) {
    const std::string value = LTrimmed(text);
    for (const char* word : {"yes", "y", "no", "n"}) {
      if (strcasecmp(value.c_str(), word) == 0) return std::string();
    }
    return std::string("Please answer yes or no.");
  };
  if (!Ask(question, defaultYes ? "yes" : "no", &answer, yesOrNo)) return false;
  *yes = tolower(static_cast<unsigned char>(LTrimmed(answer)[0])) == 'y';
  return true;
}

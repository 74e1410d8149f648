#pragma once
// Questions asked one a line on the terminal, or answered from standard input one answer a line.
//
// On a terminal an answer that is refused is explained and the question asked again; secrets are
// read with echo off. From standard input (a pipe or a file) every question and its answer are
// shown on standard output, except secrets, and the first refused answer, or the end of the
// answers, ends the run: the caller stores nothing then. An empty answer takes the default shown
// in brackets.
//
// Main thread only; it owns standard input and output while it asks.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class LTerminalQuestions {
 public:
  // Reads from standard input; on a terminal when standard input is one.
  LTerminalQuestions();
  // For tests: answers from in, questions to out, as on a terminal when terminal is true (without
  // echo control).
  LTerminalQuestions(FILE* in, FILE* out, bool terminal);

  bool IsTerminal() const { return m_terminal; }
  // Why the last question failed: the refusal of an answer from standard input, or that the
  // answers ended. Empty while every question was answered.
  const std::string& Failure() const { return m_failure; }

  // A check of an answer: empty when it is accepted, else the message for the user.
  using LCheck = std::function<std::string(const std::string&)>;

  // Asks question (shown with the default in brackets when there is one). False when the answers
  // ended or an answer from standard input was refused.
  bool Ask(const char* question, const std::string& defaultText, std::string* answer, const LCheck& check = nullptr);
  // A secret asked twice: echo off on a terminal, never shown. The two answers must be equal and
  // pass check; on a terminal both are asked again otherwise.
  bool AskSecretTwice(const char* question, const char* again, std::string* answer, const LCheck& check,
                      const char* mismatch);
  // Items numbered from 1 under title; *chosen is the index from 0. defaultIndex from 0.
  bool AskChoice(const char* title, const std::vector<std::string>& items, int defaultIndex, int* chosen);
  // A multi-line answer asked one line at a time ("Address, line 1:", "Address, line 2:" ...) until
  // an empty line or maxLines lines; the lines joined by "\n", trimmed, in *answer.
  bool AskLines(const char* question, int maxLines, std::string* answer);
  // "yes" or "no" (or y / n, any case).
  bool AskYesNo(const char* question, bool defaultYes, bool* yes);
  // A line of information.
  void Say(const char* text);
  void Say(const std::string& text) { Say(text.c_str()); }

 private:
  // A line of input; a secret one is read with echo off, its question (when given) asked after.
  bool ReadLine(std::string* line, bool secret, const char* question = nullptr);
  // Shows a refusal: on a terminal the question is asked again (false); from standard input the
  // run stops (true), the message kept as the failure.
  bool StopsAfter(const std::string& message);

  FILE* m_in;
  FILE* m_out;
  bool m_terminal;
  bool m_echoControl;
  std::string m_failure;
};

#pragma once
// "quillmere -setup": the set-up of the default business and of web access from a terminal, for a
// machine without the desktop windows. It asks what the Quick Start wizard asks, then what the web
// access wizard asks, one question a line with the wizards' texts and defaults, checks every
// answer, and only then stores them through the operations the wizards use.
//
// Without a terminal the answers come on standard input, one a line in the order of the
// questions (an empty line takes the default; passwords are given twice, each on its line); a
// refused answer or answers that end early store nothing. A business that is set up already is
// changed only after a first "yes". "-setup -check" exits 0 when the
// default business has been set up and 1 when it has not.
//
// Main thread only.

class LTerminalQuestions;

// The whole "-setup" command line (items[1] is "-setup"); returns the exit status.
int RunSetupCommand(int count, const char* const* items);
// The questions and the stores, with questions from the given asker.
int RunSetup(LTerminalQuestions& questions);

#pragma once
// "quillmere -webuser add|passwd|disable|enable|delete|list": web accounts managed from a
// terminal, every change through the one web account save (LSaveWebAccount) or delete. Privilege
// and businesses are options; a password is never taken from the command line: it is asked twice
// on the terminal with echo off, or read from standard input as two lines.
//
// Main thread only.

class LTerminalQuestions;

// The whole "-webuser" command line (items[1] is "-webuser"); returns the exit status: 0 done, 1
// refused or failed (the reason on standard error), 2 a wrong command line.
int RunWebUserCommand(int count, const char* const* items);
// The same with passwords asked by questions.
int RunWebUserCommand(int count, const char* const* items, LTerminalQuestions& questions);

#pragma once
// "quillmere -settings list | show PAGE | set PAGE FIELD VALUE [FIELD VALUE...]": the settings of
// the default business and of its user, page by page, from a terminal, for a machine without the
// desktop's options sheet. Every page and field is a row of the settings page table
// (options/settings_pages.h), read and saved through the same operations as the sheet's pages.
//
// A password is never taken from the command line: "set email password" asks it twice on the
// terminal with echo off, or reads it from standard input as two lines; "show" never shows it.
//
// Main thread only.

class LTerminalQuestions;

// The whole "-settings" command line (items[1] is "-settings"); returns the exit status: 0 done, 1
// refused or failed (the reason on standard error), 2 a wrong command line.
int RunSettingsCommand(int count, const char* const* items);
// The same with a secret asked by questions.
int RunSettingsCommand(int count, const char* const* items, LTerminalQuestions& questions);

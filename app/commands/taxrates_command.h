#pragma once
// "quillmere -taxrates [add | change N | delete N... | default N | reset COUNTRY [REGION]]": the
// default business's tax rates listed and edited from a terminal, every change through the
// operations of the options sheet's Tax Rates page (options/tax_rates.h). Without an argument it
// lists the rates. A new or changed rate's name, percentage (or the two rates it combines) and
// accounts are asked one a line, with what the rate holds now as the defaults; without a terminal
// the answers come on standard input, one a line.
//
// Main thread only.

class LTerminalQuestions;

// The whole "-taxrates" command line (items[1] is "-taxrates"); returns the exit status: 0 done, 1
// refused or failed (the reason on standard error), 2 a wrong command line.
int RunTaxRatesCommand(int count, const char* const* items);
// The same with the questions asked by questions.
int RunTaxRatesCommand(int count, const char* const* items, LTerminalQuestions& questions);

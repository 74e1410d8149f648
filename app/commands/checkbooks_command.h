#pragma once
// "quillmere -checkbooks [BUSINESS] [-repair]": checks the books of the default business, or of
// the further business BUSINESS (its folder name under MultiBus, or a folder that resolves to a
// business), and prints every broken invariant (contacts/book_checks.h), changing nothing. Exit
// status 0 when all hold, 1 when one is broken, 2 for a usage error or a business that cannot be
// opened. With -repair it then rebuilds what can be rebuilt, says what it cannot, and checks
// again: the exit status is that of the second check.

int RunCheckBooksCommand(int count, const char* const* items);

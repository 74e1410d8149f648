#pragma once
// The login name of the user running the program: LOGNAME, else USER, else empty. It names the
// user in ledger postings and in the VAT client's user identifiers.
//
// Thread safety: reads the environment; callers must not change it at the same time.
const char* LOsLoginName();

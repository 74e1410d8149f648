#pragma once
// The login name of the user running the program: LOGNAME, else USER, else empty. It names the
// user in ledger postings and in the VAT client's user identifiers.
//
// Thread safety: reads the environment; callers must not change it at the same time.
const char* LOsLoginName();
// The login name the account database gives the real user id of the process (getpwuid_r), which
// the environment cannot change; empty when the database has none.
const char* LOsAccountLoginName();

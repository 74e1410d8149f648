#pragma once
// The report pages: the report menu ("reports", every report of the business in its fixed order),
// the parameter forms ("reportperiod" for a period with its customers, account, customer, previous
// period and sort choice; "reportdate" and "reportdatef" for the balance sheet as at a date;
// "reportperiod1", an account and a date, which no menu links to) and the consolidated statements
// over several businesses ("consolreport").
//
// A form stores its choices as a session value (periodReport, dateReport, consReport) and sends
// the browser through the download page to the report endpoint (web/actions/report_actions.h).
// Reports only read the books, so the forms are open to viewers; the consolidated page stores the
// currencies and rates it was given only for a user who may change data, from a form answer with
// the session's token.
//
// Thread safety: the handlers run on the connection thread of their request.

class LWebPageRegistry;

void LRegisterReportPages(LWebPageRegistry& registry);

# The CTest patterns of two groups of tests, for a developer who runs a part of the suite (ctest -R or
# -E "$browser"). The tests that drive a real browser, each against its own service:
# shellcheck disable=SC2034
browser='^((OAuthTest|WebAccessWizardBrowserTest|SignInWindowTest|VatClientTest|SalesBrowserTest|CreditsBrowserTest|PurchasesBrowserTest|PurchaseWindowsParityBrowserTest|LedgerWindowsParityBrowserTest|CashWindowsParityBrowserTest|FormEditsBrowserTest|WebLookBrowserTest|LedgerBrowserTest|BudgetsMileageBrowserTest|ReportsBrowserTest|ReconciliationBrowserTest)\.|(Pages|Setup|ItemTable|ReportPeers|HostileHtml)Test\.Chromium)'
# The sweeps that stop a process at every write of a recording and check what recovery finds. They
# test the order of the store's system calls, which an optimised build keeps, so CI runs them in the
# test build only.
# The store fault sweeps at every call (*FaultSweepTest.*AtEveryCall) take longer still: they
# skip unless QM_STORE_SWEEPS=every. A build with -DQM_EVERY_CALL_SWEEPS=ON registers them with it set
# under the label store_sweeps (then ctest -L store_sweeps); or by hand:
#   QM_STORE_SWEEPS=every ctest -R "$store_sweeps"
store_sweeps='^[A-Za-z]*FaultSweepTest\.[A-Za-z]*AtEveryCall$'
sweeps='^(RecordingCrashPointsTest\.|ServiceKillTest\.|[A-Za-z]*Test\.A[A-Za-z]*StoppedAtAnyCall|[A-Za-z]*Test\.A[A-Za-z]*KilledAtAnyRename)'

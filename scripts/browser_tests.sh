# The CTest pattern of the tests that drive a real browser, sourced by the test command and CI:
# they run alone, since a browser starved of CPU by the rest of the suite can miss its time-outs.
# shellcheck disable=SC2034
browser='^((OAuthTest|VatClientTest|SalesBrowserTest|CreditsBrowserTest|PurchasesBrowserTest|FormEditsBrowserTest|WebLookBrowserTest)\.|(Pages|Setup|ItemTable|ReportPeers)Test\.Chromium)'

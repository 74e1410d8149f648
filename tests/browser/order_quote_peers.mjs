// A sales clerk in Debian's Chromium beside the desktop program on the same books. "enter" records
// on the edit pages the order and the quote that the desktop test types into its windows: for
// Harbour Cafe, three of the item LAMP. "convert" turns the recorded quote QUOTE into a sales order
// from the quote list's Create Order. Prints one JSON object of what it saw; screenshots of the
// pages go to the folder.
//
// Usage: node order_quote_peers.mjs BASE_URL SCREENSHOT_FOLDER enter
//        node order_quote_peers.mjs BASE_URL SCREENSHOT_FOLDER convert QUOTE
import { chromium } from './browser.mjs';
import { logOn, screenshot } from './clerk.mjs';

const [base, shots, mode, quote] = process.argv.slice(2);
const seen = { recorded: [], dialogs: [] };
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
page.setDefaultTimeout(20000);
page.on('dialog', async (dialog) => { seen.dialogs.push(dialog.message()); await dialog.accept(); });
page.on('pageerror', (error) => { seen.scriptError = String(error); });

async function type(id, text) {
  await page.fill(`[id="${id}"]`, text);
  await page.press(`[id="${id}"]`, 'Tab');
}

try {
  seen.afterLogon = await logOn(page, base, 'user@example.com');
  if (mode === 'enter') {
    for (const kind of ['order', 'quote']) {
      // The customer's details answer only once the line's totals have been asked for, as on a
      // busy server: the totals request must not cancel them.
      let totalsAsked;
      const totals = new Promise((resolve) => { totalsAsked = resolve; });
      const onRequest = (request) => { if (request.url().includes('/pdltaxselchange')) totalsAsked(); };
      page.on('request', onRequest);
      await page.route('**/cbcustselchange?**', async (route) => {
        await totals;
        await route.continue().catch(() => {});  // a request the page cancelled meanwhile
      });
      await page.goto(`${base}/${kind}prop?onok=${kind}list&oncancel=${kind}list&type=recorded`);
      await type('109', 'Harbour Cafe');
      await page.click('[id="148"]');
      await page.waitForSelector('[id="400"]');
      await type('401', 'LAMP');
      await type('400', '3');
      // The clerk records once the customer's address is shown.
      await page.waitForFunction(() => document.getElementById('130').value !== '');
      await page.unroute('**/cbcustselchange?**');
      page.off('request', onRequest);
      await screenshot(page, shots, `sales-peers-${kind}`);
      await Promise.all([page.waitForURL(`**/${kind}list**`), page.click('input[name=submit][value="Record"]')]);
      seen.recorded.push(kind);
    }
  } else {
    await page.goto(base + '/quotelist?type=recorded&filterperiod=0&filtercustomer=All');
    const row = page.locator('tr', { has: page.locator(`td:text-is("${quote}")`) }).first();
    await Promise.all([page.waitForURL('**/orderlist**'), row.locator('input[title="Create Order"]').click()]);
    seen.afterCreateOrder = new URL(page.url()).pathname;
    await screenshot(page, shots, 'sales-peers-converted');
  }
} catch (error) {
  seen.error = String(error);
  await screenshot(page, shots, `sales-peers-${mode}-failure`).catch(() => {});
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

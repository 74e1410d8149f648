// Plays a sales clerk in Debian's Chromium against a running service: logs on, enters an invoice
// on the edit page for a customer the books do not have yet (two item rows typed by code), records
// it with "Record and Pay", pays part of it on the pay page, finds it in the invoice list with
// what is still due and opens its print view. Prints one JSON object of what it saw; screenshots of each page go to the
// folder.
//
// Usage: node invoice_entry.mjs BASE_URL SCREENSHOT_FOLDER
import { chromium } from './browser.mjs';
import { screenshot } from './clerk.mjs';

const [base, shots] = process.argv.slice(2);
const seen = {};
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
const page = await context.newPage();
const dialogs = [];
page.on('dialog', async (dialog) => { dialogs.push(dialog.message()); await dialog.accept(); });
page.on('pageerror', (error) => { seen.scriptError = String(error); });
const save = (name) => screenshot(page, shots, name);
const value = (id) => page.inputValue(`[id="${id}"]`);
async function type(id, text) {
  await page.fill(`[id="${id}"]`, text);
  await page.press(`[id="${id}"]`, 'Tab');
}

try {
  page.setDefaultTimeout(15000);
  await page.goto(base + '/');
  await page.fill('[id="101"]', 'user@example.com');
  await page.fill('[id="102"]', 'secret1-long');
  await Promise.all([page.waitForNavigation(), page.click('[id="54546"]')]);
  seen.afterLogon = new URL(page.url()).pathname;

  await page.goto(base + '/invoiceprop');
  seen.title = await page.title();
  await type('109', 'Cedar Lane Cafe');
  await page.fill('[id="130"]', '12 Cedar Lane\nMillbrook');
  await page.click('[id="148"]');
  await type('401', 'BOLT');
  await type('400', '4');
  await page.click('[id="148"]');
  await type('411', 'LABOUR');
  const rows = [];
  for (const base of [400, 410])
    rows.push([await value(base + 1), await value(base + 2), await value(base + 3), await value(base + 6)].join('|'));
  seen.rows = rows.join(';');
  await page.waitForFunction(() => document.getElementById('textt').innerText == 'Total:$55.00', null, { timeout: 5000 })
    .catch(() => {});
  seen.total = await page.locator('#textt').innerText();
  await save('invoice-entry');

  await Promise.all([page.waitForURL('**/invoicepay**'), page.click('input[name=submit][value="Record and Pay"]')]);
  seen.payPage = new URL(page.url()).pathname;
  const number = new URL(page.url()).searchParams.get('id');
  seen.offered = await value('1000');
  await page.fill('[id="1000"]', '20.00');
  await save('invoice-entry-pay');
  await Promise.all([page.waitForURL('**/invoicelist**'), page.click('[id="54546"]')]);

  await page.goto(base + '/invoicelist?type=recorded&filterperiod=0&filtercustomer=All');
  const row = page.locator('tr', { has: page.locator('td:text-is("Cedar Lane Cafe")') });
  seen.listRow = (await row.count()) ? (await row.first().innerText()).replace(/\s+/g, ' ').trim() : null;
  await save('invoice-entry-list');
  // The print view shows the totals the printed invoice shows: what was paid and what is left.
  await page.goto(`${base}/invoiceprintview?type=recorded&key=${encodeURIComponent(number)}`);
  // The totals stand as a cell of labels, a line each, beside a cell of amounts.
  seen.printTotals = await page.evaluate(() => {
    const cells = Array.from(document.querySelectorAll('.printedinvoice td')).filter((td) => !td.querySelector('td'));
    const at = cells.findIndex((td) => /^Total$/m.test(td.innerText) && /^Balance Due$/m.test(td.innerText));
    if (at < 0 || at + 1 >= cells.length) return [];
    const amounts = cells[at + 1].innerText.split('\n');
    return cells[at].innerText.split('\n').map((label, i) => `${label.trim()} ${(amounts[i] || '').trim()}`);
  });
  await save('invoice-entry-print-view');
  seen.dialogs = dialogs;
} catch (error) {
  seen.error = String(error);
  await save('invoice-entry-failure').catch(() => {});
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

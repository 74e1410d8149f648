// Plays a clerk in Debian's Chromium against a running service: makes a credit note from a
// recorded invoice, raises its amount and records it applied to that invoice; records a second
// invoice on the invoice page and takes the credit that is left when the page asks; then records a
// customer payment that spreads over three open invoices, finds it in the payment list and deletes
// it after the question. Prints one JSON object of what it saw; screenshots go to the folder.
//
// Usage: node credits.mjs BASE_URL SCREENSHOT_FOLDER FIRST_INVOICE
import { chromium } from './browser.mjs';
import { logOn as logOnAs, screenshot } from './clerk.mjs';

const [base, shots, firstInvoice] = process.argv.slice(2);
const seen = { scriptErrors: [] };
setTimeout(() => { console.log(JSON.stringify({ ...seen, error: 'the browser run took too long' })); process.exit(3); },
  600000).unref();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
const page = await context.newPage();
page.on('pageerror', (error) => seen.scriptErrors.push(String(error)));
page.on('dialog', async (dialog) => { await dialog.accept(); });

const text = async (locator) => ((await locator.count()) ? (await locator.first().innerText()).replace(/\s+/g, ' ').trim() : null);
const rowOf = (cellText) => page.locator('table.hltbl tr, table.webtable tr', { has: page.locator(`td:text-is("${cellText}")`) });
const save = (name) => screenshot(page, shots, name);
const logOn = (email) => logOnAs(page, base, email);

try {
  page.setDefaultTimeout(15000);
  seen.afterLogon = await logOn('user@example.com');

  // A credit note made from the first invoice, for more than the invoice owes, recorded and applied.
  await page.goto(base + '/creditnotelist?type=recorded&filterperiod=0&filtercustomer=All');
  await Promise.all([page.waitForNavigation(), page.click('button:has-text("Add New Credit Note")')]);
  seen.creditForm = await page.title();
  await Promise.all([page.waitForURL(/invoiceid=/), page.selectOption('[id="110"]', { label: firstInvoice })]);
  seen.takenCustomer = await page.inputValue('[id="109"]');
  seen.takenLine = await page.inputValue('[id="402"]');
  await page.fill('[id="403"]', '100.00');
  await page.locator('[id="403"]').press('Tab');
  await page.waitForFunction(() => document.getElementById('textt').innerText.indexOf('100.00') >= 0, null,
    { timeout: 5000 }).catch(() => {});
  seen.creditTotal = await text(page.locator('#textt'));
  await save('credit-note-form');
  await Promise.all([page.waitForURL('**/creditnotelist**'), page.click('input[name=submit][value="Record and Apply"]')]);
  seen.creditAfterRecord = await text(rowOf('Acme'));
  await save('credit-note-list');

  // A second invoice on the invoice page: the page asks about the credit left, and takes it.
  await page.goto(base + '/invoiceprop');
  await page.locator('[id="109"]').fill('Acme');
  await page.locator('[id="109"]').dispatchEvent('change');
  await page.click('[id="148"]');
  await page.locator('[id="401"]').fill('SVC');
  await page.locator('[id="401"]').press('Tab');
  await page.waitForFunction(() => document.getElementById('403').value.indexOf('30.00') >= 0, null, { timeout: 5000 })
    .catch(() => {});
  await page.click('input[name=submit][value=Record]');
  await page.waitForSelector('#questionBox');
  seen.creditQuestion = await text(page.locator('#questionBox p'));
  await save('invoice-credit-question');
  await Promise.all([page.waitForURL('**/invoicelist**'), page.click('#questionBox input[value="Apply Credit"]')]);
  await page.goto(base + '/creditnotelist?type=all&filterperiod=0&filtercustomer=All');
  seen.creditAfterSecond = await text(rowOf('Acme'));
  await save('credit-note-list-applied');

  // A payment of Brook's spread over its three open invoices, oldest due first.
  await page.goto(base + '/paymentlist?filterperiod=0&filtercustomer=All');
  await Promise.all([page.waitForNavigation(), page.click('button:has-text("Apply Payment")')]);
  seen.paymentForm = await page.title();
  await page.selectOption('[id="1005"]', { label: 'Brook' });
  await page.waitForFunction(() => document.getElementsByName('1002')[0].value != '', null, { timeout: 5000 })
    .catch(() => {});
  seen.offeredBalance = await page.inputValue('[id="1002"]');
  await page.fill('[id="1002"]', '80.00');
  await page.fill('[id="1008"]', 'Transfer 42');
  await save('payment-form');
  await Promise.all([page.waitForURL('**/paymentlist**'), page.click('[id="54546"]')]);
  seen.paymentRow = await text(rowOf('Brook'));
  await save('payment-list');
  await page.goto(base + '/invoicelist?type=recorded&filterperiod=0&filtercustomer=Brook');
  seen.brookInvoices = (await page.locator('table.hltbl tr, table.webtable tr').allInnerTexts())
    .map((t) => t.replace(/\s+/g, ' ').trim()).filter((t) => t.includes('Brook'));
  await save('invoice-list-paid');

  // The payment reversed from its list: the question, then the posted answer.
  await page.goto(base + '/paymentlist?filterperiod=0&filtercustomer=All');
  await Promise.all([page.waitForNavigation(), rowOf('Brook').locator('a[href^="paymentdelete"]').first().click()]);
  seen.deleteQuestion = await text(page.locator('.questiontext'));
  await save('payment-delete-question');
  await Promise.all([page.waitForURL('**/paymentlist**'), page.click('input[type=submit][value="Yes, delete it"]')]);
  seen.paymentRowsAfterDelete = await rowOf('Brook').count();
  await page.goto(base + '/invoicelist?type=recorded&filterperiod=0&filtercustomer=Brook');
  seen.brookInvoicesAfter = (await page.locator('table.hltbl tr, table.webtable tr').allInnerTexts())
    .map((t) => t.replace(/\s+/g, ' ').trim()).filter((t) => t.includes('Brook'));
  await save('invoice-list-reversed');
} catch (error) {
  seen.error = String(error);
  await save('failure').catch(() => {});
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

// Plays two sales clerks in Debian's Chromium against a running service: the first turns a
// recorded quote into a sales order and the order into an invoice from the lists' buttons, reloads
// the result and opens the order's edit page, records a new order with an item code the Items list
// lacks and answers yes to adding it, and saves an invoice as recurring through its schedule page;
// then both, in two browser contexts at once, run the
// same due recurring invoice from the recurring list. Prints one JSON object of what it saw;
// screenshots of each page go to the folder.
//
// Usage: node orders.mjs BASE_URL SCREENSHOT_FOLDER QUOTE_NUMBER SCHEDULE_NUMBER
import { chromium } from './browser.mjs';
import { logOn, screenshot } from './clerk.mjs';

const [base, shots, quote, schedule] = process.argv.slice(2);
const seen = { dialogs: [] };
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

async function clerk() {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.setDefaultTimeout(20000);
  page.on('dialog', async (dialog) => { seen.dialogs.push(dialog.message()); await dialog.accept(); });
  await logOn(page, base, 'user@example.com');
  return page;
}
const text = (s) => s.replace(/\s+/g, ' ').trim();
async function rowOf(page, number) {
  const row = page.locator('tr', { has: page.locator(`td:text-is("${number}")`) });
  return (await row.count()) ? text(await row.first().innerText()) : null;
}
const save = (page, name) => screenshot(page, shots, name);
async function tableNumbers(page, column) {
  return page.$$eval('table.webtable tr, table.hltbl tr', (rows, c) => rows.slice(1).map((r) => r.cells[c] ?
    r.cells[c].textContent.trim() : '').filter((t) => t && t !== 'There are no items in this list'), column);
}

let first;
try {
  first = await clerk();
  await first.goto(base + '/quotelist?type=recorded&filterperiod=0&filtercustomer=All');
  seen.quoteRow = await rowOf(first, quote);
  await save(first, 'quote-list');
  const quoteRow = first.locator('tr', { has: first.locator(`td:text-is("${quote}")`) }).first();
  await Promise.all([first.waitForURL('**/orderlist**'), quoteRow.locator('input[title="Create Order"]').click()]);
  seen.afterCreateOrder = new URL(first.url()).pathname;
  await first.goto(base + '/orderlist?type=recorded&filterperiod=0&filtercustomer=All');
  const orders = await tableNumbers(first, 1);
  seen.orders = orders;
  const order = orders[0];
  seen.orderRow = await rowOf(first, order);
  await save(first, 'order-list');
  const orderRow = first.locator('tr', { has: first.locator(`td:text-is("${order}")`) }).first();
  await Promise.all([first.waitForURL('**/invoicelist**'), orderRow.locator('input[title="Create Invoice"]').click()]);
  seen.afterCreateInvoice = new URL(first.url()).pathname;
  await first.reload();
  await first.goto(base + '/invoicelist?type=recorded&filterperiod=0&filtercustomer=All');
  seen.invoicesAfterConversion = await tableNumbers(first, 1);
  await save(first, 'invoice-list-converted');
  await first.goto(base + '/orderlist?type=recorded&filterperiod=0&filtercustomer=All');
  seen.orderCreateInvoiceButtons = await first.locator('input[title="Create Invoice"]').count();
  await first.goto(base + '/quotelist?type=recorded&filterperiod=0&filtercustomer=All');
  seen.quoteButtonsAfter = await first.locator('input[title="Create Order"], input[title="Create Invoice"]').count();
  await first.goto(base + '/orderprop?type=recorded&id=' + encodeURIComponent(order) + '&oldrate=false');
  seen.orderForm = await first.title();
  seen.orderCustomer = await first.inputValue('[id="109"]');
  seen.orderFirstRow = await first.inputValue('[id="402"]');
  await save(first, 'order-edit');

  // A new order with an item code the Items list lacks: recorded, the question answered yes, and
  // the item is in the item list.
  await first.goto(base + '/orderprop?onok=orderlist&oncancel=orderlist&type=recorded');
  await first.fill('[id="109"]', 'Acme');
  await first.press('[id="109"]', 'Tab');
  await first.click('[id="148"]');
  for (const [id, value] of [['401', 'PLANTER'], ['402', 'Terracotta planter'], ['403', '12.50'], ['400', '2']]) {
    await first.fill(`[id="${id}"]`, value);
    await first.press(`[id="${id}"]`, 'Tab');
  }
  await save(first, 'order-new-item');
  await Promise.all([first.waitForURL('**/orderitemssave**'), first.click('input[name=submit][value="Record"]')]);
  seen.itemsQuestion = text(await first.locator('.questiontext').first().innerText());
  await save(first, 'order-items-question');
  await Promise.all([first.waitForURL('**/orderlist**'), first.click('input[type=submit][value="Yes"]')]);
  seen.afterItemsYes = new URL(first.url()).pathname;
  await first.goto(base + '/itemlist');
  const itemRow = first.locator('tr', { has: first.locator('a:text-is("PLANTER")') });
  seen.itemRow = (await itemRow.count()) ? text(await itemRow.first().innerText()) : null;
  await save(first, 'item-list-new-item');

  // An invoice saved as recurring goes on to its schedule page, whose Record makes the schedule.
  await first.goto(base + '/invoiceprop?onok=invoicelist&oncancel=invoicelist&type=recorded');
  await first.fill('[id="109"]', 'Acme');
  await first.press('[id="109"]', 'Tab');
  await first.click('[id="148"]');
  for (const [id, value] of [['402', 'Window cleaning'], ['403', '15.00'], ['400', '1']]) {
    await first.fill(`[id="${id}"]`, value);
    await first.press(`[id="${id}"]`, 'Tab');
  }
  await Promise.all([first.waitForURL('**/invoiceschedulesave**'),
    first.click('input[name=submit][value="Save as Recurring"]')]);
  seen.scheduleTitle = await first.title();
  const nextWeek = new Date(Date.now() + 7 * 86400000);
  const pad = (n) => String(n).padStart(2, '0');
  seen.scheduleStart = `${nextWeek.getFullYear()}-${pad(nextWeek.getMonth() + 1)}-${pad(nextWeek.getDate())}`;
  await first.fill('[id="141"]', seen.scheduleStart);
  await first.selectOption('[id="142"]', { label: 'Quarterly' });
  await save(first, 'invoice-schedule');
  await Promise.all([first.waitForURL('**/invoicelist**'), first.click('input[name=submit][value="Record"]')]);
  seen.afterSchedule = new URL(first.url()).search;
  await first.goto(base + '/invoicelist?type=recurring&filtercustomer=All');
  seen.recurringRefs = await tableNumbers(first, 1);
  await save(first, 'recurring-list-new-schedule');

  // The same due schedule run from two sessions at once.
  const second = await clerk();
  for (const page of [first, second]) {
    await page.goto(base + '/invoicelist?type=recurring&filtercustomer=All');
    const row = page.locator('tr', { has: page.locator(`td:text-is("${schedule}")`) }).first();
    await row.locator('input[type=checkbox]').check();
  }
  seen.recurringRowBefore = await rowOf(first, schedule);
  await save(first, 'recurring-list-before');
  await Promise.all([
    first.waitForURL('**/invoicelist?type=recurring'), second.waitForURL('**/invoicelist?type=recurring'),
    first.click('button:has-text("Run Selected Invoice")'), second.click('button:has-text("Run Selected Invoice")'),
  ]);
  await first.waitForLoadState('load');
  seen.recurringRowAfter = await rowOf(first, schedule);
  await save(first, 'recurring-list-after');
  await first.goto(base + '/invoicelist?type=recorded&filterperiod=0&filtercustomer=All');
  seen.invoicesAfterRun = await tableNumbers(first, 1);
  await save(first, 'invoice-list-after-run');
} catch (error) {
  seen.error = String(error);
  if (first) await save(first, 'failure').catch(() => {});
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

// Plays a sales clerk in Debian's Chromium against a running service: logs on, adds a customer and
// an item, finds a recorded invoice in the list with what is due and opens it from the row's menu
// of actions at 1280x900, pays part of it, filters the list
// to this month; a page of another site then tries to delete the invoice; then a viewer looks at
// the list and tries to save an item. Prints one JSON object of what it saw; screenshots of each
// page go to the folder.
//
// Usage: node sales.mjs BASE_URL SCREENSHOT_FOLDER INVOICE_NUMBER
import { chromium } from './browser.mjs';
import { logOn as logOnAs, screenshot } from './clerk.mjs';

const [base, shots, invoice] = process.argv.slice(2);
const seen = {};
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
const page = await context.newPage();
const dialogs = [];
page.on('dialog', async (dialog) => { dialogs.push(dialog.message()); await dialog.accept(); });

const logOn = (email) => logOnAs(page, base, email);
// The text of the invoice's row of the list table.
async function invoiceRow() {
  const row = page.locator('tr', { has: page.locator(`td:text-is("${invoice}")`) });
  return (await row.count()) ? (await row.first().innerText()).replace(/\s+/g, ' ').trim() : null;
}
const save = (name) => screenshot(page, shots, name);

try {
  page.setDefaultTimeout(15000);
  seen.afterLogon = await logOn('user@example.com');

  await page.goto(base + '/customerlist');
  await Promise.all([page.waitForNavigation(), page.click('button:has-text("Add New Customer")')]);
  seen.customerForm = await page.title();
  await page.fill('[id="2001"]', 'Brook & Sons');
  await page.fill('[id="2004"]', '4 Mill Lane\nHaverford');
  await page.fill('[id="2008"]', 'accounts@brook.example');
  await save('customer-form');
  await Promise.all([page.waitForURL('**/customerlist'), page.click('[id="54546"]')]);
  seen.customerListed = await page.locator('a:text-is("Brook & Sons")').count();
  await save('customer-list');

  await page.goto(base + '/itemlist');
  await Promise.all([page.waitForNavigation(), page.click('button:has-text("Add New Item")')]);
  await page.fill('[id="101"]', 'BOLT');
  await page.fill('[id="102"]', 'Steel bolt, 10 mm');
  await page.fill('[id="103"]', '2.50');
  await page.fill('[id="104"]', '1.00');
  await page.check('[id="301"]');
  await page.fill('[id="302"]', '40');
  await save('item-form');
  await Promise.all([page.waitForURL('**/itemlist'), page.click('[id="54546"]')]);
  seen.itemRow = (await page.locator('tr', { has: page.locator('a:text-is("BOLT")') }).first().innerText())
    .replace(/\s+/g, ' ').trim();
  await save('item-list');

  await page.goto(base + '/invoicelist?type=recorded&filterperiod=0&filtercustomer=All');
  seen.rowBefore = await invoiceRow();
  // The row's links, put into its cells by the list's script from the table's template.
  const listed = page.locator('tr', { has: page.locator(`td:text-is("${invoice}")`) }).first();
  seen.rowLinks = await listed.locator('a.i').evaluateAll((links) => links.map((a) => a.title + ' ' + a.getAttribute('href')));
  await save('invoice-list');
  // At 1280x900 the list fits the screen, and a row's actions are its menu, in view and opened
  // in view.
  await page.setViewportSize({ width: 1280, height: 900 });
  const fits = () => page.evaluate(() => {
    const box = document.querySelector('.tablebox');
    return document.documentElement.scrollWidth <= window.innerWidth && (!box || box.scrollWidth <= box.clientWidth);
  });
  const inView = (locator) => locator.evaluate((e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.left >= 0 && r.right <= window.innerWidth;
  });
  const actions = listed.locator('details.rowmenu > summary');
  seen.rowActionsAt1280 = { fits: await fits(), menuInView: await inView(actions) };
  await actions.click();
  const items = listed.locator('.rowmenulist a');
  seen.rowActionsAt1280.items = await items.evaluateAll((links) => links.map((a) => a.textContent));
  seen.rowActionsAt1280.itemsInView = (await Promise.all((await items.all()).map(inView))).every(Boolean);
  await save('invoice-list-row-menu');
  await Promise.all([page.waitForURL('**/invoiceprop**'), items.filter({ hasText: 'Edit Invoice' }).click()]);
  seen.rowActionsAt1280.edit = new URL(page.url()).pathname;
  await page.setViewportSize({ width: 1280, height: 800 });

  await page.goto(base + '/invoicepay?id=' + encodeURIComponent(invoice));
  seen.offered = await page.inputValue('[id="1000"]');
  seen.chequeNumberDisabled = await page.isDisabled('[id="2101"]');
  await page.fill('[id="1000"]', '40.00');
  await save('invoice-pay');
  await Promise.all([page.waitForURL('**/invoicelist**'), page.click('[id="54546"]')]);
  seen.afterPay = new URL(page.url()).pathname + new URL(page.url()).search;
  await page.goto(base + '/invoicelist?type=recorded&filterperiod=0&filtercustomer=All');
  seen.rowAfter = await invoiceRow();

  // This month through the filter bar: the choice is stored and the list reloads with it.
  await Promise.all([page.waitForURL('**filterperiod=6**'), page.selectOption('[id="102"]', { index: 6 })]);
  seen.monthUrl = new URL(page.url()).search;
  seen.monthRow = await invoiceRow();
  seen.startDate = await page.inputValue('[id="103"]');
  await save('invoice-list-month');

  // A page of another site posts the delete's answer with the user's cookie in the browser.
  await page.route('http://other.example/**', (route) => route.fulfill({
    contentType: 'text/html',
    body: `<form id=f method=post action="${base}/invoicedelete"><input name=id value="${invoice}">` +
      '<input name=confirmed value=yes><input name=csrftoken value=guess></form>' +
      '<script>document.getElementById("f").submit()</script>',
  }));
  const crossSite = page.waitForResponse((r) => r.url().startsWith(base + '/invoicedelete'));
  await page.goto('http://other.example/attack');
  seen.crossSiteStatus = (await crossSite).status();

  await page.goto(base + '/main');
  await Promise.all([page.waitForURL('**/logoff'), page.click('button.toptext:has-text("Log Off")')]);
  seen.viewerAfterLogon = await logOn('viewer@example.com');
  await page.goto(base + '/invoicelist?type=recorded&filterperiod=0&filtercustomer=All');
  seen.viewerRow = await invoiceRow();
  seen.viewerDeleteLinks = await page.locator('a[href^="invoicedelete"]').count();
  seen.viewerAddButtons = await page.locator('button:has-text("Add New Invoice")').count();
  await save('invoice-list-viewer');
  await page.goto(base + '/itemprop?id=BOLT');
  seen.viewerSaveDisabled = await page.isDisabled('[id="54546"]');
  await save('item-form-viewer');
  // The viewer's own page posts a change with the session's form token.
  seen.viewerPost = await page.evaluate(async () => {
    const token = document.getElementsByName('csrftoken')[0].value;
    const body = new URLSearchParams({ id: 'BOLT', 101: 'BOLT', 102: 'Changed', 103: '9.99', 104: '1', csrftoken: token,
      submit: 'Save Changes' });
    const reply = await fetch('itemprop', { method: 'POST', body });
    return reply.status;
  });
  seen.dialogs = dialogs;
} catch (error) {
  seen.error = String(error);
  await save('failure').catch(() => {});
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

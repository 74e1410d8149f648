// Plays a purchases clerk in Debian's Chromium against a running service: adds a supplier and sets
// its opening balance; pays a supplier's two bills in two parts (spread over the oldest first, then
// the rest of the later bill named), and is refused a payment above what a named bill owes; adds an
// account, renumbers it and an account with postings, deletes the new one after the question and
// is refused the used one; a supplier's balance looked up late does not replace the one chosen
// after it. Meanwhile a viewer's session looks at the same pages without their
// controls and is refused a change; then two sessions pay one supplier at the same moment; last a
// purchase order of an item typed into the item table is recorded and a bill made from it. Each
// page is kept as a screenshot at 1280 and at 390 pixels wide. Prints one JSON object of what it
// saw.
//
// Usage: node purchases.mjs BASE_URL SCREENSHOT_FOLDER LATER_BILL ORDER_NUMBER
import { chromium } from './browser.mjs';
import { logOn, screenshot } from './clerk.mjs';

const [base, shots, laterBill, orderNumber] = process.argv.slice(2);
const seen = { scriptErrors: [] };
setTimeout(() => { console.log(JSON.stringify({ ...seen, error: 'the browser run took too long' })); process.exit(3); },
  600000).unref();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const kPhone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148';

async function session(email, options = { viewport: { width: 1280, height: 900 } }) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  page.setDefaultTimeout(20000);
  page.on('pageerror', (error) => seen.scriptErrors.push(String(error)));
  page.on('dialog', async (dialog) => { await dialog.accept(); });
  await logOn(page, base, email);
  return page;
}
const text = async (locator) => ((await locator.count()) ? (await locator.first().innerText()).replace(/\s+/g, ' ').trim() : null);
const rowOf = (page, cellText) => page.locator('table.hltbl tr, table.webtable tr', { has: page.locator(`td:text-is("${cellText}")`) });
const linkRowOf = (page, linkText) => page.locator('table.hltbl tr, table.webtable tr', { has: page.locator(`a:text-is("${linkText}")`) });
// Runs ACTION, which makes the form look up the amount (the supplier's balance, what a bill owes),
// and waits until the form has its last look-up's reply: until then it marks the amount field busy.
// A look-up that does not come back fails the run saying so.
async function lookedUp(page, what, action) {
  await action();
  await page.waitForFunction(() => !document.getElementsByName('1002')[0].hasAttribute('aria-busy'))
    .catch(() => { throw new Error(`the look-up of ${what} never came back`); });
}
// A payment of the supplier on the bill payment form; the page it led to, or the error it showed.
async function pay(page, supplier, amount, bill = '') {
  await page.goto(base + '/billpaymentprop');
  await lookedUp(page, `${supplier}'s balance`, () => page.selectOption('[id="1005"]', { label: supplier }));
  if (bill) {
    await page.fill('[id="1004"]', bill);
    await lookedUp(page, `what bill ${bill} owes`, () => page.locator('[id="1004"]').blur());
  }
  const offered = await page.inputValue('[id="1002"]');
  await page.fill('[id="1002"]', amount);
  await page.fill('[id="1008"]', 'T-' + amount);
  const moved = page.waitForURL('**/billpaymentlist**', { timeout: 20000 }).then(() => 'recorded');
  const refused = page.waitForSelector('#invalidTag, #errorTag', { timeout: 20000 }).then(async (tag) => (await tag.innerText()).trim());
  await page.click('[id="54546"]');
  return { offered, result: await Promise.race([moved, refused]) };
}

try {
  const clerk = await session('user@example.com');
  const viewer = await session('viewer@example.com');
  const save = (name) => screenshot(clerk, shots, name);

  // A new supplier, then its opening balance on the information form.
  await clerk.goto(base + '/supplierlist');
  await Promise.all([clerk.waitForNavigation(), clerk.click('button:has-text("Add New Supplier")')]);
  seen.supplierForm = await clerk.title();
  await clerk.fill('[id="2001"]', 'Brook Supplies');
  await clerk.fill('[id="2004"]', '4 Mill Lane\nHaverford');
  await clerk.fill('[id="2008"]', 'accounts@brook.example');
  await save('supplier-form');
  await Promise.all([clerk.waitForURL('**/supplierlist'), clerk.click('[id="54546"]')]);
  await Promise.all([clerk.waitForNavigation(), clerk.click('a:text-is("Brook Supplies")')]);
  await Promise.all([clerk.waitForNavigation(), clerk.click('a:text-is("Additional Info")')]);
  await clerk.fill('[id="2001"]', '25.00');
  await save('supplier-info');
  await Promise.all([clerk.waitForURL('**/supplierlist'), clerk.click('[id="54546"]')]);
  seen.brookRow = await text(linkRowOf(clerk, 'Brook Supplies'));
  await save('supplier-list');

  // The viewer's session at the same time: the same list without its controls, a form it cannot save.
  await viewer.goto(base + '/supplierlist');
  seen.viewerAddButtons = await viewer.locator('button:has-text("Add New Supplier")').count();
  seen.viewerDeleteLinks = await viewer.locator('a[href^="supplierdelete"]').count();
  await viewer.goto(base + '/billpaymentprop');
  await viewer.waitForLoadState('load');
  seen.viewerRecordDisabled = await viewer.locator('[id="54546"]').isDisabled();
  seen.viewerPost = await viewer.evaluate(async () => {
    const token = document.getElementsByName('csrftoken')[0].value;
    const reply = await fetch('supplierprop', { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: '2001=Forged&submit=Save%20Changes&csrftoken=' + encodeURIComponent(token) });
    return reply.status;
  });
  await viewer.goto(base + '/acclist');
  seen.viewerAccountDeletes = await viewer.locator('a[href^="accdelete"]').count();
  await viewer.goto(base + '/porderprop');
  seen.viewerOrderAddItem = await viewer.locator('[id="148"]').count();

  // Acme's two bills paid in two parts: 120.00 over the oldest first, then what the later one owes.
  const first = await pay(clerk, 'Acme', '120.00');
  seen.offeredBalance = first.offered;
  seen.firstPayment = first.result;
  await clerk.goto(base + '/supplierlist');
  seen.acmeAfterFirst = await text(linkRowOf(clerk, 'Acme'));
  const second = await pay(clerk, 'Acme', '180.00', laterBill);
  seen.laterBillOwed = second.offered;
  seen.secondPayment = second.result;
  await clerk.goto(base + '/supplierlist');
  seen.acmeAfterSecond = await text(linkRowOf(clerk, 'Acme'));
  seen.forgedPayment = (await pay(clerk, 'Acme', '10.00', laterBill)).result;
  await save('bill-payment-refused');

  // The chart of accounts: a new expense account, renumbered, then deleted; Rent renumbered.
  await clerk.goto(base + '/acclist');
  await save('account-list');
  await Promise.all([clerk.waitForNavigation(), clerk.click('button:has-text("Add New Account")')]);
  await clerk.fill('[id="1001"]', 'Vehicle Costs');
  await clerk.check('[id="1009"]');
  await clerk.selectOption('[id="1010"]', { label: 'Operating Expense' });
  await clerk.fill('[id="1012"]', '6300');
  await clerk.fill('[id="1018"]', '0');
  await save('new-account');
  await Promise.all([clerk.waitForURL('**/acclist'), clerk.click('[id="54546"]')]);
  seen.newAccountRow = await text(rowOf(clerk, '6300'));
  for (const [from, to] of [['6300', '6310'], ['6110', '6120']]) {
    await Promise.all([clerk.waitForNavigation(), rowOf(clerk, from).locator('a[href^="accedit"]').click()]);
    await clerk.fill('[id="1001"]', to);
    if (from === '6110') await save('account-edit');
    await Promise.all([clerk.waitForURL('**/acclist'), clerk.click('[id="54546"]')]);
  }
  seen.renumberedRows = [await text(rowOf(clerk, '6310')), await text(rowOf(clerk, '6120')), await rowOf(clerk, '6110').count()];
  await Promise.all([clerk.waitForNavigation(), rowOf(clerk, '6310').locator('a[href^="accdelete"]').click()]);
  seen.deleteQuestion = await text(clerk.locator('.questiontext'));
  await save('account-delete-question');
  await Promise.all([clerk.waitForURL('**/acclist'), clerk.click('input[type=submit][value="Yes, delete it"]')]);
  seen.deletedRows = await rowOf(clerk, '6310').count();
  await Promise.all([clerk.waitForNavigation(), rowOf(clerk, '6120').locator('a[href^="accdelete"]').click()]);
  seen.usedAccountDelete = await text(clerk.locator('body'));
  await save('account-delete-refused');

  // Brook chosen while the look-up of the supplier the page chose when it loaded (the one paid last)
  // is held back, and answered only after Brook's: the amount stays Brook's, and the field is not
  // busy once Brook's reply is in. Every request's loadend is counted, which comes after the page's
  // own handler of its reply.
  {
    const page = await clerk.context().newPage();
    await page.addInitScript(() => {
      window.lookupsEnded = 0;
      const send = XMLHttpRequest.prototype.send;
      XMLHttpRequest.prototype.send = function (...args) {
        this.addEventListener('loadend', () => { window.lookupsEnded += 1; });
        return send.apply(this, args);
      };
    });
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    let first = true;
    await page.route('**/getSupplierBalance?*', async (route) => {
      if (first) {
        first = false;
        await held;
      }
      await route.continue();
    });
    await page.goto(base + '/billpaymentprop');
    await lookedUp(page, "Brook's balance", () => page.selectOption('[id="1005"]', { label: 'Brook Supplies' }));
    release();
    await page.waitForFunction(() => window.lookupsEnded === 2);
    seen.lateLookup = await page.inputValue('[id="1002"]');
    await page.close();
  }

  // Two sessions pay Cole's two bills at the same moment.
  const other = await session('user2@example.com');
  const [a, b] = await Promise.all([pay(clerk, 'Cole', '50.00'), pay(other, 'Cole', '70.00')]);
  seen.concurrentPayments = [a.result, b.result];
  await clerk.goto(base + '/supplierlist');
  seen.coleRow = await text(linkRowOf(clerk, 'Cole'));

  // A purchase order of four bolts typed into the item table, recorded; then a bill made from it.
  await clerk.goto(base + '/porderprop?onok=porderlist&oncancel=porderlist');
  seen.orderForm = await clerk.title();
  await clerk.fill('[id="108"]', 'Acme');
  await clerk.click('[id="148"]');
  await clerk.fill('[id="401"]', 'BOLT');
  await clerk.locator('[id="401"]').blur();
  await clerk.waitForFunction(() => document.getElementById('402').value === 'Bolt')
    .catch(() => { throw new Error("the item BOLT's description never reached the item table"); });
  await clerk.fill('[id="400"]', '4');
  await clerk.locator('[id="400"]').blur();
  seen.orderRow = [await clerk.inputValue('[id="402"]'), await clerk.inputValue('[id="403"]')];
  await save('porder-form');
  await Promise.all([clerk.waitForURL('**/porderlist**'), clerk.click('[id="54546"]')]);
  await clerk.goto(base + '/billprop?orderid=' + encodeURIComponent(orderNumber));
  seen.billForm = [await clerk.title(), await clerk.inputValue('[id="109"]'), await clerk.inputValue('[id="401"]')];
  await save('bill-form');
  await Promise.all([clerk.waitForURL('**/billlist**'), clerk.click('[id="54546"]')]);
  await clerk.goto(base + '/supplierlist');
  seen.acmeAfterBill = await text(linkRowOf(clerk, 'Acme'));

  // Every page at a phone's width as well.
  const phone = await session('user@example.com', { viewport: { width: 390, height: 844 }, userAgent: kPhone, isMobile: true, hasTouch: true });
  seen.phoneWidths = {};
  for (const [name, address] of [['supplierlist', '/supplierlist'], ['supplierprop', '/supplierprop?id=1'],
    ['supplierinfo', '/supplierinfo?id=1'], ['billpaymentprop', '/billpaymentprop'], ['acclist', '/acclist'],
    ['accedit', '/accedit?id=6120'], ['newacc', '/newacc'], ['porderprop', '/porderprop'], ['billprop', '/billprop']]) {
    await phone.goto(base + address);
    await phone.waitForLoadState('load');
    seen.phoneWidths[name] = await phone.evaluate(() => document.documentElement.scrollWidth);
    await screenshot(phone, shots, `phone-${name}`);
    await clerk.goto(base + address);
    await clerk.waitForLoadState('load');
    await save(`wide-${name}`);
  }
} catch (error) {
  seen.error = String(error);
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

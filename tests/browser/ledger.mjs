// Plays a bookkeeper in Debian's Chromium against a running service: opens the three purchase
// lists through their period forms and filters the bill list by supplier; records a bill over two
// allocation rows with tax, added with the Add button from what is still unapplied, opens it again
// from the list and records it unchanged; a cheque
// payment with "Record and Create Check" and a receipt; voids the cheque after the question;
// enters a journal entry and edits it. Then a viewer looks at the same pages without their
// controls and has a forged submission refused. Each page is kept as a screenshot. Prints one
// JSON object of what it saw.
//
// Usage: node ledger.mjs BASE_URL SCREENSHOT_FOLDER TODAY TWO_YEARS_AGO
import { chromium } from './browser.mjs';
import { logOn, screenshot } from './clerk.mjs';

const [base, shots, today, longAgo] = process.argv.slice(2);
const seen = { scriptErrors: [] };
setTimeout(() => { console.log(JSON.stringify({ ...seen, error: 'the browser run took too long' })); process.exit(3); },
  600000).unref();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

async function session(email) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(20000);
  page.on('pageerror', (error) => seen.scriptErrors.push(String(error)));
  page.on('dialog', async (dialog) => { await dialog.accept(); });
  await logOn(page, base, email);
  return page;
}
const cells = async (page) => page.$$eval('table.webtable tbody tr, table.hltbl tbody tr',
  (rows) => rows.map((r) => Array.from(r.cells).map((c) => c.innerText.trim()).filter((t) => t).join(' ')).filter((t) => t));
const balance = (page, id) => page.inputValue(`[id="${id}"]`);
// "Record and Create Check": the download page fetches the cheque's PDF, then goes on to the
// cheque list. 'recorded' once both happened; the PDF's name in seen.chequePdf.
async function recordAndCreateCheck(page) {
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 30000 }),
    page.click('input[name=submit][value="Record and Create Check"]')]);
  seen.chequePdf = download.suggestedFilename();
  await page.waitForURL((u) => u.pathname === '/checklist', { timeout: 30000 });
  return 'recorded';
}
// Presses the button captioned caption; the page it led to (matching list), else the error shown.
async function press(page, caption, list) {
  await page.evaluate(() => document.querySelectorAll('#invalidTag').forEach((tag) => tag.remove()));
  const moved = page.waitForURL((u) => u.pathname === '/' + list, { timeout: 15000 }).then(() => 'recorded');
  const refused = page.waitForSelector('#errorTag:not(:empty), #invalidTag', { timeout: 15000 })
    .then(async (tag) => (await tag.innerText()).replace(/\s+/g, ' ').trim());
  await page.click(`input[name=submit][value="${caption}"]`);
  return Promise.race([moved, refused]);
}

try {
  const clerk = await session('user@example.com');

  // The three lists through their period forms.
  await clerk.goto(base + '/porderlistperiod');
  await clerk.selectOption('[name="1004"]', { label: 'All' });
  await Promise.all([clerk.waitForURL((u) => u.pathname === '/porderlist'), clerk.click('[id="54546"]')]);
  seen.orderList = { url: new URL(clerk.url()).search, rows: await cells(clerk) };
  await screenshot(clerk, shots, 'ledger-porderlist');
  await clerk.goto(base + '/billlistperiod');
  await Promise.all([clerk.waitForURL((u) => u.pathname === '/billlist'), clerk.click('[id="54546"]')]);
  // Dale's bills are the second process's, which records meanwhile.
  seen.billList = (await cells(clerk)).filter((row) => !row.includes('Dale')).length;
  await Promise.all([clerk.waitForURL((u) => u.searchParams.get('filtersupplier') === 'Cole'), clerk.selectOption('[id="105"]', { label: 'Cole' })]);
  seen.coleBills = await cells(clerk);
  await screenshot(clerk, shots, 'ledger-billlist');
  await clerk.goto(base + '/billpaymentlistperiod');
  await Promise.all([clerk.waitForURL((u) => u.pathname === '/billpaymentlist'), clerk.click('[id="54546"]')]);
  seen.paymentList = await cells(clerk);
  await screenshot(clerk, shots, 'ledger-billpaymentlist');

  // A bill of 220.00 over two rows taxed at the default rate: each Add takes what is unapplied.
  await clerk.goto(base + '/accpayable?onok=billlist&oncancel=billlist');
  await clerk.selectOption('[id="1012"]', { label: 'Acme' });
  await clerk.fill('[id="1003"]', '220.00');
  await clerk.locator('[id="1003"]').dispatchEvent('change');
  seen.billUnapplied = await balance(clerk, '1009');
  await clerk.click('[id="1006"]');
  seen.firstRow = await clerk.inputValue('[id="2002"]');
  await clerk.fill('[id="2002"]', '100.00');
  await clerk.locator('[id="2002"]').dispatchEvent('change');
  await clerk.click('[id="1006"]');
  seen.secondRow = await clerk.inputValue('[id="2006"]');
  seen.billBalanced = await balance(clerk, '1009');
  seen.billTax = (await clerk.innerText('#tax1501')).trim();
  await screenshot(clerk, shots, 'ledger-accpayable');
  seen.bill = await press(clerk, 'Record', 'billlist');
  seen.billRows = await cells(clerk);
  // The bill opened again from its list: its rows, their tax and the balance as recorded; recorded
  // again unchanged, the list takes it back.
  await Promise.all([clerk.waitForURL((u) => u.pathname === '/accpayable'),
    clerk.locator('tr', { has: clerk.locator('td:text-is("Acme")') }).filter({ hasText: '220.00' })
      .locator('a[title="Edit Bill"]').click()]);
  await clerk.waitForLoadState('load');
  seen.billOpened = {
    amount: await clerk.inputValue('[id="1003"]'),
    rows: await clerk.$$eval('table.allocation tr:not([data-empty])', (rows) => rows.slice(1).map((r) =>
      Array.from(r.querySelectorAll('select, input')).map((f) => (f.tagName === 'SELECT' ? f.options[f.selectedIndex].text : f.value))
        .join('|'))),
    tax: (await clerk.innerText('#tax1501')).trim(),
    balance: await balance(clerk, '1009'),
  };
  await screenshot(clerk, shots, 'ledger-accpayable-edit');
  seen.billEdit = await press(clerk, 'Record', 'billlist');

  // A cheque of 55.00 to Acme, and a receipt of 30.00.
  await clerk.goto(base + '/cashtxn?payment=1');
  await clerk.selectOption('[id="1012"]', { label: 'Acme' });
  await clerk.fill('[id="1003"]', '55.00');
  await clerk.locator('[id="1003"]').dispatchEvent('change');
  await clerk.click('[id="1006"]');
  seen.chequeRow = await clerk.inputValue('[id="2002"]');
  seen.chequeBalanced = await balance(clerk, '1009');
  await screenshot(clerk, shots, 'ledger-cashtxn-payment');
  seen.cheque = await recordAndCreateCheck(clerk);
  seen.chequeList = await cells(clerk);
  await screenshot(clerk, shots, 'ledger-checklist');
  await clerk.goto(base + '/cashtxn?payment=0&onok=main');
  await clerk.fill('[id="1003"]', '30.00');
  await clerk.locator('[id="1003"]').dispatchEvent('change');
  await clerk.click('[id="1006"]');
  seen.receiptRow = [await clerk.inputValue('[id="2002"]'), await clerk.$eval('[id="2003"]', (s) => s.options[s.selectedIndex].text)];
  await screenshot(clerk, shots, 'ledger-cashtxn-receipt');
  seen.receipt = await press(clerk, 'Record', 'main');

  // The cheque voided after the question.
  await clerk.goto(base + '/checklist');
  await Promise.all([clerk.waitForURL((u) => u.pathname === '/checkdelete'), clerk.locator('tr', { has: clerk.locator('td:text-is("Acme")') }).locator('a[title="Void Check"]').click()]);
  seen.voidQuestion = (await clerk.innerText('.questiontext')).trim();
  await Promise.all([clerk.waitForURL((u) => u.pathname === '/checklist'), clerk.click('input[type=submit]')]);
  seen.afterVoid = await cells(clerk);

  // A journal entry of two rows, then the same entry edited.
  await clerk.goto(base + '/journalentry?onok=main');
  await clerk.fill('[id="1003"]', 'WEB-1');
  await clerk.click('[id="1005"]');
  await clerk.click('[id="1005"]');
  await clerk.selectOption('[id="2001"]', { label: '6110 - Expense - Rent' });
  await clerk.fill('[id="2002"]', '40.00');
  await clerk.selectOption('[id="2003"]', { label: 'DR' });
  await clerk.selectOption('[id="2004"]', { label: '1110 - Asset - Bank' });
  await clerk.fill('[id="2005"]', '40.00');
  await clerk.selectOption('[id="2006"]', { label: 'CR' });
  await clerk.locator('[id="2005"]').dispatchEvent('change');
  seen.journalBalanced = await balance(clerk, '1006');
  await screenshot(clerk, shots, 'ledger-journalentry');
  seen.journal = await press(clerk, 'Record', 'main');
  await clerk.goto(base + `/journalentry?txnref=WEB-1&txndate=${today}&onok=main`);
  seen.journalOpened = [await clerk.inputValue('[id="2002"]'), await clerk.inputValue('[id="2005"]')];
  await clerk.fill('[id="2002"]', '45.00');
  await clerk.locator('[id="2002"]').dispatchEvent('change');
  seen.journalUnbalanced = await balance(clerk, '1006');
  seen.journalRefused = await press(clerk, 'Record', 'never');
  await clerk.fill('[id="2005"]', '45.00');
  await clerk.locator('[id="2005"]').dispatchEvent('change');
  // A date two years past asks "Wrong Date" with one button each; its Cancel leaves the entry open.
  await clerk.fill('[id="1001"]', longAgo);
  await clerk.click('input[name=submit][value="Record"]');
  await clerk.waitForSelector('.questionanswer');
  seen.oldDateButtons = await clerk.$$eval('.questionanswer', (buttons) => buttons.map((b) => b.value));
  await screenshot(clerk, shots, 'ledger-journalentry-olddate');
  await clerk.click('.questionanswer[value="Cancel"]');
  seen.oldDateCancelled = { left: await clerk.locator('.questionanswer').count(), page: new URL(clerk.url()).pathname };
  await clerk.fill('[id="1001"]', today);
  seen.journalEdited = await press(clerk, 'Record', 'main');

  // The clerk's session for the forgeries the test makes with curl afterwards.
  await clerk.goto(base + '/journalentry');
  const cookie = (await clerk.context().cookies()).find((c) => c.name === 'quillmere_sess');
  seen.clerkSession = { cookie: cookie ? `${cookie.name}=${cookie.value}` : '',
    token: await clerk.inputValue('input[name=csrftoken] >> nth=0') };

  // A viewer sees the pages without their controls and cannot record.
  const viewer = await session('viewer@example.com');
  await viewer.goto(base + '/journalentry');
  seen.viewerJournal = { add: await viewer.locator('[id="1005"]').count(),
    recordDisabled: await viewer.$eval('input[name=submit][value="Record"]', (b) => b.disabled) };
  await screenshot(viewer, shots, 'ledger-journalentry-viewer');
  await viewer.goto(base + '/checklist');
  seen.viewerVoids = await viewer.locator('a[title="Void Check"]').count();
  await viewer.goto(base + '/billlist?filterperiod=0&filtersupplier=All');
  seen.viewerBillDeletes = await viewer.locator('a[title="Delete Bill"]').count();
  await screenshot(viewer, shots, 'ledger-billlist-viewer');
  await viewer.goto(base + '/cashtxn?payment=1');
  seen.viewerPost = await viewer.evaluate(async () => {
    const token = document.getElementsByName('csrftoken')[0].value;
    const body = 'payment=1&1001=2026-01-02&1012=0%24Acme&1002=0%24Bank&1004=PMT%5BAUTO%5D&1005=x&1003=1.00'
      + '&rowscount=1&2001=0%246110&2002=1.00&2003=1%24None&2004=1%24DR&submit=Record&csrftoken=' + token;
    const r = await fetch('cashtxn', { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body });
    return r.status;
  });
} catch (error) {
  seen.error = String(error && error.stack || error);
} finally {
  console.log(JSON.stringify(seen));
  await browser.close();
}

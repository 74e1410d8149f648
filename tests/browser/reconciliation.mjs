// Plays a bookkeeper reconciling the bank account in Debian's Chromium against a running service:
// uploads an OFX statement on the start page, reads the reconciliation page's rows and matches,
// records the unmatched fee from its statement line, reconciles and rolls the reconciliation back;
// then reconciles again from a CSV statement through the column page, with the report. Then the journal view of the
// month: its rows, a period chosen through its script request, and the filter kept. A viewer is
// refused the start page. Each page is kept as a screenshot. Prints one JSON object of what it saw.
//
// Usage: node reconciliation.mjs BASE_URL SCREENSHOT_FOLDER OFX_FILE CSV_FILE
import { chromium } from './browser.mjs';
import { logOn, screenshot } from './clerk.mjs';

const [base, shots, ofxFile, csvFile] = process.argv.slice(2);
const seen = { scriptErrors: [], dialogs: [] };
setTimeout(() => { console.log(JSON.stringify({ ...seen, error: 'the browser run took too long' })); process.exit(3); },
  600000).unref();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

async function session(email) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(20000);
  page.on('pageerror', (error) => seen.scriptErrors.push(String(error)));
  page.on('dialog', async (dialog) => { seen.dialogs.push(dialog.message()); await dialog.accept(); });
  await logOn(page, base, email);
  return page;
}
// A money text as signed minor units.
const cents = (text) => {
  const t = (text || '').replace(/[$,\s]/g, '');
  if (!t) return 0;
  const negative = t.includes('-');
  const [whole, fraction = ''] = t.replace('-', '').split('.');
  const value = parseInt(whole || '0', 10) * 100 + parseInt((fraction + '00').substring(0, 2), 10);
  return negative ? -value : value;
};
const statementRows = (page) => page.$$eval('[id="1027"] tbody tr[data-index]', (rows) => rows.map((r) => ({
  date: r.cells[1].innerText.trim(), memo: r.cells[2].innerText.trim(), deposit: r.cells[3].innerText.trim(),
  payment: r.cells[4].innerText.trim(), matched: r.cells[0].firstChild.checked })));
const ledgerRows = (page) => page.$$eval('#ledgertable tbody tr:not(.noitems)', (rows) => rows.map((r) => [
  r.cells[2].innerText.trim(), r.cells[0].firstChild.checked]));
const figures = async (page) => ({ calculated: await page.inputValue('[id="1005"]'), out: await page.inputValue('[id="1006"]'),
  last: await page.inputValue('[id="1002"]') });

// The start page with the account, date and balance, and a file or none; the page it led to.
async function start(page, file, balance) {
  await page.goto(base + '/loadbankstatement');
  await page.selectOption('[id="1001"]', { label: 'Bank' });
  await page.fill('[id="1003"]', '2024-03-15');
  await Promise.all([page.waitForResponse((r) => r.url().includes('/changeaccount?')),
    page.locator('[id="1003"]').dispatchEvent('change')]);
  if (balance) await page.fill('[id="1004"]', balance);
  if (file) await page.setInputFiles('[id="1007"]', file);
  const target = file && file.endsWith('.csv') ? '/matchCSV' : '/recon';
  await Promise.all([page.waitForURL((u) => u.pathname === target), page.click('input[name=submit][value="Next"]')]);
  return new URL(page.url()).pathname;
}

async function reconcile(page) {
  await Promise.all([page.waitForURL((u) => u.pathname === '/main'), page.click('input[name=submit][value="Reconcile"]')]);
  return 'reconciled';
}

// Reconcile with "View report after reconcile": the download page fetches the report, kept in the
// screenshot folder, and then returns to the main page.
async function reconcileWithReport(page) {
  await page.check('[id="1028"]');
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 30000 }),
    page.click('input[name=submit][value="Reconcile"]')]);
  seen.reportPage = new URL(page.url()).pathname;
  await download.saveAs(shots + '/Reconcile.pdf');
  await page.waitForURL((u) => u.pathname === '/main', { timeout: 30000 });
  return download.suggestedFilename();
}

try {
  const clerk = await session('user@example.com');

  // The OFX statement: its lines listed and matched against the ledger.
  await clerk.goto(base + '/loadbankstatement');
  seen.startFigures = [await clerk.inputValue('[id="1004"]'), await clerk.inputValue('[id="1006"]')];
  await screenshot(clerk, shots, 'recon-start');
  seen.ofxStart = await start(clerk, ofxFile);
  seen.ofxRows = (await statementRows(clerk)).map((r) => ({ date: r.date, memo: r.memo, amount: cents(r.deposit) - cents(r.payment), matched: r.matched }));
  seen.ofxLedger = await ledgerRows(clerk);
  seen.ofxBalance = await clerk.inputValue('[id="1004"]');
  seen.ofxFigures = await figures(clerk);
  await screenshot(clerk, shots, 'recon-ofx');

  // The fee is not in the books: recorded from its statement line against Rent.
  await clerk.locator('[id="1027"] tbody tr', { hasText: 'fee' }).dblclick();
  seen.feeForm = [await clerk.inputValue('[id="1014"]'), await clerk.inputValue('[id="1015"]'), await clerk.inputValue('[id="1016"]'),
    await clerk.inputValue('[id="1013"]')];
  await clerk.click('[id="1017"]');
  await clerk.selectOption('[id="1022"] tbody tr select >> nth=0', { label: '6110 - Expense - Rent' });
  seen.feeUnapplied = await clerk.inputValue('[id="1020"]');
  await screenshot(clerk, shots, 'recon-fee');
  const before = (await ledgerRows(clerk)).length;
  await clerk.click('[id="1024"]');
  await clerk.waitForFunction((n) => document.querySelectorAll('#ledgertable tbody tr:not(.noitems)').length > n, before);
  seen.feeRecorded = (await ledgerRows(clerk)).slice(-1)[0];
  seen.afterFee = await figures(clerk);
  await screenshot(clerk, shots, 'recon-ofx-balanced');
  seen.ofxReconcile = await reconcile(clerk);

  // Rolled back from a page opened without a statement.
  seen.plainStart = await start(clerk, null);
  seen.reconciledLast = (await figures(clerk)).last;
  seen.plainRows = (await ledgerRows(clerk)).length;
  await Promise.all([clerk.waitForNavigation(), clerk.click('[id="1031"]')]);
  seen.afterRollback = [(await figures(clerk)).last, (await ledgerRows(clerk)).length];
  await screenshot(clerk, shots, 'recon-rolledback');

  // A receipt entered on the cash page in a second window hands its row to this page.
  const [popup] = await Promise.all([clerk.waitForEvent('popup'),
    clerk.evaluate(() => { window.open('cashtxn?payment=0&onok=main', 'reconTowebcashtxn'); })]);
  await popup.waitForLoadState();
  popup.on('pageerror', (error) => seen.scriptErrors.push(String(error)));
  await popup.fill('[id="1003"]', '30.00');
  await popup.locator('[id="1003"]').dispatchEvent('change');
  await popup.click('[id="1006"]');
  await screenshot(popup, shots, 'recon-cashtxn-window');
  await Promise.all([popup.waitForEvent('close'), popup.click('input[name=submit][value="Record"]')]);
  seen.handedOver = await clerk.$eval('#ledgertable tbody tr:last-child', (r) => [r.cells[2].innerText.trim(),
    r.cells[4].innerText.trim(), r.cells[0].firstChild.checked]);
  seen.handedOverFigures = await figures(clerk);

  // A balance typed while the account's figures are on their way stays as typed.
  await clerk.goto(base + '/loadbankstatement');
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await clerk.route('**/changeaccount?**', async (route) => { await held; await route.continue(); });
  await clerk.evaluate(() => {
    const show = window.updateAccountInfo;
    window.updateAccountInfo = function (...args) { show.apply(this, args); window.figuresShown = true; };
  });
  await clerk.fill('[id="1003"]', '2024-03-15');
  await clerk.fill('[id="1004"]', '1234.56');  // leaving the date asks for the figures
  release();
  await clerk.waitForFunction(() => window.figuresShown === true);
  await clerk.unroute('**/changeaccount?**');
  seen.typedBalance = await clerk.inputValue('[id="1004"]');

  // The CSV statement through the column page.
  seen.csvStart = await start(clerk, csvFile, '4983.21');
  seen.csvChoices = await clerk.$$eval('[id="2002"] option', (o) => o.map((x) => x.textContent));
  await clerk.selectOption('[id="2000"]', '0');
  await clerk.selectOption('[id="2001"]', '1');
  await clerk.selectOption('[id="2002"]', '2');
  await clerk.fill('[id="1500"]', '2');
  await Promise.all([clerk.waitForURL((u) => u.searchParams.get('StartFromTheRow') === '2'), clerk.click('[id="1501"]')]);
  await screenshot(clerk, shots, 'recon-matchcsv');
  await Promise.all([clerk.waitForURL((u) => u.pathname === '/recon'), clerk.click('input[name=submit][value="Next"]')]);
  seen.csvUrl = new URL(clerk.url()).search;
  seen.csvRows = (await statementRows(clerk)).map((r) => [r.memo, r.matched]);
  seen.csvFigures = await figures(clerk);
  await screenshot(clerk, shots, 'recon-csv');
  seen.csvReconcile = await reconcileWithReport(clerk);

  // The journal view of the month: a period chosen through its request reloads the view and is
  // kept for the next visit.
  await clerk.goto(base + '/viewjournal?period=0&start=2024-03-01&end=2024-03-31');
  seen.journalRows = await clerk.$$eval('table.webtable tbody tr, table.hltbl tbody tr', (rows) => rows.length);
  seen.journalRefs = await clerk.$$eval('table.webtable tbody tr, table.hltbl tbody tr',
    (rows) => Array.from(new Set(rows.map((r) => r.cells[2].innerText.trim()))));
  await screenshot(clerk, shots, 'recon-journal');
  await Promise.all([clerk.waitForURL((u) => u.searchParams.get('period') === '1'), clerk.selectOption('[id="106"]', '1')]);
  seen.journalToday = [await clerk.inputValue('[id="102"]'), await clerk.inputValue('[id="104"]')];
  // Each typed date is stored by its own request as the field changes.
  for (const [id, date, name] of [['102', '2024-03-01', 'start'], ['104', '2024-03-31', 'end']]) {
    await clerk.$eval(`[id="${id}"]`, (f, d) => { f.value = d; }, date);
    await Promise.all([clerk.waitForURL((u) => u.searchParams.get(name) === date && u.searchParams.get('period') === '0'),
      clerk.locator(`[id="${id}"]`).dispatchEvent('change')]);
  }
  seen.journalCustom = await clerk.$$eval('table.webtable tbody tr, table.hltbl tbody tr', (rows) => rows.length);
  await clerk.goto(base + '/viewjournal');
  seen.journalKept = [await clerk.inputValue('[id="102"]'), await clerk.inputValue('[id="104"]')];
  await clerk.goto(base + '/journalperiod');
  await clerk.selectOption('[name="1001"]', { label: 'This Month' });
  await clerk.waitForFunction(() => document.getElementsByName('1002')[0].value != '2024-03-01');
  seen.periodForm = [await clerk.inputValue('[name="1002"]'), await clerk.inputValue('[name="1003"]')];

  // The month narrowed to one reference by its filter field; then the whole month exported as CSV
  // and as the PDF report, both kept for the programs that read them.
  const month = base + '/viewjournal?period=0&start=2024-03-01&end=2024-03-31';
  await clerk.goto(month);
  await clerk.fill('[id="108"]', 'CHQ1');
  await Promise.all([clerk.waitForURL((u) => u.searchParams.get('filterref') === 'CHQ1'),
    clerk.locator('[id="108"]').dispatchEvent('change')]);
  seen.journalByRef = await clerk.$$eval('table.webtable tbody tr, table.hltbl tbody tr',
    (rows) => rows.map((r) => [r.cells[2].innerText.trim(), r.cells[4].innerText.trim()]));
  await screenshot(clerk, shots, 'recon-journal-ref');
  await clerk.goto(month);
  for (const [caption, name] of [['Export to CSV...', 'journal.csv'], ['Save to PDF...', 'Journal.pdf']]) {
    const [download] = await Promise.all([clerk.waitForEvent('download'), clerk.click(`button:has-text("${caption}")`)]);
    await download.saveAs(shots + '/' + name);
    seen[name] = download.suggestedFilename();
  }
  seen.journalStays = new URL(clerk.url()).pathname;

  // A transaction edited through its row's link on the journal entry page, another deleted after
  // its question.
  await Promise.all([clerk.waitForURL((u) => u.pathname === '/journalentry'),
    clerk.click('a[href*="txnref=ADJ1"][title="Edit"] >> nth=0')]);
  seen.editOpened = [await clerk.inputValue('[id="1003"]'), await clerk.inputValue('[id="2002"]')];
  await screenshot(clerk, shots, 'recon-journal-edit');
  for (const id of ['2002', '2005']) {
    await clerk.fill(`[id="${id}"]`, '26.00');
    await clerk.locator(`[id="${id}"]`).dispatchEvent('change');
  }
  // Recorded, the page opens a fresh journal entry, its own default.
  const edited = clerk.waitForURL((u) => u.pathname === '/journalentry' && !u.searchParams.get('txnref'), { timeout: 15000 })
    .then(() => 'recorded');
  const editRefused = clerk.waitForSelector('#errorTag:not(:empty), #invalidTag', { timeout: 15000 })
    .then(async (tag) => (await tag.innerText()).replace(/\s+/g, ' ').trim());
  await clerk.click('input[name=submit][value="Record"]');
  // The March date is more than a year ago: the page asks first.
  await clerk.waitForSelector('.questionbox');
  seen.editQuestion = await clerk.locator('.questionbox b').first().innerText();
  await clerk.click('.questionbox input[type=button][value="Record"]');
  seen.editSave = await Promise.race([edited, editRefused]);
  await clerk.goto(month);
  await Promise.all([clerk.waitForURL((u) => u.pathname === '/journaldelete'),
    clerk.click('a[href*="ref=ADJ2"][title="Delete"] >> nth=0')]);
  seen.deleteQuestion = await clerk.locator('.questiontext').innerText().catch(() => null);
  await Promise.all([clerk.waitForURL((u) => u.pathname === '/viewjournal'), clerk.click('input[type=submit][value^="Yes"]')]);
  await clerk.goto(month);
  seen.journalAfterEdits = await clerk.$$eval('table.webtable tbody tr, table.hltbl tbody tr',
    (rows) => rows.filter((r) => r.cells[2].innerText.trim().startsWith('ADJ')).map((r) => [r.cells[2].innerText.trim(),
      r.cells[6].innerText.trim() || r.cells[7].innerText.trim()]));
  await screenshot(clerk, shots, 'recon-journal-edited');

  const viewer = await session('viewer@example.com');
  const refused = await viewer.goto(base + '/loadbankstatement');
  seen.viewerStart = refused.status();
  seen.cookie = (await clerk.context().cookies()).filter((c) => c.name === 'quillmere_sess').map((c) => `${c.name}=${c.value}`)[0];
  await clerk.goto(base + '/loadbankstatement');
  seen.token = await clerk.inputValue('input[name=csrftoken] >> nth=0');
} catch (error) {
  seen.error = String(error.stack || error);
  for (const page of browser.contexts().flatMap((c) => c.pages()).slice(0, 1))
    await screenshot(page, shots, 'recon-failed').catch(() => {});
}
await browser.close();
console.log(JSON.stringify(seen));

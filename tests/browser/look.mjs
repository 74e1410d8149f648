// Opens every page of a list in Debian's Chromium against a running service, logged on as an
// administrator, at 1280x800 and as a phone at 390x844. For each it keeps a screenshot of what the
// screen shows and checks that the page does not scroll sideways, that everything it loads (images, style
// sheets, scripts, its icon) is there (and every image shows), that it has a visible h1 and an icon,
// that nothing is logged as an error, that the script policy refuses nothing, and (on the wide
// screen) that axe-core finds no serious or critical violation.
// Prints one "PASS" or "FAIL" line per page and width; exits 0 only when nothing failed.
//
// Usage: node look.mjs BASE_URL SCREENSHOT_FOLDER PAGE_LIST FIRST_INVOICE LONG_INVOICE
// PAGE_LIST has one "name<TAB>before|session" line per page ("before": served before logon).
import { chromium } from './browser.mjs';
import { readFileSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { logOn } from './clerk.mjs';

const [base, shots, listFile, firstInvoice, longInvoice] = process.argv.slice(2);
mkdirSync(shots, { recursive: true });
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
let failures = 0;
const report = (ok, what, detail = '') => {
  console.log(`${ok ? 'PASS' : 'FAIL'} ${what}${ok || !detail ? '' : ': ' + detail}`);
  if (!ok) failures++;
};
// A bound for a run that hangs, kept just inside the test's own time-out (900 s), so a slow machine
// still walks every page and a hung one says so.
setTimeout(() => { console.log('FAIL the browser run took too long'); process.exit(3); }, 840000).unref();

// The query that gives a page something to show; pages without one open as they are.
const queries = {
  invoiceprop: `id=${firstInvoice}`,
  invoicepay: `id=${firstInvoice}`,
  customerprop: 'id=Zo%C3%AB%20Caf%C3%A9',
  itemprop: 'id=LINEN-RUNNER-101',
  invoicedelete: `id=${firstInvoice}&type=recorded`,
  customerdelete: 'id=Acme',
  itemdelete: 'id=LINEN-RUNNER-100',
  invoicelist: 'type=recorded',
  userprop: 'id=admin%40example.com',
  // The download page fetches its file by itself after downloadTime seconds, by a navigation that
  // would end the checks of the page under way: it waits the longest it can, as the way back does.
  reportredirect: 'download=generatereportperiod&redirect=reports&redirectTime=600000&downloadTime=60',
  // The journal as a PDF answers a download, which has no look to check: of one invoice's lines,
  // not of the whole book's 1,500 (tens of seconds of a sanitized service on two busy cores, past
  // a page's time here).
  jvrprt: `type=all&fref=${firstInvoice}`,
};
// What a list shows of each row on a phone: the captions of its key columns (what each row is: its
// date, number, who and amount, as far as the list has them), each of which stands whole in the
// screen's width (the table does not scroll sideways to show it). A list page missing here fails.
const keyColumns = {
  invoicelist: ['Customer', 'Amount', 'Status', 'Due Date'],
  orderlist: ['Date', 'Order', 'Customer', 'Amount'],
  quotelist: ['Date', 'Quote', 'Customer', 'Amount'],
  creditnotelist: ['Date', 'Credit Note', 'Customer', 'Amount'],
  paymentlist: ['ID', 'Date', 'Customer', 'Amount'],
  porderlist: ['Date', 'Order', 'Supplier', 'Amount'],
  billlist: ['Date', 'Ref', 'Supplier', 'Amount'],
  billpaymentlist: ['Date', 'Supplier', 'Amount'],
  checklist: ['Date', 'Check', 'Supplier', 'Amount'],
  customerlist: ['Customer', 'Balance', 'Due Date'],
  supplierlist: ['Supplier', 'Accounts Payable', 'Due Date'],
  acclist: ['Number', 'Name', 'Type'],
  itemlist: ['Item', 'Selling price', 'Quantity'],
  budgetlist: ['Budget', 'Last Used'],
  vehiclelist: ['Vehicle', 'Description'],
  vehiclemileagelist: ['Vehicle', 'Customer', 'Odometer Total'],
  userlist: ['Display Name', 'Email Address'],
  viewjournal: ['Date', 'Account', 'Debit Amount', 'Credit Amount', 'Edit'],
};
// The answers of the pages' own scripts (drop-down changes of the item rows), not pages.
const scriptAnswers = new Set(['cbcustselchange', 'cbsupselchange']);
const pages = readFileSync(listFile, 'utf8').split('\n').filter(Boolean).map((line) => {
  const [name, when] = line.split('\t');
  return { name, before: when === 'before' };
}).filter((entry) => !scriptAnswers.has(entry.name));
// Pages of the same kind with more in them: their layout is checked, axe has seen the kind already.
pages.push({ name: 'invoiceprop', before: false, query: `id=${longInvoice}`, shot: 'invoiceprop-500-rows', axe: false });
pages.push({ name: 'invoicelist', before: false, query: 'type=recorded&page=2', shot: 'invoicelist-page-2', axe: false });

const kPhone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148';
// axe looks at every page once, on the wide screen; the phone's pages are the same markup narrower.
const sizes = [
  { label: '1280x800', axe: true, options: { viewport: { width: 1280, height: 800 } } },
  { label: '390x844', axe: false, phone: true, options: { viewport: { width: 390, height: 844 }, userAgent: kPhone, isMobile: true, hasTouch: true } },
];

const browser = await chromium.launch({
  executablePath: process.env.QM_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
});

// A tab for each worker and context, which opens one page after another: a new tab for every page
// would start a renderer process for each (about a fifth of a CPU second). What a page logs and
// fails to load is gathered afresh for each page.
async function openTab(context) {
  const page = await context.newPage();
  // The 500-row invoice takes its time on a loaded machine under the sanitizers.
  page.setDefaultTimeout(60000);
  page.on('dialog', (dialog) => dialog.dismiss().catch(() => {}));
  const tab = { page, errors: [], missing: [] };
  page.on('pageerror', (error) => tab.errors.push(String(error)));
  page.on('response', (response) => {
    const kind = response.request().resourceType();
    // What the page itself loads (its images, styles, scripts and icon) must be there; its own
    // requests (a download, a look-up) answer as they will.
    if (kind !== 'document' && kind !== 'xhr' && kind !== 'fetch' && response.status() >= 400)
      tab.missing.push(`${response.status()} ${new URL(response.url()).pathname}`);
  });
  page.on('console', (message) => {
    if (message.type() === 'error' && !/Failed to load resource/.test(message.text())) tab.errors.push(message.text());
  });
  return tab;
}

// Checks one page in the tab; false when the tab is left in no state to open the next (a page
// that failed to load or to answer), which then closes.
async function visit(tab, entry, size) {
  const { page } = tab;
  const errors = (tab.errors = []);
  const missing = (tab.missing = []);
  const what = `${entry.shot || entry.name} at ${size.label}`;
  const started = Date.now();
  try {
    const query = entry.query ?? queries[entry.name];
    const reply = await page.goto(`${base}/${entry.name}${query ? '?' + query : ''}`, { waitUntil: 'load' });
    const type = reply ? reply.headers()['content-type'] || '' : '';
    if (!type.startsWith('text/html')) {
      console.log(`SKIP ${what}: answers ${type || 'nothing'}`);
      return true;
    }
    const name = (entry.shot || entry.name || 'root').replace(/[^a-z0-9_-]/gi, '_');
    // What the screen shows of the page as it opens, kept for a person to look at (the checks
    // here read the page itself, the whole of it).
    await page.screenshot({ path: `${shots}/look-${name}-${size.label}.png` });
    const heading = await page.evaluate(() => {
      const h1 = document.querySelector('h1');
      const box = h1 ? h1.getBoundingClientRect() : null;
      return h1 && box.width > 0 && box.height > 0 && getComputedStyle(h1).visibility !== 'hidden' ? h1.innerText.trim() : '';
    });
    const icon = await page.evaluate(() => !!document.querySelector('link[rel=icon]'));
    const layout = await page.evaluate((width) => {
      const broken = Array.from(document.images).filter((img) => img.complete && img.naturalWidth === 0).map((img) => img.src);
      const sheets = Array.from(document.querySelectorAll('link[rel=stylesheet]')).filter((l) => !l.sheet).map((l) => l.href);
      // A phone widens its layout to fit what is too wide, so the screen's width is the measure.
      const wide = document.documentElement.scrollWidth;
      // What sticks out, deepest first, to name in the failure.
      const out = wide <= width ? [] : Array.from(document.body.querySelectorAll('*'))
        .filter((e) => e.getBoundingClientRect().right > width + 1 && !e.querySelector('*'))
        .slice(0, 4).map((e) => `${e.tagName.toLowerCase()}${e.id ? '#' + e.id : ''}${e.className ? '.' + String(e.className).split(' ')[0] : ''}@${Math.round(e.getBoundingClientRect().right)}`);
      return { wide, width, broken, sheets, out };
    }, size.options.viewport.width);
    const problems = [];
    if (layout.wide > layout.width) problems.push(`scrolls sideways (${layout.wide} px in ${layout.width}: ${layout.out.join(' ')})`);
    if (missing.length) problems.push(`not 200: ${missing.join(', ')}`);
    if (!heading) problems.push('no visible h1');
    if (!icon) problems.push('no icon');
    if (layout.broken.length) problems.push(`images not shown: ${layout.broken.join(', ')}`);
    if (layout.sheets.length) problems.push(`style sheets not loaded: ${layout.sheets.join(', ')}`);
    if (errors.length) problems.push(`script errors: ${errors.join(' | ')}`);
    const listTable = await page.evaluate(() => !!document.querySelector('table.hltbl'));
    if (size.phone && (/list$/.test(entry.name) || keyColumns[entry.name]) && listTable) {
      if (!keyColumns[entry.name]) problems.push('a list without key columns named in this walk');
      const headers = await page.evaluate((width) => Array.from(document.querySelectorAll('table.hltbl th')).map((th) => {
        const r = th.getBoundingClientRect();
        return { text: th.innerText.replace(/[\u25B2\u25BC]/g, '').trim(), inView: r.width > 0 && r.left >= 0 && r.right <= width + 1 };
      }), size.options.viewport.width);
      console.log(`COLUMNS ${entry.name}: ${headers.map((h) => h.text + (h.inView ? '' : ' (out of view)')).join(' | ')}`);
      const shown = new Set(headers.filter((h) => h.inView).map((h) => h.text));
      const missing = (keyColumns[entry.name] || []).filter((caption) => !shown.has(caption));
      if (missing.length) problems.push(`key columns not in view: ${missing.join(', ')}`);
    }
    if (size.axe && entry.axe !== false) {
      await page.evaluate(axeSource);
      const violations = await page.evaluate(async () => {
        const result = await window.axe.run(document, { resultTypes: ['violations'] });
        return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
          .map((v) => `${v.id} (${v.impact}) at ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
      });
      if (violations.length) problems.push(`axe: ${violations.join('; ')}`);
    }
    report(problems.length === 0, `${what} (${Date.now() - started} ms)`, problems.join(' / '));
    return true;
  } catch (error) {
    // A page that answers with a file download (a CSV export) has no look to check.
    if (String(error).includes('Download is starting')) {
      console.log(`SKIP ${what}: answers a download (${Date.now() - started} ms)`);
      return true;
    }
    report(false, what, String(error).split('\n')[0]);
    await page.close().catch(() => {});
    return false;
  }
}

try {
  for (const size of sizes) {
    // The pages' policy stays in force (a refusal fails the run); axe goes in through the
    // browser's own evaluation, which the policy does not govern.
    const anonymous = await browser.newContext(size.options);
    const session = await browser.newContext(size.options);
    const logonPage = await session.newPage();
    const landed = await logOn(logonPage, base, 'admin@example.com');
    report(landed === '/main', `logon leads to the main page at ${size.label}`, landed);
    await logonPage.close();
    // Three pages at a time: the service is the slow side, and serves them in parallel.
    const queue = pages.filter((entry) => entry.name !== 'logoff');
    const worker = async () => {
      const tabs = new Map();
      for (let entry = queue.shift(); entry; entry = queue.shift()) {
        const context = entry.before ? anonymous : session;
        if (!tabs.has(context)) tabs.set(context, await openTab(context));
        if (!(await visit(tabs.get(context), entry, size))) tabs.delete(context);
      }
      for (const tab of tabs.values()) await tab.page.close();
    };
    await Promise.all([worker(), worker(), worker()]);
    await anonymous.close();
    await session.close();
  }
} finally {
  await browser.close();
}
console.log(`${failures} failed`);
process.exit(failures ? 1 : 0);

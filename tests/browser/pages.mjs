// Drives Debian's Chromium through playwright-core against the test pages of a running web server.
//
//   node pages.mjs MODE BASE_URL OUT_DIR [FOREIGN_URL]
//
// MODE is one of: tables, form, upload, crosssite. Each prints "PASS ..." or "FAIL ..." lines and
// exits 0 only when nothing failed. Screenshots go to OUT_DIR. The browser is /usr/bin/chromium
// (or $QM_CHROMIUM); nothing is downloaded.
import { chromium } from './browser.mjs';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [mode, base, outDir, foreign] = process.argv.slice(2);
mkdirSync(outDir, { recursive: true });
let failures = 0;
const check = (ok, what, detail = '') => {
  console.log(`${ok ? 'PASS' : 'FAIL'} ${what}${ok || !detail ? '' : ': ' + detail}`);
  if (!ok) failures++;
};
// The whole run is bounded, so a browser that hangs cannot hold up the suite.
setTimeout(() => { console.log('FAIL the browser run took too long'); process.exit(3); }, 600000).unref();

const browser = await chromium.launch({
  executablePath: process.env.QM_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
});

const kPhone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148';

async function loggedOnPage(options = {}) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 800 }, ...options });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  page.on('pageerror', (error) => check(false, 'no script error', String(error)));
  const reply = await page.goto(base + '/testlogon');
  const token = (await reply.text()).trim();
  return { context, page, token };
}

// The data-order keys of a column, and the groups, of the list table in its current order.
async function columnKeys(page, column) {
  return page.evaluate((c) => Array.from(document.querySelectorAll('table.hltbl tbody tr')).map(
      (row) => (row.getAttribute('data-group') || '0') + '|' +
        (row.cells[c] ? (row.cells[c].getAttribute('data-order') ?? row.cells[c].textContent) : '')), column);
}

async function tables() {
  const { page } = await loggedOnPage();
  const columns = [0, 1, 2];
  for (const column of columns) {
    for (const ascending of [true, false]) {
      await page.goto(`${base}/testlist?rows=40&iCol=${column}&bAsc=${ascending ? 1 : 0}`);
      const server = await columnKeys(page, column);
      // The browser starts from the default order (first column ascending) and sorts by clicks.
      await page.goto(`${base}/testlist?rows=40`);
      const header = page.locator(`th[data-column='${column}']`);
      const clicks = column === 0 ? (ascending ? 2 : 1) : (ascending ? 1 : 2);
      for (let i = 0; i < clicks; i++) await header.click();
      const state = await page.evaluate(() => {
        const t = document.querySelector('table.hltbl');
        return t.getAttribute('data-sortcolumn') + '/' + t.getAttribute('data-asc');
      });
      const inBrowser = await columnKeys(page, column);
      check(state === `${column}/${ascending ? 1 : 0}`, `table state after sorting column ${column}`, state);
      check(JSON.stringify(inBrowser) === JSON.stringify(server),
            `column ${column} ${ascending ? 'ascending' : 'descending'} sorts in the browser as on the server`,
            `\n browser ${JSON.stringify(inBrowser)}\n server  ${JSON.stringify(server)}`);
    }
  }
  check(await page.evaluate(() => typeof window.injected === 'undefined'), 'stored markup did not run as script');
  await page.locator("th[data-column='1']").click();
  await page.screenshot({ path: join(outDir, 'list-desktop.png'), fullPage: true });
  // The date picker opens under its button and writes the chosen day.
  await page.goto(`${base}/testlist?rows=5&period=1`);
  await page.click("button[name='121_datepick']");
  const calendar = page.locator('#calendar121');
  check(await calendar.isVisible(), 'the date picker opens');
  await page.screenshot({ path: join(outDir, 'list-datepicker.png') });
  await calendar.locator('button.calday', { hasText: /^15$/ }).click();
  const date = await page.inputValue("[id='121']");
  check(/^\d\d\/15\/\d{4}$/.test(date), 'the chosen day is written into the field', date);

  const phone = await loggedOnPage({ userAgent: kPhone, viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
  await phone.page.goto(`${base}/testlist?rows=8`);
  const tabHeight = await phone.page.evaluate(() => document.querySelector('#navtable a.active').getBoundingClientRect().height);
  check(tabHeight >= 36, 'a phone gets tabs large enough to touch', String(tabHeight));
  await phone.page.locator("th[data-column='2']").tap();
  const amounts = await columnKeys(phone.page, 2);
  const sorted = [...amounts].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  check(JSON.stringify(amounts) === JSON.stringify(sorted), 'a tap sorts the table on a phone');
  await phone.page.screenshot({ path: join(outDir, 'list-mobile.png'), fullPage: true });
}

async function form() {
  const { page } = await loggedOnPage();
  await page.goto(`${base}/testslow?onok=testlist%3Frows%3D2`);
  await page.fill("[id='101']", 'Ann <b>');
  await page.locator("button[name='submit'], input[name='submit']").first().click();
  // While the submission runs, every submit button is disabled.
  await page.waitForFunction(() => Array.from(document.getElementsByName('submit')).every((b) => b.disabled));
  const count = await page.evaluate(() => document.getElementsByName('submit').length);
  check(count >= 2, 'the form has submit buttons above and below', String(count));
  await page.screenshot({ path: join(outDir, 'form-running.png') });
  await page.request.get(base + '/testrelease');
  await page.waitForSelector('#invalidTag');
  check((await page.textContent('#invalidTag')).includes('Please enter a city.'), 'the error beside the field names the problem');
  check(await page.evaluate(() => document.getElementById('102').closest('td').contains(document.getElementById('invalidTag'))),
        'the error stands in the field\'s cell');
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === '102');
  check(true, 'the field in error has the focus');
  check(await page.evaluate(() => Array.from(document.getElementsByName('submit')).every((b) => !b.disabled)),
        'the submits are enabled again');
  check(await page.inputValue("[id='101']") === 'Ann <b>', 'the fields keep what was typed');
  await page.screenshot({ path: join(outDir, 'form-error.png') });
  await page.fill("[id='102']", 'Oslo');
  const navigation = page.waitForURL('**/testlist?rows=2');
  await page.locator("button[name='submit'], input[name='submit']").first().click();
  await page.waitForFunction(() => Array.from(document.getElementsByName('submit')).every((b) => b.disabled));
  await page.request.get(base + '/testrelease');
  await navigation;
  check(page.url().endsWith('/testlist?rows=2'), 'a good submission goes to the return target', page.url());
}

// FNV-1a, as the test upload page reports it.
function digest(bytes) {
  let hash = 1469598103934665603n;
  for (const b of bytes) hash = BigInt.asUintN(64, (hash ^ BigInt(b)) * 1099511628211n);
  return hash.toString(16).padStart(16, '0');
}

async function upload() {
  const { context, page } = await loggedOnPage();
  const first = Buffer.alloc(3 * 1024 * 1024), second = Buffer.alloc(2 * 1024 * 1024 + 17);
  for (let i = 0; i < first.length; i++) first[i] = (i * 131) % 251;
  for (let i = 0; i < second.length; i++) second[i] = (i * 7 + 3) % 256;
  const files = mkdtempSync(join(tmpdir(), 'qm-upload-'));
  writeFileSync(join(files, 'first.bin'), first);
  writeFileSync(join(files, 'second.csv'), second);
  await page.goto(`${base}/testupload`);
  // The upload goes at 4 MB/s, so the progress polls see it under way.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
                 { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: 4 * 1024 * 1024 });
  const polls = [];
  page.on('response', async (response) => {
    if (!response.url().includes('/uploadProgress')) return;
    const text = await response.text().catch(() => '');
    const read = /<bytesRead>(\d+)</.exec(text), total = /<totalBytes>(\d+)</.exec(text);
    if (read && total) polls.push([Number(read[1]), Number(total[1])]);
  });
  await page.fill("[id='101']", 'May statements');
  await page.setInputFiles("[id='301']", join(files, 'first.bin'));
  await page.setInputFiles("[id='302']", join(files, 'second.csv'));
  await page.locator("button[name='submit'], input[name='submit']").first().click();
  await page.waitForFunction(() => { const p = document.getElementById('progressTag301'); return p && p.value > 0 && p.value < 100; });
  await page.screenshot({ path: join(outDir, 'upload-progress.png') });
  await page.waitForSelector('#errorTag', { timeout: 60000 });
  rmSync(files, { recursive: true, force: true });
  const result = await page.textContent('#errorTag');
  const expected = `May statements;301:first.bin:${first.length}:${digest(first)};302:second.csv:${second.length}:${digest(second)}`;
  check(result === expected, 'both files arrive whole and in order', `${result}\n expected ${expected}`);
  const underWay = polls.filter(([read, total]) => total > 0 && read > 0 && read < total);
  check(underWay.length >= 1, 'progress was polled while the upload ran', JSON.stringify(polls));
  const rising = polls.every((p, i) => i === 0 || p[0] >= polls[i - 1][0] || p[1] === 0);
  check(rising, 'progress only grows', JSON.stringify(polls));
  check(await page.evaluate(() => document.getElementById('progressTag302').value) === 100, 'the bars end full');
  await page.screenshot({ path: join(outDir, 'upload-done.png') });
}

async function crossSite() {
  const { page, token } = await loggedOnPage();
  // A page of another origin posts a form to the action and loads it as an image: both refused.
  // (The browser may hide the image's reply from the page; the server's count tells the rest.)
  const sent = [], refusals = [];
  page.on('request', (request) => {
    if (request.url().startsWith(base + '/testchange')) sent.push(request.method());
  });
  page.on('response', (response) => {
    if (response.url().startsWith(base + '/testchange')) refusals.push(response.status());
  });
  await page.goto(`${foreign}/attack.html`);
  await page.waitForURL(base + '/testchange', { timeout: 15000 });
  check(sent.includes('GET') && sent.includes('POST'), 'the other site sent a GET and a POST', JSON.stringify(sent));
  check(refusals.length >= 1 && refusals.every((s) => s === 403), 'they were refused', JSON.stringify(refusals));
  await page.screenshot({ path: join(outDir, 'crosssite.png') });
  // The same action from the site's own page, with the form token, is taken.
  await page.goto(`${base}/testlist?rows=1`);
  const status = await page.evaluate(async (t) => {
    const reply = await fetch('testchange', { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
                                              body: 'csrftoken=' + encodeURIComponent(t) });
    return reply.status;
  }, token);
  check(status === 200, 'the same action from the site itself is taken', String(status));
}

try {
  if (mode === 'tables') await tables();
  else if (mode === 'form') await form();
  else if (mode === 'upload') await upload();
  else if (mode === 'crosssite') await crossSite();
  else check(false, `known mode ${mode}`);
} catch (error) {
  check(false, `the ${mode} run`, String(error && error.stack || error));
} finally {
  await browser.close();
}
process.exit(failures === 0 ? 0 : 1);

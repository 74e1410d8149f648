// Opens a report's HTML table in Debian's Chromium through playwright-core and checks what a
// reader sees: the cells as text (no markup or script of a cell runs), total rows bold, hidden
// rows hidden, the format lines drawn, amounts aligned right.
//
//   node report_table.mjs HTML_FILE SCREENSHOT_PNG
//
// Prints "PASS ..." or "FAIL ..." lines and exits 0 only when nothing failed. The browser is
// /usr/bin/chromium (or $QM_CHROMIUM); nothing is downloaded.
import { launchBrowser } from './browser.mjs';
import { pathToFileURL } from 'node:url';

const [htmlFile, screenshot] = process.argv.slice(2);
let failures = 0;
const check = (ok, what, detail = '') => {
  console.log(`${ok ? 'PASS' : 'FAIL'} ${what}${ok || !detail ? '' : ': ' + detail}`);
  if (!ok) failures++;
};
setTimeout(() => { console.log('FAIL the browser run took too long'); process.exit(3); }, 600000).unref();

const browser = await launchBrowser({
  executablePath: process.env.QM_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
});
const page = await browser.newPage({ viewport: { width: 900, height: 600 } });
let dialogs = 0;
page.on('dialog', async (dialog) => { dialogs++; await dialog.dismiss(); });
await page.goto(pathToFileURL(htmlFile).href);

const seen = await page.evaluate(() => {
  const rows = Array.from(document.querySelectorAll('.qm-report tbody tr'));
  const style = (element) => getComputedStyle(element);
  const total = rows.find((row) => row.classList.contains('qm-kind-9'));
  const hidden = rows.find((row) => row.classList.contains('qm-kind-10'));
  const lineAbove = document.querySelector('.qm-report td.qm-fmt-8');
  const right = document.querySelector('.qm-report td.qm-right');
  return {
    cells: rows.map((row) => Array.from(row.cells).map((cell) => cell.textContent)),
    scripts: document.querySelectorAll('.qm-report script, .qm-report img, .qm-report b').length,
    pwned: window.__pwned === true,
    totalWeight: total ? style(total).fontWeight : '',
    hiddenDisplay: hidden ? style(hidden).display : '',
    lineAbove: lineAbove ? style(lineAbove).borderTopStyle + ' ' + style(lineAbove).borderTopWidth : '',
    rightAlign: right ? style(right).textAlign : '',
    title: document.querySelector('.qm-report h1').textContent,
  };
});
check(seen.scripts === 0 && !seen.pwned && dialogs === 0, 'no markup of a cell becomes an element or runs',
      JSON.stringify(seen));
check(seen.cells.some((row) => row.some((cell) => cell.includes('<script>'))), 'markup shows as text');
check(seen.totalWeight === '700', 'total rows are bold', seen.totalWeight);
check(seen.hiddenDisplay === 'none', 'rows that are never printed stay hidden', seen.hiddenDisplay);
check(seen.lineAbove === 'solid 1px', 'format 8 draws a line above', seen.lineAbove);
check(seen.rightAlign === 'right', 'amount columns align right', seen.rightAlign);
console.log('CELLS ' + JSON.stringify(seen.cells));
console.log('TITLE ' + seen.title);
await page.screenshot({ path: screenshot, fullPage: true });
await browser.close();
process.exit(failures ? 1 : 0);

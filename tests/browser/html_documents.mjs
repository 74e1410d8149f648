// Opens HTML invoices and receipts in Debian's Chromium through playwright-core and checks what a
// reader sees: the hostile text typed into the records shows as typed, no script runs, no dialog
// opens, and the page holds no element the document does not write itself.
//
//   node html_documents.mjs HOSTILE_TEXT HTML_FILE SCREENSHOT_PNG [HTML_FILE SCREENSHOT_PNG ...]
//
// Prints "PASS ..." or "FAIL ..." lines and exits 0 only when nothing failed. The browser is
// /usr/bin/chromium (or $QM_CHROMIUM); nothing is downloaded.
import { launchBrowser } from './browser.mjs';
import { pathToFileURL } from 'node:url';

const [hostile, ...pairs] = process.argv.slice(2);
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
// The elements the documents write themselves.
const own = new Set(['HTML', 'HEAD', 'BODY', 'TABLE', 'TBODY', 'TR', 'TD', 'P', 'B', 'BR', 'SPAN']);
for (let i = 0; i + 1 < pairs.length; i += 2) {
  const [file, screenshot] = [pairs[i], pairs[i + 1]];
  const page = await browser.newPage({ viewport: { width: 900, height: 700 } });
  let dialogs = 0;
  page.on('dialog', async (dialog) => { dialogs++; await dialog.dismiss(); });
  await page.goto(pathToFileURL(file).href);
  const seen = await page.evaluate(() => ({
    pwned: window.__pwned === true,
    tags: Array.from(document.querySelectorAll('*')).map((e) => e.tagName),
    handlers: Array.from(document.querySelectorAll('*')).flatMap((e) =>
      Array.from(e.attributes).filter((a) => a.name.startsWith('on')).map((a) => e.tagName + ' ' + a.name)),
    text: document.body.innerText,
    bold: Array.from(document.querySelectorAll('b')).map((b) => b.textContent),
  }));
  const name = file.split('/').pop();
  check(!seen.pwned && dialogs === 0, `${name}: no script runs`);
  const foreign = seen.tags.filter((t) => !own.has(t));
  check(foreign.length === 0 && seen.handlers.length === 0, `${name}: no element or handler is added`,
        JSON.stringify({ foreign, handlers: seen.handlers }));
  if (name.includes('hostile')) {
    // Every line of the typed text shows whole (the reader's text joins cells with tabs and lines).
    const flat = seen.text.replace(/\s+/g, ' ');
    check(flat.includes(hostile.replace(/\s+/g, ' ')), `${name}: the typed text shows as typed`, flat.slice(0, 400));
    check(!seen.bold.some((b) => b === 'bold'), `${name}: typed markup stays text`);
  } else {
    check(seen.text.includes('Oak board') && seen.text.includes('Harbour Lane Supplies'), `${name}: the document shows`,
          seen.text.slice(0, 400));
  }
  await page.screenshot({ path: screenshot, fullPage: true });
  await page.close();
}
await browser.close();
process.exit(failures ? 1 : 0);

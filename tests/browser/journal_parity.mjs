// A clerk in Debian's Chromium entering the journal entry that the desktop parity test enters in
// its dialog: Rent debited and Bank credited 40.00 under the General journal's automatic reference
// and the journal's own memo. Prints one JSON object of what it saw; screenshots of the form go to
// the folder.
//
// Usage: node journal_parity.mjs BASE_URL SCREENSHOT_FOLDER
import { chromium } from './browser.mjs';
import { logOn, screenshot } from './clerk.mjs';

const [base, shots] = process.argv.slice(2);
const seen = { scriptErrors: [] };
setTimeout(() => { console.log(JSON.stringify({ ...seen, error: 'the browser run took too long' })); process.exit(3); },
  600000).unref();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(20000);
  page.on('pageerror', (error) => seen.scriptErrors.push(String(error)));
  page.on('dialog', async (dialog) => { await dialog.accept(); });
  await logOn(page, base, 'user@example.com');

  await page.goto(base + '/journalentry?onok=main');
  seen.reference = await page.inputValue('[id="1003"]');
  await page.click('[id="1005"]');
  await page.click('[id="1005"]');
  await page.selectOption('[id="2001"]', { label: '6110 - Expense - Rent' });
  await page.fill('[id="2002"]', '40.00');
  await page.selectOption('[id="2003"]', { label: 'DR' });
  await page.selectOption('[id="2004"]', { label: '1110 - Asset - Bank' });
  await page.fill('[id="2005"]', '40.00');
  await page.selectOption('[id="2006"]', { label: 'CR' });
  await page.locator('[id="2005"]').dispatchEvent('change');
  seen.balance = await page.inputValue('[id="1006"]');
  await screenshot(page, shots, 'parity-journalentry');
  const moved = page.waitForURL((u) => u.pathname === '/main', { timeout: 20000 }).then(() => 'recorded');
  const refused = page.waitForSelector('#errorTag:not(:empty), #invalidTag', { timeout: 20000 })
    .then(async (tag) => (await tag.innerText()).replace(/\s+/g, ' ').trim());
  await page.click('input[name=submit][value="Record"]');
  seen.journal = await Promise.race([moved, refused]);
} catch (error) {
  seen.error = String(error);
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

// A bookkeeper in Debian's Chromium entering the cash payment and the receipt that the desktop
// parity test enters in its cash transaction dialog: a cheque of 110.00 to Acme with the memo
// "Shelving" on one row of the default account (its GST taken out), then a receipt of 30.00 with
// the memo "Cash sale". Prints one JSON object of what it saw; screenshots of the forms go to the
// folder.
//
// Usage: node cash_parity.mjs BASE_URL SCREENSHOT_FOLDER
import { chromium } from './browser.mjs';
import { logOn, screenshot } from './clerk.mjs';

const [base, shots] = process.argv.slice(2);
const seen = { scriptErrors: [] };
setTimeout(() => { console.log(JSON.stringify({ ...seen, error: 'the browser run took too long' })); process.exit(3); },
  600000).unref();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

async function press(page, list) {
  const moved = page.waitForURL((u) => u.pathname === '/' + list, { timeout: 20000 }).then(() => 'recorded');
  const refused = page.waitForSelector('#errorTag:not(:empty), #invalidTag', { timeout: 20000 })
    .then(async (tag) => (await tag.innerText()).replace(/\s+/g, ' ').trim());
  await page.click('input[name=submit][value="Record"]');
  return Promise.race([moved, refused]);
}

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(20000);
  page.on('pageerror', (error) => seen.scriptErrors.push(String(error)));
  page.on('dialog', async (dialog) => { await dialog.accept(); });
  await logOn(page, base, 'user@example.com');

  await page.goto(base + '/cashtxn?payment=1&onok=main');
  await page.selectOption('[id="1012"]', { label: 'Acme' });
  await page.fill('[id="1005"]', 'Shelving');
  await page.fill('[id="1003"]', '110.00');
  await page.locator('[id="1003"]').dispatchEvent('change');
  await page.click('[id="1006"]');
  seen.paymentRow = await page.inputValue('[id="2002"]');
  await screenshot(page, shots, 'parity-cashtxn-payment');
  seen.payment = await press(page, 'main');

  await page.goto(base + '/cashtxn?payment=0&onok=main');
  await page.fill('[id="1005"]', 'Cash sale');
  await page.fill('[id="1003"]', '30.00');
  await page.locator('[id="1003"]').dispatchEvent('change');
  await page.click('[id="1006"]');
  await screenshot(page, shots, 'parity-cashtxn-receipt');
  seen.receipt = await press(page, 'main');
} catch (error) {
  seen.error = String(error);
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

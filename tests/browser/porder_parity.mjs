// A purchases clerk in Debian's Chromium entering the purchase order that the desktop parity test
// enters in its window: four BOLT to Acme typed into the item table, with the tracking reference
// TRK-4 and a comment, recorded. Prints one JSON object of what it saw; screenshots of the form go
// to the folder.
//
// Usage: node porder_parity.mjs BASE_URL SCREENSHOT_FOLDER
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

  await page.goto(base + '/porderprop?onok=porderlist&oncancel=porderlist');
  await page.fill('[id="108"]', 'Acme');
  await page.fill('[id="140"]', 'TRK-4');
  await page.fill('[id="155"]', 'Deliver to the yard');
  await page.click('[id="148"]');
  await page.fill('[id="401"]', 'BOLT');
  await page.locator('[id="401"]').blur();
  await page.waitForFunction(() => document.getElementById('402').value === 'Bolt')
    .catch(() => { throw new Error("the item BOLT's description never reached the item table"); });
  await page.fill('[id="400"]', '4');
  await page.locator('[id="400"]').blur();
  seen.row = [await page.inputValue('[id="402"]'), await page.inputValue('[id="403"]')];
  await screenshot(page, shots, 'parity-porderprop');
  const moved = page.waitForURL((u) => u.pathname === '/porderlist', { timeout: 20000 }).then(() => 'recorded');
  const refused = page.waitForSelector('#errorTag:not(:empty), #invalidTag', { timeout: 20000 })
    .then(async (tag) => (await tag.innerText()).replace(/\s+/g, ' ').trim());
  await page.click('[id="54546"]');
  seen.order = await Promise.race([moved, refused]);
} catch (error) {
  seen.error = String(error);
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

// A purchases clerk in Debian's Chromium entering the bill and the bill payment that the desktop
// parity test enters in its windows: a bill of 220.00 to Acme with the reference INV-9 on one row
// of the default account, then a cash payment of 220.00 from Bank with the reference T-220. Prints
// one JSON object of what it saw; screenshots of the forms go to the folder.
//
// Usage: node bill_parity.mjs BASE_URL SCREENSHOT_FOLDER
import { chromium } from './browser.mjs';
import { logOn, screenshot } from './clerk.mjs';

const [base, shots] = process.argv.slice(2);
const seen = { scriptErrors: [] };
setTimeout(() => { console.log(JSON.stringify({ ...seen, error: 'the browser run took too long' })); process.exit(3); },
  600000).unref();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

async function press(page, selector, list) {
  const moved = page.waitForURL((u) => u.pathname === '/' + list, { timeout: 20000 }).then(() => 'recorded');
  const refused = page.waitForSelector('#errorTag:not(:empty), #invalidTag', { timeout: 20000 })
    .then(async (tag) => (await tag.innerText()).replace(/\s+/g, ' ').trim());
  await page.click(selector);
  return Promise.race([moved, refused]);
}

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(20000);
  page.on('pageerror', (error) => seen.scriptErrors.push(String(error)));
  page.on('dialog', async (dialog) => { await dialog.accept(); });
  await logOn(page, base, 'user@example.com');

  await page.goto(base + '/accpayable?onok=billlist&oncancel=billlist');
  await page.selectOption('[id="1012"]', { label: 'Acme' });
  await page.fill('[id="1017"]', 'INV-9');
  await page.fill('[id="1003"]', '220.00');
  await page.locator('[id="1003"]').dispatchEvent('change');
  await page.click('[id="1006"]');
  await screenshot(page, shots, 'parity-accpayable');
  seen.bill = await press(page, 'input[name=submit][value="Record"]', 'billlist');

  await page.goto(base + '/billpaymentprop');
  await page.selectOption('[id="1005"]', { label: 'Acme' });
  await page.waitForLoadState('networkidle');
  await page.fill('[id="1002"]', '220.00');
  await page.selectOption('[id="1003"]', { label: 'Cash' });
  await page.selectOption('[id="1007"]', { label: 'Bank' });
  await page.fill('[id="1008"]', 'T-220');
  await screenshot(page, shots, 'parity-billpayment');
  seen.payment = await press(page, '[id="54546"]', 'billpaymentlist');
} catch (error) {
  seen.error = String(error);
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

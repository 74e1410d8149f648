// Plays a new user in Debian's Chromium against a running service: adds an item without touching
// its account choices, then opens a new invoice and a paid invoice's payment page. Prints one JSON
// object of what it saw.
//
// Usage: node defaults.mjs BASE_URL SCREENSHOT_FOLDER PAID_INVOICE_NUMBER
import { chromium } from './browser.mjs';
import { logOn, screenshot } from './clerk.mjs';

const [base, shots, paid] = process.argv.slice(2);
const seen = {};
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
const selectedText = (id) => page.$eval(`[id="${id}"]`, (s) => (s.selectedIndex >= 0 ? s.options[s.selectedIndex].text : ''));
try {
  page.setDefaultTimeout(15000);
  await logOn(page, base, 'user@example.com');

  await page.goto(base + '/itemprop');
  seen.incomeShown = await selectedText(400);
  seen.expenseShown = await selectedText(401);
  await page.fill('[id="101"]', 'BAG');
  await page.fill('[id="102"]', 'Bag of compost');
  await page.fill('[id="103"]', '8.00');
  await page.fill('[id="104"]', '3.00');
  await screenshot(page, shots, 'new-item-defaults');
  await Promise.all([page.waitForURL('**/itemlist'), page.click('[id="54546"]')]);

  await page.goto(base + '/invoiceprop');
  seen.depositShown = await selectedText(1007);
  await screenshot(page, shots, 'new-invoice-defaults');

  await page.goto(base + '/invoicepay?id=' + encodeURIComponent(paid));
  await page.fill('[id="1000"]', '5.00');
  await page.click('[id="54546"]');
  await page.waitForSelector('text=This invoice is paid in full').catch(() => {});
  seen.secondPayment = (await page.locator('body').innerText()).includes('This invoice is paid in full');
  seen.secondPaymentUrl = new URL(page.url()).pathname;
  await screenshot(page, shots, 'second-payment');
} catch (error) {
  seen.error = String(error);
  await screenshot(page, shots, 'defaults-failure').catch(() => {});
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

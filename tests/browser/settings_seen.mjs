// Logs on in Debian's Chromium and reads what the business's settings show on the new invoice page:
// the invoice's number (with the numbering prefix) and the total in the business's currency.
// Prints one JSON object of what it saw; a screenshot goes to the folder.
//
// Usage: node settings_seen.mjs BASE_URL EMAIL PASSWORD SCREENSHOT_FOLDER
import { chromium } from './browser.mjs';

const [base, email, password, shots] = process.argv.slice(2);
const seen = {};
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await (await browser.newContext()).newPage();
try {
  page.setDefaultTimeout(15000);
  await page.goto(base + '/');
  await page.fill('[id="101"]', email);
  await page.fill('[id="102"]', password);
  await Promise.all([page.waitForNavigation(), page.click('[id="54546"]')]);
  if (new URL(page.url()).pathname === '/chooseprofile') {
    await Promise.all([page.waitForNavigation(), page.click('[id="54546"]')]);
  }
  await page.goto(base + '/invoiceprop');
  seen.total = await page.locator('#textt').innerText();
  seen.page = (await page.locator('body').innerText()).slice(0, 4000);
  await page.screenshot({ path: shots + '/settings-seen.png', fullPage: true });
} catch (error) {
  seen.error = String(error).split('\n')[0];
  seen.failedAt = page.url();
}
await browser.close();
console.log(JSON.stringify(seen));
process.exit(seen.error ? 1 : 0);

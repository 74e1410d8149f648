// Logs on in Debian's Chromium with an account made by the terminal set-up and reads the main page.
// Prints one JSON object of what it saw.
//
// Usage: node setup_logon.mjs BASE_URL EMAIL PASSWORD SCREENSHOT_FOLDER
import { chromium } from './browser.mjs';

const [base, email, password, shots] = process.argv.slice(2);
const seen = {};
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await (await browser.newContext()).newPage();
try {
  page.setDefaultTimeout(15000);
  await page.goto(base + '/');
  seen.logonUrl = new URL(page.url()).pathname;
  await page.fill('[id="101"]', email);
  await page.fill('[id="102"]', password);
  await Promise.all([page.waitForNavigation(), page.click('[id="54546"]')]);
  seen.afterLogon = new URL(page.url()).pathname;
  if (seen.afterLogon === '/chooseprofile') {
    await Promise.all([page.waitForNavigation(), page.click('[id="54546"]')]);
  }
  seen.main = new URL(page.url()).pathname;
  seen.tiles = await page.locator('tr.tile').count();
  seen.profileLine = (await page.locator('text=Current Company Profile:').first().innerText()).replace(/\u00a0/g, ' ');
  await page.screenshot({ path: shots + '/main-after-setup.png', fullPage: true });
} catch (error) {
  seen.error = String(error).split('\n')[0];
  seen.failedAt = page.url();
  seen.failedPage = (await page.content()).slice(0, 3000);
  await page.screenshot({ path: shots + '/failed-after-setup.png', fullPage: true });
  process.exitCode = 1;
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

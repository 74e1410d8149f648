// Plays a web user in Debian's Chromium against a running service: logs on, chooses a business,
// reads the main page's tiles and the session cookie, changes the password, logs off; then logs on
// as a viewer and tries to add a user. Prints one JSON object of what it saw.
//
// Usage: node web_users.mjs BASE_URL SCREENSHOT_FOLDER
import { chromium } from './browser.mjs';

const [base, shots] = process.argv.slice(2);
const seen = {};
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const context = await browser.newContext();
const page = await context.newPage();
try {
  page.setDefaultTimeout(15000);

  async function logOn(email, password) {
    await page.goto(base + '/');
    seen.logonUrl = page.url();
    await page.fill('[id="101"]', email);
    await page.fill('[id="102"]', password);
    await Promise.all([page.waitForNavigation(), page.click('[id="54546"]')]);
  }

  await logOn('Ann@Example.com', 'secret1-long');
  seen.afterLogon = new URL(page.url()).pathname;
  await page.selectOption('[id="104"]', { label: 'Second Books' });
  await Promise.all([page.waitForNavigation(), page.click('[id="54546"]')]);
  seen.afterChoice = new URL(page.url()).pathname;
  seen.userTiles = await page.locator('li.tile').count();
  seen.userActions = await page.locator('li.action').count();
  seen.profileLine = (await page.locator('text=Current Company Profile:').first().innerText()).replace(/\u00a0/g, ' ');
  await page.screenshot({ path: shots + '/main-user.png', fullPage: true });
  const cookie = (await context.cookies()).find((c) => c.name === 'quillmere_sess');
  seen.cookie = cookie ? { httpOnly: cookie.httpOnly, sameSite: cookie.sameSite, path: cookie.path, expires: cookie.expires } : null;
  seen.cookieFromScript = await page.evaluate(() => document.cookie);

  await page.goto(base + '/changepassword');
  await page.fill('[id="101"]', 'secret1-long');
  await page.fill('[id="102"]', 'changed1-long');
  await page.fill('[id="103"]', 'changed2-long');
  await page.click('[id="54546"]');
  seen.mismatchError = await page.locator('#invalidTag').innerText();
  await page.fill('[id="103"]', 'changed1-long');
  await Promise.all([page.waitForNavigation(), page.click('[id="54546"]')]);
  seen.afterChange = new URL(page.url()).pathname;

  await Promise.all([page.waitForURL('**/main'), page.click('a:has-text("here")')]);
  await Promise.all([page.waitForURL('**/logoff'), page.click('button.toptext:has-text("Log Off")')]);
  seen.logoffText = await page.locator('.centertext').first().innerText();
  await page.goto(base + '/main');
  seen.afterLogoffMain = new URL(page.url()).pathname;

  await logOn('viewer@example.com', 'secret1-long');
  seen.viewerAfterLogon = new URL(page.url()).pathname;
  seen.viewerTiles = await page.locator('li.tile').count();
  seen.viewerActions = await page.locator('li.action').count();
  await page.screenshot({ path: shots + '/main-viewer.png', fullPage: true });
  // A viewer's attempt to add a user from the page's own origin, with its form token.
  seen.viewerPost = await page.evaluate(async () => {
    const form = await (await fetch('changepassword')).text();
    const token = (form.match(/name=csrftoken value='([^']*)'/) || [])[1] || '';
    const body = 'id=&101=Mallory&102=mallory%40example.com&103=secret1-long&104=secret1-long&200=1&rbg3=301&submit=++OK++&csrftoken=' + token;
    const reply = await fetch('userprop', { method: 'POST', body, headers: { 'Content-Type': 'application/x-www-form-urlencoded' } });
    return { status: reply.status, url: new URL(reply.url).pathname };
  });
} catch (error) {
  // What the page showed when a step failed, for the test's message.
  seen.error = String(error).split('\n')[0];
  seen.failedAt = page.url();
  seen.failedPage = (await page.content()).slice(0, 3000);
  await page.screenshot({ path: shots + '/failed.png', fullPage: true });
  process.exitCode = 1;
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

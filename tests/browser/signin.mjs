// Plays the user of a desktop sign-in: opens the provider's authorisation address in Debian's
// Chromium, lets the provider's page send the browser back to the program's loopback address,
// and keeps a screenshot of the page the program answered with.
// Prints "PASS <final address>" when the browser reached the loopback address, else "FAIL ...".
//
// Usage: node signin.mjs AUTHORISATION_URL SCREENSHOT_PATH
import { launchBrowser } from './browser.mjs';

const [url, shot] = process.argv.slice(2);
setTimeout(() => { console.log('FAIL the sign-in took too long'); process.exit(3); }, 600000).unref();
const browser = await launchBrowser({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  // The provider's certificate comes from the test authority; the program under test checks the
  // hand-back, not the browser.
  const page = await (await browser.newContext({ ignoreHTTPSErrors: true })).newPage();
  await page.goto(url);
  await page.waitForURL((u) => u.hostname === '127.0.0.1', { timeout: 30000 });
  await page.waitForLoadState('load');
  if (shot) await page.screenshot({ path: shot, fullPage: true });
  console.log(`PASS ${page.url()}`);
} catch (e) {
  console.log(`FAIL ${e.message.split('\n')[0]}`);
  process.exitCode = 1;
} finally {
  await browser.close();
}

// Plays a web user whose session must outlive the desktop's window: "logon" logs on in Debian's
// Chromium and keeps the browser's cookies in STATE_FILE; "check" opens the main page again with
// those cookies. Prints one JSON object: the path the browser ended on and the page's title.
//
// Usage: node background_session.mjs BASE_URL STATE_FILE logon|check EMAIL PASSWORD
import { chromium } from './browser.mjs';

const [base, stateFile, step, email, password] = process.argv.slice(2);
const seen = {};
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const context = await browser.newContext(step === 'check' ? { storageState: stateFile } : {});
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  if (step === 'logon') {
    await page.goto(base + '/');
    await page.fill('[id="101"]', email);
    await page.fill('[id="102"]', password);
    await Promise.all([page.waitForNavigation(), page.click('[id="54546"]')]);
    await context.storageState({ path: stateFile });
  } else {
    await page.goto(base + '/main');
  }
  seen.path = new URL(page.url()).pathname;
  seen.title = await page.title();
} catch (e) {
  seen.error = e.message.split('\n')[0];
  process.exitCode = 1;
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

// Opens each form given and saves it unchanged, in Debian's Chromium against a running service.
// Prints one JSON object: for each form where its save led ("saved": to the list) or the error it
// showed.
//
// Usage: node unchanged_saves.mjs BASE_URL SCREENSHOT_FOLDER PATH|BUTTON|LIST ...
import { chromium } from './browser.mjs';
import { logOn, screenshot } from './clerk.mjs';

const [base, shots, ...forms] = process.argv.slice(2);
const seen = {};
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
page.setDefaultTimeout(15000);
page.on('dialog', async (dialog) => { await dialog.accept(); });
try {
  await logOn(page, base, 'user@example.com');
  for (const form of forms) {
    const [path, button, list] = form.split('|');
    await page.goto(`${base}/${path}`);
    await page.waitForSelector('textarea');
    const moved = page.waitForURL(`**/${list}**`, { timeout: 10000 }).then(() => 'saved');
    const refused = page.waitForSelector('#errorTag', { timeout: 10000 }).then(async (t) => (await t.innerText()).trim());
    await page.click(`input[name=submit][value="${button}"]`);
    seen[path.split('?')[0]] = await Promise.race([moved, refused]);
  }
} catch (error) {
  seen.error = String(error);
  await screenshot(page, shots, 'unchanged-saves-failure').catch(() => {});
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

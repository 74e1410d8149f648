// Two clerks in two Chromium sessions edit stored documents against a running service, each
// document named by a FORM argument "name|address|list|button" (the button that saves it):
//  1. both open it; A changes the first row's quantity to 3 and saves; B, from the form it opened
//     before, changes only the comment and saves;
//  2. both open it again; each changes the comment and saves, A first.
// Prints one JSON object: for each document and round where each clerk's page went ("saved": to
// the list) or the error it showed; screenshots go to the folder.
//
// Usage: node document_edits.mjs BASE_URL SCREENSHOT_FOLDER FORM...
import { chromium } from './browser.mjs';
import { logOn, saveForm, screenshot } from './clerk.mjs';

const [base, shots, ...forms] = process.argv.slice(2);
const seen = {};
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

async function clerk(email) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  page.on('dialog', async (dialog) => { await dialog.accept(); });
  page.on('pageerror', (error) => { seen.scriptError = String(error); });
  await logOn(page, base, email);
  return page;
}

async function open(page, address) {
  await page.goto(`${base}/${address}`);
  await page.waitForSelector('[id="400"]');
}


let a, b;
try {
  a = await clerk('user@example.com');
  b = await clerk('other@example.com');
  for (const form of forms) {
    const [name, address, list, button] = form.split('|');
    seen[name] = {};
    await open(a, address);
    await open(b, address);
    await a.fill('[id="400"]', '3');
    await a.press('[id="400"]', 'Tab');
    seen[name].first = { a: await saveForm(a, list, button) };
    await b.fill('[id="155"]', 'Deliver to the back door');
    seen[name].first.b = await saveForm(b, list, button);

    await open(a, address);
    await open(b, address);
    await a.fill('[id="155"]', 'From A');
    await b.fill('[id="155"]', 'From B');
    seen[name].second = { a: await saveForm(a, list, button) };
    seen[name].second.b = await saveForm(b, list, button);
    await screenshot(b, shots, `document-edits-${name}`);
  }
} catch (error) {
  seen.error = String(error);
  if (b) await screenshot(b, shots, 'document-edits-failure').catch(() => {});
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

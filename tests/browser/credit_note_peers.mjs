// A clerk in Debian's Chromium entering on the credit note page of a running service the credit
// note that the desktop test types into its window: Harbour Cafe, 2 of OAK and 3 of BOLT, each at
// its item's tax, recorded with Record. Prints one JSON object of what it saw; a screenshot of the
// form goes to the folder.
//
// Usage: node credit_note_peers.mjs BASE_URL SCREENSHOT_FOLDER
import { chromium } from './browser.mjs';
import { countLookUps, logOn, lookUpsAnswered, screenshot } from './clerk.mjs';

const [base, shots] = process.argv.slice(2);
const seen = { recorded: 0, refusals: [] };
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
page.setDefaultTimeout(20000);
page.on('dialog', async (dialog) => { seen.refusals.push(dialog.message()); await dialog.accept(); });
page.on('pageerror', (error) => { seen.scriptError = String(error); });
await countLookUps(page);

async function type(id, text) {
  await page.fill(`[id="${id}"]`, text);
  await page.press(`[id="${id}"]`, 'Tab');
}

try {
  seen.afterLogon = await logOn(page, base, 'user@example.com');
  await page.goto(base + '/creditnoteprop?type=recorded');
  await type('109', 'Harbour Cafe');
  const lines = [['2', 'OAK', 'Sales Tax'], ['3', 'BOLT', 'Reduced']];
  for (let i = 0; i < lines.length; ++i) {
    const row = 400 + 10 * i;
    await lookUpsAnswered(page);
    await page.click('[id="148"]');
    await page.waitForSelector(`[id="${row}"]`);
    await type(row + 1, lines[i][1]);
    await type(row, lines[i][0]);
    await page.selectOption(`[id="${row + 5}"]`, { label: lines[i][2] });
  }
  await lookUpsAnswered(page);
  seen.total = await page.locator('#textt').innerText();
  await screenshot(page, shots, 'credit-note-peers-page');
  const moved = page.waitForURL('**/creditnotelist**', { timeout: 20000 }).then(() => true);
  const refused = page.waitForSelector('#errorTag', { timeout: 20000 })
    .then(async (tag) => { seen.refusals.push((await tag.innerText()).trim()); return false; });
  await page.click('input[name=submit][value=Record]');
  if (await Promise.race([moved, refused])) ++seen.recorded;
} catch (error) {
  seen.error = String(error);
  await screenshot(page, shots, 'credit-note-peers-failure').catch(() => {});
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

// A clerk in Debian's Chromium recording invoices on the edit page of a running service while
// another program works on the same books. "many" records COUNT invoices to CUSTOMER, invoice i of
// them (from 0) taking i % 3 + 1 of the item CODE; "one" enters the invoice of five lines, a ten
// per cent discount and taxed shipping that the desktop test types into its window. Prints one
// JSON object of what it saw; a screenshot of the last page goes to the folder.
//
// Usage: node invoice_peers.mjs BASE_URL SCREENSHOT_FOLDER many COUNT CUSTOMER CODE
//        node invoice_peers.mjs BASE_URL SCREENSHOT_FOLDER one
import { chromium } from './browser.mjs';
import { countLookUps, logOn, lookUpsAnswered, screenshot } from './clerk.mjs';

const [base, shots, mode, ...rest] = process.argv.slice(2);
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
// A new row at the end of the lines: its first field's id (rows are numbered 400, 410, ...).
async function addRow(row) {
  await lookUpsAnswered(page);
  await page.click('[id="148"]');
  await page.waitForSelector(`[id="${400 + 10 * row}"]`);
  return 400 + 10 * row;
}
// Records the form with its default button; true when the page moved on to the list.
async function record() {
  const moved = page.waitForURL('**/invoicelist**', { timeout: 20000 }).then(() => true);
  const refused = page.waitForSelector('#errorTag', { timeout: 20000 })
    .then(async (tag) => { seen.refusals.push((await tag.innerText()).trim()); return false; });
  await page.locator('input[name=submit].default').first().click();
  return Promise.race([moved, refused]);
}

try {
  seen.afterLogon = await logOn(page, base, 'user@example.com');
  if (mode === 'many') {
    const [count, customer, code] = rest;
    for (let i = 0; i < Number(count); ++i) {
      await page.goto(base + '/invoiceprop');
      await type('109', customer);
      const row = await addRow(0);
      await type(row + 1, code);
      await type(row, String(i % 3 + 1));
      if (await record()) ++seen.recorded;
    }
  } else {
    await page.goto(base + '/invoiceprop');
    await type('109', 'Harbour Cafe');
    const lines = [['2', 'OAK', 'Sales Tax'], ['3', 'PINE', 'Sales Tax'], ['1', 'LABOUR', 'None'],
      ['4', 'BOLT', 'Reduced'], ['1.5', 'SAND', 'Sales Tax']];
    for (let i = 0; i < lines.length; ++i) {
      const row = await addRow(i);
      await type(row + 1, lines[i][1]);
      await type(row, lines[i][0]);
      await page.selectOption(`[id="${row + 5}"]`, { label: lines[i][2] });
    }
    await page.click('[id="236"]');
    await type(String(400 + 10 * lines.length + 4), '10');
    await type('138', '12.00');
    await page.selectOption('[id="215"]', { label: 'Sales Tax' });
    await lookUpsAnswered(page);
    seen.total = await page.locator('#textt').innerText();
    if (await record()) ++seen.recorded;
  }
  await screenshot(page, shots, `invoice-peers-${mode}`);
} catch (error) {
  seen.error = String(error);
  await screenshot(page, shots, `invoice-peers-${mode}-failure`).catch(() => {});
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

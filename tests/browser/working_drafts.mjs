// A clerk's working drafts against a running service: the new-invoice page opened twice, then a new
// quote, then a new credit note; a saved draft reopened and left for the main page; a new invoice
// left open at log-off. Another clerk's draft list is read after each step (and the credit note
// draft list while the credit note form is open). Prints one JSON object: the draft numbers those
// lists show after each step.
//
// Usage: node working_drafts.mjs BASE_URL SCREENSHOT_FOLDER DRAFT_NUMBER
import { chromium } from './browser.mjs';
import { logOn, screenshot } from './clerk.mjs';

const [base, shots, draft] = process.argv.slice(2);
const seen = {};
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

async function clerk(email) {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  page.setDefaultTimeout(15000);
  page.on('dialog', async (dialog) => { await dialog.accept(); });
  await logOn(page, base, email);
  return page;
}

let a, b;
// The draft numbers of the draft list as b sees it.
async function drafts(list = 'invoicelist') {
  await b.goto(`${base}/${list}?type=draft&filterperiod=0&filtercustomer=All`);
  const cells = await b.locator('td').allInnerTexts();
  return [...new Set(cells.map((t) => t.trim()).filter((t) => /^DFT[0-9]+$/.test(t)))].sort().join(',');
}

try {
  a = await clerk('user@example.com');
  b = await clerk('other@example.com');
  seen.atStart = await drafts();
  await a.goto(`${base}/invoiceprop`);
  await a.goto(`${base}/invoiceprop`);
  seen.afterTwoNewInvoices = await drafts();
  await a.goto(`${base}/quoteprop`);
  seen.afterNewQuote = await drafts();
  await a.goto(`${base}/creditnoteprop`);
  seen.creditNotesWhileOpen = await drafts('creditnotelist');
  await a.goto(`${base}/invoiceprop?id=${draft}&type=draft`);
  seen.reopenedDraft = await a.inputValue('[id="109"]');
  await a.goto(`${base}/main`);
  seen.afterLeavingTheDraft = await drafts();
  await a.goto(`${base}/invoiceprop`);
  await Promise.all([a.waitForURL('**/logoff'), a.click('button.toptext:has-text("Log Off")')]);
  seen.afterLogOff = await drafts();
  await screenshot(b, shots, 'working-drafts-list');
} catch (error) {
  seen.error = String(error);
  if (b) await screenshot(b, shots, 'working-drafts-failure').catch(() => {});
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

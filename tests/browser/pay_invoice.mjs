// Plays a clerk paying one invoice through the customer payment page of a running service: logs
// on, opens the page for the invoice, types the amount and records it. Prints one JSON object of what
// it saw; a screenshot of the page goes to the folder.
//
// Usage: node pay_invoice.mjs BASE_URL SCREENSHOT_FOLDER INVOICE_NUMBER AMOUNT
import { chromium } from './browser.mjs';
import { logOn, saveForm, screenshot } from './clerk.mjs';

const [base, shots, invoice, amount] = process.argv.slice(2);
const seen = {};
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
page.on('dialog', async (dialog) => { await dialog.accept(); });
try {
  page.setDefaultTimeout(15000);
  seen.afterLogon = await logOn(page, base, 'user@example.com');
  await page.goto(base + '/paymentprop?oncancel=invoicelist&onok=invoicelist&type=recorded&invid=' +
                  encodeURIComponent(invoice));
  seen.offered = await page.inputValue('[name="1002"]');
  await page.fill('[name="1002"]', amount);
  await screenshot(page, shots, 'payment-concurrent');
  seen.saved = await saveForm(page, 'invoicelist', 'Record').catch(async () => {
    await screenshot(page, shots, 'payment-concurrent-after');
    return new URL(page.url()).pathname;
  });
} finally {
  console.log(JSON.stringify(seen));
  await browser.close();
}

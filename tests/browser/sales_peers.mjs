// A clerk in Debian's Chromium entering on the web pages of a running service the customer, the
// item and the payment that the desktop test types into its windows: the customer "Brook & Sons
// Web", the item BOLT2, and 40.00 paid of the invoice with the reference "CHQ 881". Prints one
// JSON object of what it saw; screenshots of the forms go to the folder.
//
// Usage: node sales_peers.mjs BASE_URL SCREENSHOT_FOLDER INVOICE_NUMBER
import { chromium } from './browser.mjs';
import { logOn, saveForm, screenshot } from './clerk.mjs';

const [base, shots, invoice] = process.argv.slice(2);
const seen = {};
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
page.setDefaultTimeout(20000);
page.on('dialog', async (dialog) => { seen.dialogs = (seen.dialogs || []).concat(dialog.message()); await dialog.accept(); });
page.on('pageerror', (error) => { seen.scriptError = String(error); });

// Presses the form's default button; "saved" when the page moved on to the list, else its error.
function submit(list) {
  const moved = page.waitForURL(`**/${list}**`, { timeout: 15000 }).then(() => 'saved');
  const refused = page.waitForSelector('#errorTag', { timeout: 15000 }).then(async (tag) => (await tag.innerText()).trim());
  return Promise.all([page.click('[id="54546"]'), Promise.race([moved, refused])]).then(([, outcome]) => outcome);
}

try {
  seen.afterLogon = await logOn(page, base, 'user@example.com');

  await page.goto(base + '/customerlist');
  await Promise.all([page.waitForNavigation(), page.click('button:has-text("Add New Customer")')]);
  await page.fill('[id="2001"]', 'Brook & Sons Web');
  await page.fill('[id="2002"]', 'Ann Brook');
  await page.fill('[id="2005"]', '555 0101');
  await page.fill('[id="2008"]', 'accounts@brook.example');
  await screenshot(page, shots, 'sales-peers-customer');
  seen.customer = await submit('customerlist');

  await page.goto(base + '/itemlist');
  await Promise.all([page.waitForNavigation(), page.click('button:has-text("Add New Item")')]);
  await page.fill('[id="101"]', 'BOLT2');
  await page.fill('[id="102"]', 'Steel bolt, 10 mm');
  await page.fill('[id="103"]', '2.50');
  await page.fill('[id="104"]', '1.00');
  await screenshot(page, shots, 'sales-peers-item');
  seen.item = await submit('itemlist');

  await page.goto(base + '/paymentprop?oncancel=invoicelist&onok=invoicelist&type=recorded&invid=' +
                  encodeURIComponent(invoice));
  await page.fill('[name="1002"]', '40.00');
  await page.fill('[name="1008"]', 'CHQ 881');
  await screenshot(page, shots, 'sales-peers-payment');
  seen.payment = await saveForm(page, 'invoicelist', 'Record');
} catch (error) {
  seen.error = String(error);
  await screenshot(page, shots, 'sales-peers-failure').catch(() => {});
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

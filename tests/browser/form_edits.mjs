// Two clerks in two Chromium sessions edit one recorded invoice against a running service:
//  1. both open it; A changes the first row's quantity to 3 and records; B, from the form it
//     opened before, changes only the comment and records;
//  2. both open it; each changes the comment and records, A first;
//  3. both open it; each changes the quantity (A to 5, B to 7) and both press Record at once;
//  4. both open the customer Acme; A changes the phone, B the e-mail; then each the contact.
// Prints one JSON object: for each round and clerk where the page went ("saved": to the list) or
// the error it showed, and the quantity and comment the invoice shows after the first round;
// screenshots go to the folder.
//
// Usage: node form_edits.mjs BASE_URL SCREENSHOT_FOLDER NUMBER
import { chromium } from './browser.mjs';
import { logOn, saveForm, screenshot } from './clerk.mjs';

const [base, shots, number] = process.argv.slice(2);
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

async function open(page) {
  await page.goto(`${base}/invoiceprop?id=${number}&type=recorded`);
  await page.waitForSelector('[id="400"]');
}

const save = (page, list, button = 'Save Changes') => saveForm(page, list, button);
const record = (page) => save(page, 'invoicelist', 'Record');

let a, b;
try {
  a = await clerk('user@example.com');
  b = await clerk('other@example.com');

  await open(a);
  await open(b);
  await a.fill('[id="400"]', '3');
  await a.press('[id="400"]', 'Tab');
  seen.first = { a: await record(a) };
  await b.fill('[id="155"]', 'Deliver to the back door');
  seen.first.b = await record(b);
  await open(a);
  seen.afterFirst = { quantity: await a.inputValue('[id="400"]'), comment: await a.inputValue('[id="155"]') };

  await open(a);
  await open(b);
  await a.fill('[id="155"]', 'From A');
  await b.fill('[id="155"]', 'From B');
  seen.second = { a: await record(a) };
  seen.second.b = await record(b);
  await screenshot(b, shots, 'form-edits-refused');

  await open(a);
  await open(b);
  await a.fill('[id="400"]', '5');
  await a.press('[id="400"]', 'Tab');
  await b.fill('[id="400"]', '7');
  await b.press('[id="400"]', 'Tab');
  const [ra, rb] = await Promise.all([record(a), record(b)]);
  seen.third = { a: ra, b: rb };

  // The customer Acme: A changes the phone, B the e-mail; then both the contact person.
  const customer = async (page) => {
    await page.goto(`${base}/customerprop?id=Acme`);
    await page.waitForSelector('[id="2005"]');
  };
  await customer(a);
  await customer(b);
  await a.fill('[id="2005"]', '021 555 0100');
  seen.customer = { a: await save(a, 'customerlist') };
  await b.fill('[id="2008"]', 'acme@example.com');
  seen.customer.b = await save(b, 'customerlist');
  await customer(a);
  await customer(b);
  await a.fill('[id="2002"]', 'Ann');
  await b.fill('[id="2002"]', 'Bob');
  seen.contact = { a: await save(a, 'customerlist') };
  seen.contact.b = await save(b, 'customerlist');
} catch (error) {
  seen.error = String(error);
  if (b) await screenshot(b, shots, 'form-edits-failure').catch(() => {});
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

// Drives Debian's Chromium through playwright-core against the test document page of a running
// web server: typing item codes, the stock-warning colour, discount rows, moving and deleting rows,
// the totals request, and recording.
//
//   node itemtable.mjs BASE_URL EMAIL PASSWORD OUT_DIR [MODE] [PATH]
//
// MODE "load" (for the benchmark) opens PATH five times and prints "DCL" and the median time to
// DOMContentLoaded in milliseconds; EMAIL "-" skips the logon (a peer serving a plain file).
// MODE "expired" ends the session (PATH: the session folder) while an invoice is typed and logs on
// again, once in another tab and once in place. MODE "plain" (default) works in the business's "." decimals and records the invoice, printing
// "SHOWN " and the total line it showed; MODE "comma" expects "," as decimal point and "." for
// thousands. Prints "PASS ..." or "FAIL ..." lines and exits 0 only when nothing failed.
import { chromium } from './browser.mjs';
import { mkdirSync } from 'node:fs';

const [base, email, password, outDir, mode = 'plain', path = '/'] = process.argv.slice(2);
mkdirSync(outDir, { recursive: true });
let failures = 0;
const check = (ok, what, detail = '') => {
  console.log(`${ok ? 'PASS' : 'FAIL'} ${what}${ok || !detail ? '' : ': ' + detail}`);
  if (!ok) failures++;
};
setTimeout(() => { console.log('FAIL the browser run took too long'); process.exit(3); }, 600000).unref();

const browser = await chromium.launch({
  executablePath: process.env.QM_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
});
const context = await browser.newContext({ viewport: { width: 1200, height: 900 }, locale: mode === 'comma' ? 'de-DE' : 'en-US' });
const page = await context.newPage();
page.setDefaultTimeout(15000);
page.on('pageerror', (error) => check(false, 'no script error', String(error)));
const alerts = [];
page.on('dialog', async (dialog) => { alerts.push(dialog.message()); await dialog.accept(); });

if (email !== '-') {
  // The logon form first, for its pre-session cookie and token, as a browser would.
  const form = await (await context.request.get(base + '/logon')).text();
  const token = (form.match(/name=csrftoken value='([a-z]+)'/) || [])[1] || '';
  const logon = await context.request.post(base + '/logon', {
    form: { '101': email, '102': password, submit: '  Login  ', csrftoken: token },
    headers: { Origin: base },
  });
  check(logon.ok(), 'logged on', String(logon.status()));
}
if (mode === 'load') {
  const times = [];
  for (let i = 0; i < 6; i++) {
    await page.goto(base + path, { waitUntil: 'domcontentloaded' });
    const t = await page.evaluate(() => performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd);
    if (i > 0) times.push(t);  // the first opening warms the browser
  }
  times.sort((a, b) => a - b);
  console.log(`DCL ${times[Math.floor(times.length / 2)].toFixed(1)}`);
  check(await page.locator('table.hltbl').count() > 0, 'the page has its item table');
  await browser.close();
  process.exit(failures ? 1 : 0);
}

if (mode === 'expired') {
  // The session ends while an invoice is typed (PATH is the service's session folder, whose files
  // are removed as the clean-up removes those of expired sessions). Record then says so, offers a
  // logon in place and keeps what was typed; after a logon, in another tab or in place, Record
  // records the invoice once. Both roads are walked, one invoice each.
  const { readdirSync, unlinkSync } = await import('node:fs');
  const typeInvoice = async () => {
    await page.goto(base + '/invoiceprop');
    await page.locator('[id="109"]').fill('Acme');
    await page.locator('[id="109"]').dispatchEvent('change');
    await page.click('[id="148"]');
    await page.locator('[id="401"]').fill('WIDGET');
    await page.locator('[id="401"]').press('Tab');
    await page.locator('[id="400"]').fill('3');
    await page.locator('[id="400"]').press('Tab');
    await page.locator('[id="155"]').fill('Typed before the session ended');
  };
  const endSessionAndRecord = async (road) => {
    for (const name of readdirSync(path)) if (name.endsWith('.sess')) unlinkSync(`${path}/${name}`);
    await page.click('input[name=submit][value=Record]');
    const ended = page.locator('#sessionEnded');
    await ended.waitFor({ timeout: 10000 }).catch(() => {});
    check((await ended.innerText().catch(() => '')).startsWith('Your session has ended, so this form was not saved.'),
          `Record says the session ended (${road})`, await page.locator('body').innerText());
    const kept = [await page.locator('[id="109"]').inputValue(), await page.locator('[id="401"]').inputValue(),
                  await page.locator('[id="400"]').inputValue(), await page.locator('[id="155"]').inputValue()];
    check(kept.join('|') === 'Acme|WIDGET|3|Typed before the session ended', `what was typed is kept (${road})`, kept.join('|'));
  };
  const recordedAfter = async (road) => {
    await Promise.all([page.waitForURL(/invoicelist/, { waitUntil: 'commit', timeout: 10000 }),
                       page.click('input[name=submit][value=Record]')])
        .catch(async () => {});
    check(/invoicelist/.test(page.url()), `recorded after the logon ${road}`,
          `${page.url()}: ${await page.locator('body').innerText().catch(() => '')}`);
  };

  // In another tab: the page says to log on again and press the button again, and that works.
  await typeInvoice();
  await endSessionAndRecord('another tab');
  check(await page.evaluate(() => document.activeElement && document.activeElement.id) === 'relogonemail',
        'the logon in place has the focus');
  await page.screenshot({ path: `${outDir}/session-ended.png`, fullPage: true });
  const tab = await context.newPage();
  await tab.goto(base + '/logon');
  await tab.fill('[id="101"]', email);
  await tab.fill('[id="102"]', password);
  await Promise.all([tab.waitForURL((url) => !url.pathname.endsWith('/logon'), { waitUntil: 'commit' }),
                     tab.click('[id="54546"]')])
      .then(() => check(true, 'logged on again in another tab'),
            async () => check(false, 'logged on again in another tab', await tab.locator('body').innerText()));
  await tab.close();
  await recordedAfter('in another tab');

  // In place: a wrong password says so and logs nobody on; the right one keeps the form as typed.
  await typeInvoice();
  await endSessionAndRecord('in place');
  await page.locator('#relogonemail').fill(email);
  await page.locator('#relogonpassword').fill('not the password');
  await page.click('#relogon');
  await page.waitForFunction(() => /Logon failed/.test(document.getElementById('relogonstatus').textContent), null, { timeout: 10000 })
      .then(() => check(true, 'a wrong password is refused in place'),
            async () => check(false, 'a wrong password is refused in place', await page.locator('#sessionEnded').innerText()));
  await page.locator('#relogonpassword').fill(password);
  await page.locator('#relogonpassword').press('Enter');
  await page.waitForFunction(() => /logged on again/.test(document.getElementById('sessionEnded').textContent), null, { timeout: 10000 })
      .then(() => check(true, 'logged on again in place'),
            async () => check(false, 'logged on again in place', await page.locator('#sessionEnded').innerText()));
  const still = [await page.locator('[id="401"]').inputValue(), await page.locator('[id="400"]').inputValue(),
                 await page.locator('[id="155"]').inputValue()];
  check(still.join('|') === 'WIDGET|3|Typed before the session ended', 'the form is as typed after the logon', still.join('|'));
  await recordedAfter('in place');
  await browser.close();
  process.exit(failures ? 1 : 0);
}

if (mode === 'invoice') {
  // The invoice page: the customer's look-up fills the address, an item row, the totals, Record.
  await page.goto(base + '/invoiceprop');
  await page.locator('[id="109"]').fill('Acme');
  await page.locator('[id="109"]').dispatchEvent('change');
  try {
    await page.waitForFunction(() => document.getElementById('130').value.indexOf('1 Main St') == 0, null, { timeout: 5000 });
    check(true, 'the customer look-up fills the address');
  } catch (e) {
    check(false, 'the customer look-up fills the address', await page.locator('[id="130"]').inputValue());
  }
  await page.click('[id="148"]');
  check(await page.evaluate(() => document.activeElement && document.activeElement.id) === '400',
        'Add Item puts the focus into the new row', await page.evaluate(() => document.activeElement && document.activeElement.id));
  await page.locator('[id="401"]').fill('WIDGET');
  await page.locator('[id="401"]').press('Tab');
  await page.waitForFunction(() => document.getElementById('textt').innerText == 'Total:$10.83', null, { timeout: 5000 })
      .then(() => check(true, 'the invoice totals'), async () => check(false, 'the invoice totals', await page.locator('#textt').innerText()));
  await page.screenshot({ path: `${outDir}/invoice.png`, fullPage: true });
  console.log(`SHOWN ${await page.locator('#textt').innerText()}`);
  // Enter in a cell moves on to the next cell; it does not record the invoice.
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  await page.keyboard.press('Enter');
  await page.waitForFunction((was) => document.activeElement && document.activeElement.id != was, focused, { timeout: 5000 })
      .then(() => check(/invoiceprop/.test(page.url()), 'Enter moves to the next cell', page.url()),
            () => check(false, 'Enter moves to the next cell', page.url()));
  // A price or quantity that is no number in the business's symbols is refused at its field and
  // keeps its text; its line counts as nothing, and the totals follow the lines shown.
  const enter = async (id, text) => {
    await page.locator(`[id="${id}"]`).fill(text);
    await page.locator(`[id="${id}"]`).press('Tab');
  };
  const message = (id) => page.locator(`[id="${id}"] + .fielderror[role=alert]`).textContent({ timeout: 3000 }).catch(() => null);
  const totalBecomes = (text, what) => page.waitForFunction((t) => document.getElementById('textt').innerText == t, text, { timeout: 5000 })
      .then(() => check(true, what), async () => check(false, what, await page.locator('#textt').innerText()));
  for (const [id, typed, said] of [['403', '12,5x', 'Please enter a proper "UnitValue".'],
                                   ['403', '12,5', 'Please enter a proper "UnitValue".'],
                                   ['400', 'abc', 'Please enter a valid item quantity.']]) {
    await enter(id, typed);
    check(await message(id) === said, `"${typed}" is refused at its field`, await message(id));
    check(await page.locator(`[id="${id}"]`).inputValue() === typed, `"${typed}" keeps its text`);
    check(await page.locator('[id="406"]').inputValue() === '$0.00', `the line of "${typed}" counts as nothing`,
          await page.locator('[id="406"]').inputValue());
    await totalBecomes('Total:$0.00', `the totals follow the line of "${typed}"`);
    await enter(id, id === '403' ? '$10.00' : '1');
    check(await message(id) === null, `the message of "${typed}" goes with a proper number`, await message(id));
    await totalBecomes('Total:$10.83', `the totals follow the mended line of "${typed}"`);
  }
  // An impossible date is refused at its field as soon as it is typed.
  const date = await page.locator('[id="213"]').inputValue();
  await enter('213', '2026-02-30');
  check(await message('213') === 'Please enter a valid "date".', 'an impossible date is refused at its field', await message('213'));
  await enter('213', date);
  check(await message('213') === null, 'a real date takes the message away', await message('213'));
  // The list page is another page's; only the way there is looked at.
  await Promise.all([page.waitForURL(/invoicelist/, { waitUntil: 'commit' }), page.click('input[name=submit][value=Record]')]);
  check(/invoicelist/.test(page.url()), 'recorded and gone to the list', page.url());
  // Back to the recorded form and Record again: nothing is recorded twice, and the page says which
  // invoice the form became, with a link to it. Going back waits until the list has loaded: a page
  // still loading has no history entry of its own to leave.
  await page.waitForLoadState('load');
  await page.goBack();
  await page.click('input[name=submit][value=Record]');
  const again = page.locator('#errorTag');
  await again.waitFor({ timeout: 5000 }).catch(() => {});
  const said = await again.innerText().catch(() => '');
  const recordedNumber = (said.match(/already recorded as invoice (\S+)\./) || [])[1];
  check(!!recordedNumber && said.indexOf('Nothing was recorded again.') > 0, 'Record again says the form was already recorded', said);
  const href = await again.locator('a').getAttribute('href').catch(() => null);
  check(href === `invoiceprop?type=recorded&id=${recordedNumber}`, 'with a link to the invoice', href);
  console.log(`AGAIN ${recordedNumber}`);
  // A new invoice opened afresh is another form: left blank, it is refused as blank, with no word
  // of the invoice recorded before.
  await page.goto(base + '/invoiceprop');
  await page.locator('[id="109"]').fill('Acme');
  await page.locator('[id="109"]').dispatchEvent('change');
  await page.click('input[name=submit][value=Record]');
  const blank = page.locator('#errorTag');
  await blank.waitFor({ timeout: 5000 }).catch(() => {});
  const refused = await blank.innerText().catch(() => '');
  check(refused.startsWith('A blank document cannot be saved.') && !/already recorded/.test(refused),
        'a new blank invoice is refused as blank', refused);
  await browser.close();
  process.exit(failures ? 1 : 0);
}

await page.goto(base + '/testdocument');
const value = (id) => page.locator(`[id="${id}"]`).inputValue();
const type = async (id, text) => {
  const field = page.locator(`[id="${id}"]`);
  await field.fill(text);
  await field.press('Tab');
};
const shown = (id) => page.locator(`#${id}`).innerText();
async function totalIs(text, what) {
  try {
    await page.waitForFunction((t) => document.getElementById('textt').innerText == t, text, { timeout: 5000 });
    check(true, what);
  } catch (e) {
    check(false, what, `${await shown('textt')} instead of ${text}`);
  }
}

await page.click('[id="148"]');
if (mode === 'comma') {
  await type('401', 'WIDGET');
  check(await value('403') === '$10,00', 'the price in the business symbols', await value('403'));
  await type('400', '1.200');
  check(await value('406') === '$12.000,00', 'a thousand and more with "." grouping', await value('406'));
  await totalIs('Total:$12.990,00', 'the total with "," decimals');
  await page.screenshot({ path: `${outDir}/comma.png`, fullPage: true });
} else {
  // Typing a code fills the row from the catalogue; the choices follow what is typed.
  await page.locator('[id="401"]').fill('W');
  await page.locator('[id="401"]').dispatchEvent('input');
  const choices = await page.locator('#itemChoices .selectBoxAnOption').allInnerTexts();
  check(choices.length === 1 && choices[0] === 'WIDGET', 'the choices start with what is typed', choices.join('|'));
  await type('401', 'WIDGET');
  check(await value('402') === 'Widget' && await value('403') === '$10.00', 'the item fills the row');
  check(await value('406') === '$10.00', 'the line total', await value('406'));
  await totalIs('Total:$10.83', 'the totals after the first item');
  // Eight of ten in stock leave less than the warning quantity of three: the row turns red.
  const colour = () => page.locator('[id="400"]').evaluate((e) => getComputedStyle(e).color);
  const normal = await colour();
  await type('400', '8');
  check(await colour() === 'rgb(192, 0, 0)', 'the stock warning colour', await colour());
  await type('400', '7');
  check(await colour() === normal, 'the normal colour again', await colour());
  await totalIs('Total:$75.78', 'the totals follow the quantity');

  // A code of no item changes nothing but still refreshes the totals.
  await page.click('[id="148"]');
  await type('411', 'NO SUCH ITEM');
  check(await value('412') === '', 'an unknown code leaves the row');
  await type('410', '0');

  // A flat discount refuses a positive price.
  await page.click('[id="235"]');
  await type('423', '-5');
  check(await value('426') === '-$5.00', 'the flat discount line', [await value('423'), await value('426')].join('|'));
  await type('423', '5');
  // Refused beside the field, on the page, without an alert box.
  const refusal = await page.locator('[id="423"] + .fielderror[role=alert]').textContent().catch(() => null);
  check(refusal === 'Please enter a proper value. Discount should be negative', 'a positive discount is refused', refusal);
  check(await page.getAttribute('[id="423"]', 'aria-invalid') === 'true', 'the refused price is marked invalid');
  check(await value('423') === '', 'the price is emptied');
  await page.locator('[id="423"]').fill('-5');
  await page.locator('[id="423"]').evaluate((e) => e.blur());
  check(await value('426') === '-$5.00', 'the flat discount line again', [await value('423'), await value('426')].join('|'));
  check(await page.locator('[id="423"] + .fielderror').count() === 0, 'the message goes with a proper price');
  check(alerts.length === 0, 'no alert box', alerts.join('|'));

  // A percentage discount row shows the discount column and locks its button until deleted.
  await page.click('[id="236"]');
  check(await page.locator('[id="236"]').isDisabled(), 'one percentage discount at a time');
  await type('434', '10');
  await totalIs('Total:$63.70', 'ten percent off the other lines');
  check(await value('433') === '-$6.50', 'the discount amount from the server', await value('433'));
  // Rows move by their buttons and take the field names of their new place; the percentage row
  // stays the percentage row.
  const rowOf = (id) => page.locator(`[id="${id}"]`).locator('xpath=ancestor::tr[1]').elementHandle();
  const move = async (row, title) => (await row.$(`button[title="${title}"]`)).click();
  const percentRow = await rowOf('430');
  await move(percentRow, 'Move Up');
  check(await value('421') === 'Discount' && await value('423') === '-$6.50' && await value('433') === '-$5.00',
    'the percentage row moved up', [await value('423'), await value('433')].join('|'));
  check(await value('iDiscountFixed') === '3', 'the percentage row keeps its part', await value('iDiscountFixed'));
  await type('424', '20');
  try {
    await page.waitForFunction(() => document.getElementById('423').value == '-$13.00', null, { timeout: 5000 });
    check(true, 'the server\'s discount reaches the moved row');
  } catch (e) {
    check(false, 'the server\'s discount reaches the moved row', await value('423'));
  }
  await page.screenshot({ path: `${outDir}/rows.png`, fullPage: true });
  await (await percentRow.$('img')).click();
  check(!(await page.locator('[id="236"]').isDisabled()), 'the button is back once the row is deleted');
  check(await value('420') === '-1', 'the deleted row is marked');
  await totalIs('Total:$70.78', 'the totals without the deleted row');
  // The flat discount goes to the top, passing over the deleted row.
  const flatRow = await rowOf('430');
  await move(flatRow, 'Move Up');
  await move(flatRow, 'Move Up');
  await move(flatRow, 'Move Up');  // already first: stays
  check(await value('401') === 'Discount' && await value('403') === '-$5.00' && await value('411') === 'WIDGET' &&
    await value('410') === '7' && await value('430') === '-1', 'the flat discount row is first',
    [await value('401'), await value('411'), await value('421'), await value('430')].join('|'));
  await totalIs('Total:$70.78', 'moving changes no total');
  await page.screenshot({ path: `${outDir}/moved.png`, fullPage: true });

  console.log(`SHOWN ${await shown('textt')}`);
  await Promise.all([page.waitForURL(/recorded=/), page.click('input[name=submit][value=Record]')]);
  check(/recorded=\d+/.test(page.url()), 'recorded', page.url());
}

await browser.close();
process.exit(failures ? 1 : 0);

// Plays a clerk keeping budgets and a mileage log in Debian's Chromium against a running service:
// creates a profit and loss budget starting mid-month (thirteen months) and fills a row month by
// month, creates a balance sheet budget and deletes it; asks for a budget report; adds a vehicle
// and two trips (one refused for a zero total), renames the vehicle, deletes one trip and then
// the vehicle with its last trip after both questions; fills the mileage report form. A viewer
// sees the lists without their controls and is refused a change. Every page is kept as a
// screenshot at 1280 and at 390 pixels wide. Prints one JSON object of what it saw.
//
// Usage: node budgets_mileage.mjs BASE_URL SCREENSHOT_FOLDER
import { chromium } from './browser.mjs';
import { logOn, screenshot } from './clerk.mjs';

const [base, shots] = process.argv.slice(2);
const seen = { scriptErrors: [], alerts: [] };
setTimeout(() => { console.log(JSON.stringify({ ...seen, error: 'the browser run took too long' })); process.exit(3); },
  600000).unref();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const kPhone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148';

async function session(email, options = { viewport: { width: 1280, height: 900 } }) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  page.setDefaultTimeout(20000);
  page.on('pageerror', (error) => seen.scriptErrors.push(String(error)));
  page.on('dialog', async (dialog) => { seen.alerts.push(dialog.message()); await dialog.accept(); });
  await logOn(page, base, email);
  return page;
}
const text = async (locator) => ((await locator.count()) ? (await locator.first().innerText()).replace(/\s+/g, ' ').trim() : null);
const kListRows = 'table.hltbl tr, table.webtable tr';
// Presses the form's Save button: 'saved' when the browser went to the list, else the error shown.
async function submit(page, list) {
  await page.evaluate(() => document.querySelectorAll('#invalidTag, #errorTag').forEach((tag) => tag.remove()));
  const moved = page.waitForURL(`**/${list}**`, { timeout: 20000 }).then(() => 'saved');
  const refused = page.waitForSelector('#invalidTag, #errorTag', { timeout: 20000 }).then(async (tag) => (await tag.innerText()).trim());
  await page.click('[id="54546"]');
  return Promise.race([moved, refused]);
}
// Answers a delete question with Yes.
async function yes(page, next) {
  await Promise.all([page.waitForURL(`**/${next}**`), page.click('input[type=submit][value^="Yes"]')]);
}

try {
  const clerk = await session('user@example.com');
  const viewer = await session('viewer@example.com');
  const save = (name) => screenshot(clerk, shots, name);

  // A profit and loss budget from 15 March: thirteen month columns, its first row filled.
  await clerk.goto(base + '/budgetlist');
  await Promise.all([clerk.waitForNavigation(), clerk.click('button:has-text("Add New Budget")')]);
  await clerk.fill('[id="101"]', '2024-03-15');
  await save('budget-new');
  await Promise.all([clerk.waitForURL('**/budgetprop?id=**'), clerk.click('[id="54546"]')]);
  seen.budgetForm = await clerk.title();
  seen.firstBudget = new URL(clerk.url()).searchParams.get('id');
  seen.budgetColumns = await clerk.locator('table.hltbl tr.hlhtr td').allInnerTexts();
  seen.budgetRows = (await clerk.locator('table.hltbl tr:not(.hlhtr) td:first-child').allInnerTexts()).map((t) => t.trim());
  for (let m = 2; m <= 13; m++) await clerk.fill(`[id="${400 + m}"]`, '100');
  await clerk.fill('[id="414"]', '');
  await clerk.locator('[id="413"]').blur();
  seen.shownTotal = await clerk.inputValue('[id="401"]');
  await clerk.fill('[id="401"]', '999').catch(() => {});  // read-only: the server sums anyway
  await save('budget-form');
  seen.budgetSave = await submit(clerk, 'budgetlist');
  seen.budgetListRow = await text(clerk.locator(kListRows).nth(1));
  await save('budget-list');
  await Promise.all([clerk.waitForNavigation(), clerk.locator('a[href^="budgetprop"]').first().click()]);
  seen.storedTotal = await clerk.inputValue('[id="401"]');
  // Another page saves the budget meanwhile: this form's save is refused, the other's kept.
  const other = await clerk.context().newPage();
  await other.goto(base + '/budgetprop?id=' + seen.firstBudget);
  await other.fill('[id="422"]', '5');
  seen.otherSave = await submit(other, 'budgetlist');
  await other.close();
  await clerk.fill('[id="423"]', '7');
  seen.staleSave = await submit(clerk, 'budgetlist');

  // A balance sheet budget from 1 July: twelve columns, the asset accounts first; then deleted.
  await clerk.goto(base + '/budgetnew?onok=budgetlist&oncancel=budgetlist');
  await clerk.fill('[id="101"]', '2024-07-01');
  await clerk.check('[id="102"]');
  await Promise.all([clerk.waitForURL('**/budgetprop?id=**'), clerk.click('[id="54546"]')]);
  const columns = await clerk.locator('table.hltbl tr.hlhtr td').allInnerTexts();
  seen.balanceSheet = [columns.length, columns[2], columns[columns.length - 1],
    (await clerk.locator('table.hltbl tr:not(.hlhtr) td:first-child').first().innerText()).trim()];
  const key = new URL(clerk.url()).searchParams.get('id');
  await clerk.goto(base + '/budgetlist');
  await Promise.all([clerk.waitForNavigation(), clerk.locator(`a[href="budgetdelete?id=${key}"]`).click()]);
  seen.budgetDeleteQuestion = await text(clerk.locator('.questiontext'));
  await save('budget-delete-question');
  await yes(clerk, 'budgetlist');
  seen.budgetsLeft = await clerk.locator('a[href^="budgetdelete"]').count();

  // The budget report form: the description comes with the budget; Generate goes to the download.
  await clerk.goto(base + '/budgetreports');
  seen.budgetReportDescription = await clerk.inputValue('[id="101"]');
  await clerk.check('[id="102"]');
  await save('budget-reports');
  const budgetFile = clerk.waitForEvent('download', { timeout: 30000 }).catch(() => null);
  seen.budgetReport = await submit(clerk, 'reportredirect');
  const budgetDownload = await budgetFile;
  if (budgetDownload) {
    await budgetDownload.saveAs(shots + '/budget-report.csv');
    seen.budgetReportFile = budgetDownload.suggestedFilename();
    // The download page goes back by itself: after that, so that its way back cannot take the
    // place of the next page while it loads.
    await clerk.waitForURL('**/reports', { timeout: 30000 });
  } else {
    seen.budgetReportFile = (await clerk.locator('body').innerText()).replace(/\s+/g, ' ').trim();
  }

  // A vehicle and its trips.
  await clerk.goto(base + '/vehiclelist');
  await Promise.all([clerk.waitForNavigation(), clerk.click('button:has-text("Add New Vehicle")')]);
  seen.vehicleForm = await clerk.title();
  seen.vehicleBlank = await submit(clerk, 'vehiclelist');
  await clerk.fill('[id="101"]', 'Van');
  await clerk.fill('[id="102"]', 'Blue van');
  await save('vehicle-form');
  seen.vehicleSave = await submit(clerk, 'vehiclelist');
  await save('vehicle-list');
  async function trip(start, end, customer, job) {
    await clerk.goto(base + '/vehiclemileageprop?onok=vehiclemileagelist&oncancel=vehiclemileagelist');
    await clerk.fill('[id="101"]', 'Van');
    await clerk.fill('[id="102"]', customer);
    await clerk.fill('[id="103"]', job);
    await clerk.fill('[id="104"]', '2026-03-02');
    await clerk.fill('[id="105"]', '2026-03-03');
    await clerk.fill('[id="106"]', start);
    await clerk.fill('[id="107"]', end);
    await clerk.locator('[id="107"]').blur();
    const shown = await clerk.inputValue('[id="108"]');
    await clerk.evaluate(() => { document.getElementById('108').value = '99999'; });  // the server's own total counts
    return [shown, await submit(clerk, 'vehiclemileagelist')];
  }
  seen.firstTrip = await trip('100', '250', 'Walk-in Joe', 'J1');
  await save('trip-list');
  seen.zeroTrip = await trip('300', '300', '', 'J2');
  await save('trip-refused');
  seen.secondTrip = await trip('300', '320', '', 'J3');
  seen.tripRows = (await clerk.locator(kListRows).allInnerTexts()).map((t) => t.replace(/\s+/g, ' ').trim());

  // Renamed with its trips.
  await clerk.goto(base + '/vehiclelist');
  await Promise.all([clerk.waitForNavigation(), clerk.click('a:text-is("Van")')]);
  await clerk.fill('[id="101"]', 'Truck');
  seen.rename = await submit(clerk, 'vehiclelist');
  await clerk.goto(base + '/vehiclemileagelist');
  seen.renamedTrips = await clerk.locator('a:text-is("Truck")').count();

  // One trip deleted, then the vehicle with its last trip after the second question.
  await Promise.all([clerk.waitForNavigation(), clerk.locator('a[href^="vehiclemileagedelete"]').first().click()]);
  await yes(clerk, 'vehiclemileagelist');
  seen.tripsAfterDelete = await clerk.locator('a[href^="vehiclemileagedelete"]').count();
  await clerk.goto(base + '/vehiclelist');
  await Promise.all([clerk.waitForNavigation(), clerk.locator('a[href="vehicledelete?id=Truck"]').click()]);
  await Promise.all([clerk.waitForURL('**/vehicledeleterecords**'), clerk.click('input[type=submit][value^="Yes"]')]);
  seen.vehicleTripsQuestion = await text(clerk.locator('.questiontext'));
  await save('vehicle-delete-question');
  await yes(clerk, 'vehiclelist');
  seen.vehiclesLeft = await clerk.locator('a[href^="vehicledelete"]').count();
  await clerk.goto(base + '/vehiclemileagelist');
  seen.tripsLeft = await clerk.locator('a[href^="vehiclemileagedelete"]').count();

  // The mileage report form: a period fills the dates; the kind is chosen.
  await clerk.goto(base + '/mileagereports');
  seen.reportMonth = [await clerk.inputValue('[id="101"]'), await clerk.inputValue('[id="102"]')];
  await clerk.selectOption('[name="100"]', { label: 'This Year' });
  seen.reportYear = [await clerk.inputValue('[id="101"]'), await clerk.inputValue('[id="102"]')];
  await clerk.check('[id="201"]');
  await save('mileage-reports');
  const mileageFile = clerk.waitForEvent('download', { timeout: 30000 }).catch(() => null);
  seen.mileageReport = await submit(clerk, 'reportredirect');
  const mileageDownload = await mileageFile;
  if (mileageDownload) {
    await mileageDownload.saveAs(shots + '/mileage-report.pdf');
    seen.mileageReportFile = mileageDownload.suggestedFilename();
  } else {
    seen.mileageReportFile = (await clerk.locator('body').innerText()).replace(/\s+/g, ' ').trim();
  }

  // A viewer: no controls, and a forged change refused.
  for (const [list, kind] of [['budgetlist', 'budget'], ['vehiclelist', 'vehicle'], ['vehiclemileagelist', 'vehiclemileage']]) {
    await viewer.goto(base + '/' + list);
    seen[`viewer-${list}`] = [await viewer.locator('button:has-text("Add New")').count(),
      await viewer.locator(`a[href^="${kind}delete"]`).count(), await viewer.locator(`a[href^="${kind}prop"]`).count()];
  }
  await viewer.goto(base + '/budgetlist');
  seen.viewerPost = await viewer.evaluate(async () => {
    const token = document.getElementsByName('csrftoken')[0]?.value || '';
    const reply = await fetch('budgetnew', { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: '101=2025-01-01&rbg1=103&submit=Create&csrftoken=' + encodeURIComponent(token) });
    return reply.status;
  });

  // Probes: a path for a key, and an answer that is a link rather than the posted form, sent from a
  // list page that carries the session's token (the report's download page has none).
  await clerk.goto(base + '/budgetlist');
  seen.probes = await clerk.evaluate(async (budget) => {
    const token = document.getElementsByName('csrftoken')[0]?.value || '';
    const post = (page, body) => fetch(page, { method: 'POST', redirect: 'manual',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body: body + '&csrftoken=' + encodeURIComponent(token) });
    const out = [];
    for (const page of ['vehiclemileagedelete', 'vehicledelete', 'budgetdelete'])
      out.push((await post(page, 'confirmed=yes&id=' + encodeURIComponent('../../Accounts/1110'))).type);
    out.push((await fetch('budgetdelete?confirmed=yes&id=' + encodeURIComponent(budget))).status);
    out.push((await fetch('budgetdelete', { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: 'confirmed=yes&id=' + encodeURIComponent(budget) })).status);
    return out;
  }, seen.firstBudget);

  // Every page at a phone's width as well.
  const phone = await session('user@example.com', { viewport: { width: 390, height: 844 }, userAgent: kPhone, isMobile: true, hasTouch: true });
  seen.phoneWidths = {};
  for (const [name, address] of [['budgetlist', '/budgetlist'], ['budgetnew', '/budgetnew'], ['budgetprop', '/budgetprop?id=' + (seen.firstBudget || '')],
    ['budgetreports', '/budgetreports'], ['vehiclelist', '/vehiclelist'], ['vehicleprop', '/vehicleprop'],
    ['vehiclemileagelist', '/vehiclemileagelist'], ['vehiclemileageprop', '/vehiclemileageprop'], ['mileagereports', '/mileagereports']]) {
    await phone.goto(base + address);
    await phone.waitForLoadState('load');
    seen.phoneWidths[name] = await phone.evaluate(() => document.documentElement.scrollWidth);
    await screenshot(phone, shots, `phone-${name}`);
  }
} catch (error) {
  seen.error = String(error);
} finally {
  await browser.close();
}
console.log(JSON.stringify(seen));

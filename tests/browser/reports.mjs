// Plays a clerk taking reports and documents from the web pages in Debian's Chromium against a
// running service: the invoices report from its parameter form (a period chosen from the list,
// one customer ticked) as a PDF, the balance sheet as at a date chosen from the list, the customers
// report straight from the menu as CSV, the consolidated balance sheet, the printable invoice
// whose Print adds to the invoice's log, that log saved, and a customer statement. A viewer takes
// a report too. Every download is kept in the screenshot folder under its own name, and every
// page as a screenshot at 1280 and 390 pixels wide. Prints one JSON object of what it saw.
//
// Usage: node reports.mjs BASE_URL SCREENSHOT_FOLDER INVOICE_NUMBER
import { chromium } from './browser.mjs';
import { logOn, screenshot } from './clerk.mjs';
// This script starts a browser of its own: in the browser shared by a test program's scripts, a
// download of its page that goes back by itself was seen not to start while other scripts ran.
delete process.env.QM_SHARED_BROWSER;

const [base, shots, invoice] = process.argv.slice(2);
const seen = { scriptErrors: [], alerts: [], downloads: {} };
setTimeout(() => { console.log(JSON.stringify({ ...seen, error: 'the browser run took too long' })); process.exit(3); },
  600000).unref();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

async function session(email, viewport = { width: 1280, height: 900 }) {
  const context = await browser.newContext({ viewport, acceptDownloads: true });
  const page = await context.newPage();
  page.setDefaultTimeout(20000);
  page.on('pageerror', (error) => seen.scriptErrors.push(String(error)));
  page.on('dialog', async (dialog) => { seen.alerts.push(dialog.message()); await dialog.accept(); });
  await logOn(page, base, email);
  return page;
}
// Runs action and keeps the download it starts under its suggested name; that name. A download
// page goes back by itself a while after handing the file over; the clerk waits for that before
// going elsewhere, since a way back that comes while the next page loads would take its place.
// A report is made before its download starts: in the sanitised build on a busy machine, beside
// other scripts in the same browser, that can take longer than a page's load.
async function download(page, action) {
  const [file] = await Promise.all([page.waitForEvent('download', { timeout: 60000 }), action()]);
  const name = file.suggestedFilename();
  await file.saveAs(`${shots}/${name}`);
  seen.downloads[name] = (seen.downloads[name] || 0) + 1;
  return name;
}
const generate = (page) => page.click('[id="54546"]');

try {
  const clerk = await session('user@example.com');
  const phone = await session('user@example.com', { width: 390, height: 844 });
  const save = async (name) => {
    await screenshot(clerk, shots, `reports-${name}`);
    await phone.goto(clerk.url());
    await screenshot(phone, shots, `reports-${name}-phone`);
    seen[`${name}Width`] = await phone.evaluate(() => document.documentElement.scrollWidth);
  };

  await clerk.goto(base + '/reports');
  seen.menu = (await clerk.locator('table.hltbl td a').allInnerTexts()).filter((t) => t !== '(CSV)');
  await save('menu');

  // The invoices report: a period from the list fills the dates; one customer of the two.
  await clerk.click('a:has-text("Invoices Report")');
  await clerk.waitForURL('**/reportperiod?**');
  await clerk.selectOption('[id="1001"]', { label: 'This Year' });
  await clerk.waitForFunction(() => document.getElementById('1003').value.endsWith('-12-31'));
  seen.thisYear = [await clerk.inputValue('[id="1002"]'), await clerk.inputValue('[id="1003"]')];
  await clerk.uncheck('[id="1009"]');
  await clerk.locator('label:has-text("Acme")').click();
  await save('invoices-form');
  seen.invoicesReport = await download(clerk, () => generate(clerk));
  await clerk.waitForURL('**/reports', { timeout: 20000 });
  seen.backToMenu = new URL(clerk.url()).pathname;

  // The balance sheet as at a chosen date, as CSV.
  await clerk.goto(base + '/reportdate?report=9');
  await clerk.selectOption('[id="1001"]', { label: 'End of last year' });
  await clerk.waitForFunction(() => document.getElementById('1002').value.endsWith('-12-31'));
  seen.endOfLastYear = await clerk.inputValue('[id="1002"]');
  // The books begin today: the sheet is taken as at today.
  await clerk.selectOption('[id="1001"]', { label: 'Today' });
  await clerk.waitForFunction(() => {
    const d = new Date(), two = (n) => String(n).padStart(2, '0');
    return document.getElementById('1002').value == `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
  });
  await clerk.check('[id="3000"]');
  await save('balance-form');
  seen.balanceSheet = await download(clerk, () => generate(clerk));
  await clerk.waitForURL('**/reports', { timeout: 20000 });

  // The customers report straight from the menu, and the chart of accounts as PDF.
  await clerk.goto(base + '/reports');
  seen.customersCsv = await download(clerk, () => clerk.locator('tr:has-text("Customers Report") a:has-text("(CSV)")').click());
  seen.chart = await download(clerk, () => clerk.click('a:has-text("Chart Of Accounts")'));

  // The consolidated balance sheet over both businesses, the second at 2.
  await clerk.goto(base + '/consolreport');
  await clerk.check('[id="2004"]');
  await clerk.fill('[id="2006"]', '2');
  await save('consolidated');
  seen.consolidated = await download(clerk, () => generate(clerk));
  await clerk.waitForURL('**/reports', { timeout: 20000 });

  // The printable invoice: Print adds a line to its log, which the log page saves.
  await clerk.goto(`${base}/invoiceprintview?type=recorded&key=${invoice}&cfm=1`);
  seen.printView = await clerk.locator('#ButtonTable').innerText();
  await save('print-view');
  await clerk.evaluate(() => { window.print = () => {}; });
  const logged = clerk.waitForResponse((r) => r.url().endsWith('/invoiceprintlog'));
  await clerk.click('#PrintButton');
  seen.printLog = (await logged).status();
  await clerk.goto(`${base}/invoicelog?type=recorded&id=${invoice}`);
  seen.log = await clerk.inputValue('[id="8000"]');
  await save('invoice-log');
  seen.savedLog = await download(clerk, () => generate(clerk));
  await clerk.waitForURL('**/invoicelist?type=recorded', { timeout: 20000 });

  // A customer's statement over an entered period.
  await clerk.goto(`${base}/customstatement?id=Acme`);
  seen.datesOffWhenAutomatic = await clerk.isDisabled('[id="1002"]');
  await clerk.check('[id="302"]');
  seen.datesOnWhenEntered = await clerk.isEnabled('[id="1002"]');
  await save('statement');
  seen.statement = await download(clerk, () => generate(clerk));
  await clerk.waitForURL('**/customerlist', { timeout: 20000 });

  // A viewer takes a report as well.
  const viewer = await session('viewer@example.com');
  await viewer.goto(base + '/reportperiod?sorted=0&report=14');
  seen.viewerTrial = await download(viewer, () => generate(viewer));

  // A way back due before the file can be made waits for the file: the download page's script
  // goes back only once the file is handed over.
  seen.beforeTheWayBack = await download(clerk, () => clerk.goto(
    base + '/reportredirect?download=generatereportperiod&redirect=reports&downloadTime=0&redirectTime=1'));
  await clerk.waitForURL('**/reports', { timeout: 20000 });
} catch (error) {
  seen.error = String(error && error.stack || error);
}
console.log(JSON.stringify(seen));
await browser.close();

// What the browser scripts share: logging on through the logon page, saving a form, and keeping
// full-page screenshots.

// Logs page on at base with email and password; the path the logon led to.
export async function logOn(page, base, email, password = 'secret1-long') {
  await page.goto(base + '/');
  await page.fill('[id="101"]', email);
  await page.fill('[id="102"]', password);
  await Promise.all([page.waitForNavigation(), page.click('[id="54546"]')]);
  return new URL(page.url()).pathname;
}

// Keeps a full-page screenshot of page as folder/name.png.
export async function screenshot(page, folder, name) {
  await page.screenshot({ path: `${folder}/${name}.png`, fullPage: true });
}

// Presses a form's submit button; "saved" when the page moved on to the list, else the error it
// showed.
export async function saveForm(page, list, button) {
  const moved = page.waitForURL(`**/${list}**`, { timeout: 10000 }).then(() => 'saved');
  const refused = page.waitForSelector('#errorTag', { timeout: 10000 }).then(async (tag) => (await tag.innerText()).trim());
  await page.click(`input[name=submit][value="${button}"]`);
  return Promise.race([moved, refused]);
}

// Counts the page's own requests (its look-ups of items, customers and taxes) until each one's
// answer has been handled; call before the page loads.
export async function countLookUps(page) {
  await page.addInitScript(() => {
    const send = XMLHttpRequest.prototype.send;
    window.qmLookUpsOpen = 0;
    XMLHttpRequest.prototype.send = function (...args) {
      ++window.qmLookUpsOpen;
      this.addEventListener('loadend', () => setTimeout(() => --window.qmLookUpsOpen, 0));
      return send.apply(this, args);
    };
  });
}
// Waits until every look-up the page sent is answered and its answer shown: what the page lays out
// then (a line of totals more) can no longer move a button from under the next click.
export async function lookUpsAnswered(page) {
  await page.waitForFunction(() => window.qmLookUpsOpen === 0);
}

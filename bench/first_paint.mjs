// First contentful paint of pages in Debian's Chromium on loopback, from the page's own
// performance entries: each URL opened RUNS times in one browser context (the first with an empty
// cache, the others as a user's later visits), printing one line per URL:
//   URL<TAB>first run ms<TAB>median of the later runs ms<TAB>median response end ms
// Usage: node first_paint.mjs RUNS COOKIE_HEADER URL... (COOKIE_HEADER "name=value" or "-")
import { createRequire } from 'node:module';

const require = createRequire(`${process.env.QM_SOURCE_DIR}/tests/browser/`);
const { chromium } = require('playwright-core');

const [runsText, cookie, ...urls] = process.argv.slice(2);
const runs = Math.max(2, Number(runsText));
setTimeout(() => { console.error('the browser run took too long'); process.exit(3); }, 300000).unref();

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const browser = await chromium.launch({
  executablePath: process.env.QM_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
});
try {
  for (const url of urls) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    if (cookie !== '-') {
      const [name, ...value] = cookie.split('=');
      await context.addCookies([{ name, value: value.join('='), url }]);
    }
    const paints = [];
    const responses = [];
    for (let run = 0; run < runs; run++) {
      const page = await context.newPage();
      const reply = await page.goto(url, { waitUntil: 'load' });
      if (!reply || reply.status() !== 200) throw new Error(`${url} answered ${reply ? reply.status() : 'nothing'}`);
      // The paint entry comes with the frame after the content: wait for it.
      const [paint, responseEnd] = await page.evaluate(() => new Promise((resolve) => {
        const navigation = performance.getEntriesByType('navigation')[0];
        const look = () => {
          const entry = performance.getEntriesByName('first-contentful-paint')[0];
          if (entry) resolve([entry.startTime, navigation ? navigation.responseEnd : -1]);
          else requestAnimationFrame(look);
        };
        look();
      }));
      paints.push(paint);
      responses.push(responseEnd);
      await page.close();
    }
    console.log(`${url}\t${paints[0].toFixed(1)}\t${median(paints.slice(1)).toFixed(1)}\t${median(responses.slice(1)).toFixed(1)}`);
    await context.close();
  }
} finally {
  await browser.close();
}

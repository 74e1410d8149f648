// Debian's Chromium through playwright-core, watched for the pages' script policy: every page of
// every context the browser opens reports a Content-Security-Policy violation (the
// securitypolicyviolation event, or the console error the browser logs for it), and the first one
// ends the run at once with a failure line ("FAIL ..." and an "error" of JSON), so that no walk of
// the pages passes while a handler, an eval or a script is refused.
import { chromium as real } from 'playwright-core';

function reportViolation(text) {
  console.log(`FAIL the page's script policy refused something: ${text}`);
  console.log(JSON.stringify({ error: `script policy violation: ${text}` }));
  process.exit(4);
}

function watchPage(page) {
  page.on('console', (message) => {
    const text = message.text();
    if (message.type() === 'error' && /Content Security Policy|Content-Security-Policy/i.test(text))
      reportViolation(`${text} (${page.url()})`);
  });
  page.on('pageerror', (error) => {
    if (/EvalError|unsafe-eval|Content Security Policy/i.test(String(error))) reportViolation(`${error} (${page.url()})`);
  });
}

async function watchContext(context) {
  await context.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (e) => {
      console.error(`Content-Security-Policy violation: ${e.violatedDirective} blocked ${e.blockedURI || 'inline'} ` +
                    `at ${e.sourceFile || ''}:${e.lineNumber} ${e.sample || ''}`);
    });
  });
  context.on('page', watchPage);
  return context;
}

export const chromium = {
  async launch(options) {
    const browser = await real.launch(options);
    const newContext = browser.newContext.bind(browser);
    browser.newContext = async (contextOptions = {}) => {
      if (contextOptions.bypassCSP) throw new Error('a context that bypasses the script policy cannot watch it');
      return watchContext(await newContext(contextOptions));
    };
    browser.newPage = async (pageOptions = {}) => {
      const context = await browser.newContext(pageOptions);
      const page = await context.newPage();
      page.on('close', () => context.close().catch(() => {}));
      return page;
    };
    return browser;
  },
};

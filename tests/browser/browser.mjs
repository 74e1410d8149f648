// Debian's Chromium through playwright-core, watched for the pages' script policy and for valid
// HTML. Every page of every context the browser opens reports a Content-Security-Policy violation
// (the securitypolicyviolation event, or the console error the browser logs for it), and the first
// one ends the run at once with a failure line ("FAIL ..." and an "error" of JSON), so that no walk
// of the pages passes while a handler, an eval or a script is refused. Every HTML document the
// server sends to a page (a navigation answered with the server's own security headers) is kept,
// and closing the browser checks them all with the Nu HTML checker (vnu.jar of the npm package,
// under the system's Java): an error ends the run the same way, naming the page and the error.
// QM_KEEP_HTML=1 keeps the checked documents and prints their folder ("KEPT ...").
// Where QM_SHARED_BROWSER names the browser that CTest started for the browser tests of a test
// program (browser_server.mjs), launch connects to it in place of starting one: the contexts the
// script opens are its own and close when it closes the browser.
import { chromium as real } from 'playwright-core';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import { fileURLToPath } from 'node:url';

const vnuJar = fileURLToPath(new URL('./node_modules/vnu-jar/build/dist/vnu.jar', import.meta.url));
// The documents to check: their texts (pending while the browser reads them) and where they came from.
const documents = [];

function keepDocument(response) {
  const request = response.request();
  if (!request.isNavigationRequest() || response.status() !== 200) return;
  const headers = response.headers();
  if (!/^text\/html/.test(headers['content-type'] || '') || headers['x-frame-options'] !== 'DENY') return;
  documents.push({ url: response.url(), text: response.text().catch(() => null) });
}

// Checks every kept document once (one checker run for all, the same text checked once); the
// failures as "page: line N: message" texts.
async function invalidDocuments() {
  const texts = new Map();
  for (const d of documents) {
    const text = await d.text;
    if (text === null) continue;
    const digest = createHash('sha256').update(text).digest('hex');
    if (!texts.has(digest)) texts.set(digest, { url: d.url, text });
  }
  documents.length = 0;
  if (!texts.size) return [];
  const folder = mkdtempSync(`${tmpdir()}/vnu-`);
  try {
    const files = new Map();
    let n = 0;
    for (const { url, text } of texts.values()) {
      const file = `${folder}/page-${++n}.html`;
      writeFileSync(file, text);
      files.set(`file:${file}`, url);
    }
    // The checker runs once and briefly: the quick compiler alone and one collector thread take
    // half the processor time of the defaults.
    const run = spawnSync('java', ['-XX:TieredStopAtLevel=1', '-XX:+UseSerialGC', '-Xss16m', '-jar', vnuJar, '--errors-only', '--format', 'json', '--exit-zero-always',
                                   ...[...files.keys()].map((f) => f.slice(5))], { encoding: 'utf8' });
    if (run.status !== 0) return [`the HTML checker did not run (${vnuJar}): ${run.error || run.stderr}`];
    const reply = [run.stderr, run.stdout].find((t) => t && t.trim().startsWith('{')) || '{"messages": []}';
    const messages = JSON.parse(reply).messages || [];
    return messages.map((m) => `${files.get(m.url) || m.url}: line ${m.lastLine}: ${m.message}` +
                                (m.extract ? ` [${m.extract.trim()}]` : ''));
  } finally {
    if (!process.env.QM_KEEP_HTML) rmSync(folder, { recursive: true, force: true }); else console.log("KEPT " + folder);
  }
}

function reportViolation(text) {
  console.log(`FAIL the page's script policy refused something: ${text}`);
  console.log(JSON.stringify({ error: `script policy violation: ${text}` }));
  process.exit(4);
}

function watchPage(page) {
  page.on('response', keepDocument);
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

// The address of the shared browser: that of the CTest run above this process (the first of its
// ancestors for which browser_server.mjs wrote one).
function sharedBrowserEndpoint(prefix) {
  for (let pid = process.ppid; pid > 1;) {
    const file = `${prefix}.${pid}.json`;
    if (existsSync(file)) return JSON.parse(readFileSync(file, 'utf8')).endpoint;
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    pid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  }
  throw new Error(`no shared browser of ${prefix} above this process`);
}

// The shared browser where there is one, else a browser of the script's own, without the watch
// below (for the scripts that open pages other than the service's).
export async function launchBrowser(options) {
  const shared = process.env.QM_SHARED_BROWSER;
  return shared ? real.connect(sharedBrowserEndpoint(shared)) : real.launch(options);
}

export const chromium = {
  async launch(options) {
    const browser = await launchBrowser(options);
    const newContext = browser.newContext.bind(browser);
    browser.newContext = async (contextOptions = {}) => {
      if (contextOptions.bypassCSP) throw new Error('a context that bypasses the script policy cannot watch it');
      return watchContext(await newContext(contextOptions));
    };
    const close = browser.close.bind(browser);
    browser.close = async (closeOptions) => {
      const invalid = await invalidDocuments();
      await close(closeOptions);
      if (!invalid.length) return;
      for (const line of invalid) console.log(`FAIL a page is not valid HTML: ${line}`);
      console.log(JSON.stringify({ error: `pages that are not valid HTML: ${invalid.join(' | ')}` }));
      process.exit(5);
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

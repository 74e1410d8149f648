// One Chromium shared by the browser tests of a test program: CTest starts it before the first of
// them and stops it after the last (a fixture of tests/CMakeLists.txt), and each test's script
// connects to it (browser.mjs, through QM_SHARED_BROWSER) in place of starting a browser of its
// own, which costs about a CPU second a test. Every context a script opens is still a fresh one,
// with cookies, storage and cache of its own, and closes when the script disconnects.
//
// The browser's address is kept in PREFIX.PID.json, PID being the CTest run's (the parent of the
// start and stop commands, an ancestor of every test), so two runs in one build each have their
// own browser.
// Usage: node browser_server.mjs start PREFIX   starts the browser, writes its address once it
//                                                accepts connections, and returns
//        node browser_server.mjs stop PREFIX    stops that browser and removes its address
//        node browser_server.mjs serve FILE WATCHED_PID   (what start runs in the background)
// The browser also stops by itself once the run that started it has ended, so a run that is
// interrupted leaves none behind.
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const kChromiumArgs = ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'];

const [command, where, watched] = process.argv.slice(2);
const file = command === 'serve' ? where : `${where}.${process.ppid}.json`;
const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch (error) {
    return error.code === 'EPERM';
  }
};
const readState = () => (existsSync(file) ? JSON.parse(readFileSync(file, 'utf8')) : null);
const fail = (text) => {
  console.log(`FAIL ${text}`);
  process.exit(1);
};

if (command === 'serve') {
  // The browser's own files (its profile, its certificate store) in a folder of its own.
  const home = mkdtempSync(`${tmpdir()}/qm-browser-`);
  process.env.HOME = home;
  const server = await chromium.launchServer({
    executablePath: process.env.QM_CHROMIUM || '/usr/bin/chromium',
    args: kChromiumArgs,
  });
  let stopping = false;
  const stop = async () => {
    if (stopping) return;
    stopping = true;
    await server.close().catch(() => {});
    rmSync(home, { recursive: true, force: true });
    rmSync(file, { force: true });
    rmSync(`${file}.log`, { force: true });
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  setInterval(() => { if (!alive(+watched)) stop(); }, 1000);
  // Written whole under another name, then renamed: a reader sees no address or a whole one.
  writeFileSync(`${file}.part`, JSON.stringify({ endpoint: server.wsEndpoint(), pid: process.pid }));
  renameSync(`${file}.part`, file);
} else if (command === 'start') {
  rmSync(file, { force: true });
  mkdirSync(dirname(file), { recursive: true });
  const log = openSync(`${file}.log`, 'w');
  const child = spawn(process.execPath, [fileURLToPath(import.meta.url), 'serve', file, String(process.ppid)],
                      { detached: true, stdio: ['ignore', log, log] });
  closeSync(log);
  child.unref();
  let exited = false;
  child.on('exit', () => { exited = true; });
  // Waits for the address (or for the server's end), however long a loaded machine takes.
  while (!existsSync(file)) {
    if (exited) fail(`the shared browser did not start: ${readFileSync(`${file}.log`, 'utf8')}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  console.log(`browser ${readState().endpoint}`);
  process.exit(0);
} else if (command === 'stop') {
  const state = readState();
  if (state && alive(state.pid)) {
    process.kill(state.pid, 'SIGTERM');
    while (alive(state.pid)) await new Promise((resolve) => setTimeout(resolve, 50));
  }
  rmSync(file, { force: true });
} else {
  fail('usage: browser_server.mjs start|stop PREFIX');
}

// The page's figures, in one run:
//   - bytes: every file the page fetches for a first English run (the typical
//     session typed; the table panel, which is fetched only when opened, is
//     not), as headless Chromium requested them, plain and gzipped (gzip -9),
//     and their sum;
//   - speed: the long search 1E30, 2540, 1 in the page (typed, from the last
//     Enter to the end of the run), under node (the command-line module,
//     answers on standard input), in the native build with the software
//     extended format when it is there, and in the native x87 program
//     (answers on standard input), the best of a few runs each (of more for
//     the short native one, whose time on a loaded machine varies the most),
//     and the ratios of each to the native x87 program.
// Chromium is the system's (PATH, or ZEPRA_CHROMIUM); playwright-core is the
// page test's (tests/web: npm ci).
//
// usage: node bench/page_figures.mjs [--bytes | --speed] [wasm-dir] [native-dir] [soft-dir]
//   defaults: both sections, build/wasm, build/default, build/soft
import { readFileSync, existsSync } from 'node:fs';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { spawnSync } from 'node:child_process';
import { gzipSync } from 'node:zlib';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const options = process.argv.slice(2).filter((a) => a.startsWith('--'));
const dirs = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const wasmBuild = resolve(dirs[0] || join(root, 'build/wasm'));
const nativeBuild = resolve(dirs[1] || join(root, 'build/default'));
const softBuild = resolve(dirs[2] || join(root, 'build/soft'));
const only = options.length === 1 ? options[0] : '';
const web = join(wasmBuild, 'web');
const answers = ['1E30', '2540', '1'];

if (!existsSync(join(root, 'tests/web/node_modules/playwright-core'))) {
  spawnSync('npm', ['ci', '--no-audit', '--no-fund', '--silent'],
            { cwd: join(root, 'tests/web'), stdio: 'inherit' });
}
// The page test's server and browser (they load its playwright-core).
const { servePage, launchChromium } =
  await import(pathToFileURL(join(root, 'tests/web/page_host.mjs')).href);
const { server, base } = await servePage(web);
const browser = await launchChromium();

async function startRun(page) {
  await page.goto(`${base}?edition=zepra`);
  await page.click('#run');
  await page.waitForFunction(() => window.zepraScreen.text().includes('?'));
}
async function typeAnswers(page, lines) {
  for (const line of lines) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
  }
}
const ended = (page, timeout) =>
  page.waitForFunction(() => !window.zepraScreen.running(), null, { timeout, polling: 5 });

const kb = (n) => `${(n / 1024).toFixed(1)} KB`;

async function bytes() {
  const page = await browser.newPage({ viewport: { width: 1366, height: 800 } });
  const fetched = new Map();
  page.on('response', (response) => {
    const url = new URL(response.url());
    if (url.origin + '/' !== base || response.status() !== 200) return;
    const name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
    fetched.set(name, readFileSync(join(web, name)));
  });
  await startRun(page);
  await typeAnswers(page, ['1', '0.5', '20']);
  await ended(page, 20000);
  // The browser's own request for the icon may come late.
  await page.waitForTimeout(300);
  await page.close();
  let plain = 0;
  let zipped = 0;
  console.log('== bytes of a first English run (the files the page fetched): plain, gzip -9');
  for (const [name, data] of [...fetched].sort()) {
    const z = gzipSync(data, { level: 9 }).length;
    plain += data.length;
    zipped += z;
    console.log(`${name.padEnd(20)} ${String(data.length).padStart(9)} ${String(z).padStart(9)}`);
  }
  console.log(`${'all'.padEnd(20)} ${String(plain).padStart(9)} ${String(zipped).padStart(9)}` +
              `  (${kb(plain)}, ${kb(zipped)} gzipped; goal: at most 100 KB gzipped)`);
}

function timeProcess(command, args) {
  const start = process.hrtime.bigint();
  const run = spawnSync(command, args, { input: answers.join('\n') + '\n', maxBuffer: 1 << 26 });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (run.status !== 0 || !run.stdout.toString().includes('turns count larger than 10000')) {
    throw new Error(`${command} ${args.join(' ')}: no turn-limit report`);
  }
  return ms;
}

async function timePage() {
  const page = await browser.newPage({ viewport: { width: 1366, height: 800 } });
  await startRun(page);
  await typeAnswers(page, answers.slice(0, -1));
  await page.keyboard.type(answers[answers.length - 1]);
  const start = Date.now();
  await page.keyboard.press('Enter');
  await ended(page, 120000);
  const ms = Date.now() - start;
  const screen = await page.evaluate(() => window.zepraScreen.text());
  await page.close();
  if (!screen.includes('turns count larger than 10000')) throw new Error('page: no turn-limit report');
  return ms;
}

async function best(times, measure) {
  let low = Infinity;
  for (let i = 0; i < times; ++i) low = Math.min(low, await measure());
  return low;
}

async function speed() {
  const native = await best(15, () => timeProcess(join(nativeBuild, 'app/zepra'), []));
  const node = await best(3, () => timeProcess(process.execPath,
    ['--no-experimental-fetch', join(wasmBuild, 'app/zepra.js')]));
  const softProgram = join(softBuild, 'app/zepra');
  const soft = existsSync(softProgram) ? await best(5, () => timeProcess(softProgram, [])) : null;
  const inPage = await best(3, timePage);
  const row = (what, ms, goal = '') =>
    console.log(`${what.padEnd(34)} ${ms.toFixed(0).padStart(6)} ms  ${(ms / native).toFixed(1)}x${goal}`);
  console.log(`== the long search ${answers.join(', ')} against the native x87 program: ` +
              'best of 15 (x87), 5 (software format), 3 (node, page)');
  row('native x87 program', native);
  if (soft !== null) row('native, software extended format', soft, '  (goal: at most 6x)');
  else console.log(`no build with the software extended format at ${softBuild} (cmake --preset soft)`);
  row('node module', node);
  row('page (Chromium)', inPage, '  (goal: at most 1.5x)');
}

try {
  if (only !== '--speed') await bytes();
  if (only !== '--bytes') await speed();
} finally {
  await browser.close();
  server.close();
}

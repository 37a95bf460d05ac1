// The page in headless Chromium, served from 127.0.0.1 by a server of the
// test's own: the typical session, one with corrections, the Russian banner
// and a long search broken with Ctrl+C. Screen text and cursor are read
// from the page (window.zepraScreen) and compared with the native
// program's screens; a screenshot of each end screen goes to the web folder's
// parent (the build folder).
// Usage: node page_test.mjs WEB_FOLDER EXPECTED_FOLDER
import { createServer } from 'node:http';
import { readFileSync, existsSync, statSync } from 'node:fs';
import { join, extname, dirname, delimiter } from 'node:path';
import { chromium } from 'playwright-core';

const [web, expectedDir] = process.argv.slice(2);
const shots = dirname(web);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm' };

function findChromium() {
  if (process.env.ZEPRA_CHROMIUM) return process.env.ZEPRA_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const path = join(dir, name);
      if (existsSync(path) && statSync(path).isFile()) return path;
    }
  }
  throw new Error('no chromium on PATH (set ZEPRA_CHROMIUM)');
}

const server = createServer((request, response) => {
  const name = new URL(request.url, 'http://127.0.0.1').pathname.replace(/^\/$/, '/index.html');
  const path = join(web, name);
  if (!path.startsWith(web) || !existsSync(path)) { response.writeHead(404); response.end(); return; }
  response.writeHead(200, { 'Content-Type': types[extname(path)] || 'application/octet-stream' });
  response.end(readFileSync(path));
});
await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
const base = `http://127.0.0.1:${server.address().port}/`;

const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) { failures += 1; if (detail) console.log(detail); }
}
// The screen as the terminal tests see it: trailing blanks and blank rows
// at the end trimmed.
const trimmed = (text) => text.split('\n').map((r) => r.replace(/ +$/, '')).join('\n').replace(/\n+$/, '');
const expected = (name) => trimmed(readFileSync(join(expectedDir, name), 'utf8'));

async function start(edition) {
  const page = await browser.newPage({ viewport: { width: 900, height: 700 } });
  page.on('pageerror', (error) => check(false, `no page error (${error.message})`));
  await page.goto(`${base}?edition=${edition}`);
  await page.click('#run');
  await page.waitForFunction(() => window.zepraScreen.text().includes('?'));
  return page;
}
const screenOf = (page) => page.evaluate(() => window.zepraScreen.text());
const cursorOf = (page) => page.evaluate(() => window.zepraScreen.cursor());
const typeLine = async (page, text) => { await page.keyboard.type(text); await page.keyboard.press('Enter'); };
async function ended(page, timeout = 20000) {
  await page.waitForFunction(() => !window.zepraScreen.running(), null, { timeout });
}

try {
  // The typical session.
  let page = await start('zepra');
  await typeLine(page, '1');
  await typeLine(page, '0.5');
  await typeLine(page, '20');
  await ended(page);
  let screen = trimmed(await screenOf(page));
  check(screen === expected('typical'), 'typical session: the native screen', screen);
  let cursor = await cursorOf(page);
  check(cursor.row === 21 && cursor.column === 1, 'typical session: cursor below the report',
        JSON.stringify(cursor));
  check(await page.evaluate(() => window.zepraScreen.exitCode()) === 0, 'typical session: exit code 0');
  await page.screenshot({ path: join(shots, 'page-typical.png') });
  await page.close();

  // Corrections: a stray digit taken back with Backspace; at the second
  // prompt Home and Insert put "0." in front of the 5 (insert mode shows the
  // half-block cursor). The end screen is the typical one.
  page = await start('zepra');
  await page.keyboard.type('19');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Enter');
  await page.keyboard.type('5');
  await page.keyboard.press('Home');
  await page.keyboard.press('Insert');
  await page.waitForTimeout(100);
  cursor = await cursorOf(page);
  check(cursor.shape === 2, 'corrections: Insert shows the half-block cursor', JSON.stringify(cursor));
  await page.keyboard.type('0.');
  await page.keyboard.press('Enter');
  await typeLine(page, '20');
  await ended(page);
  screen = trimmed(await screenOf(page));
  check(screen === expected('typical'), 'corrections: the typical screen', screen);
  await page.screenshot({ path: join(shots, 'page-corrections.png') });
  await page.close();

  // The Russian edition: its banner and typical run in code page 866 glyphs.
  page = await start('zepra-ru');
  const banner = (await screenOf(page)).split('\n').slice(0, 5).map((r) => r.replace(/ +$/, '')).join('\n');
  check(banner === expected('russian').split('\n').slice(0, 5).join('\n'), 'Russian banner', banner);
  await typeLine(page, '1');
  await typeLine(page, '0.5');
  await typeLine(page, '20');
  await ended(page);
  screen = trimmed(await screenOf(page));
  check(screen === expected('russian'), 'Russian typical session: the native screen', screen);
  await page.screenshot({ path: join(shots, 'page-russian.png') });
  await page.close();

  // A search of a few seconds (answers 1E30, 254, 1): its time in the page.
  page = await start('zepra');
  let t0 = Date.now();
  await typeLine(page, '1E30');
  await typeLine(page, '254');
  await typeLine(page, '1');
  await ended(page, 60000);
  console.log(`     the search of 1E30, 254, 1 took ${Date.now() - t0} ms in the page`);
  check((await screenOf(page)).includes('turns count larger than 10000'), 'search 1E30, 254, 1: the turn limit');
  await page.close();

  // A long search (answers 1E30, 2540, 1): the dots go on while the page
  // answers, and Ctrl+C breaks it.
  page = await start('zepra');
  await typeLine(page, '1E30');
  await typeLine(page, '2540');
  await typeLine(page, '1');
  await page.waitForTimeout(1000);
  const before = await screenOf(page);
  t0 = Date.now();
  await page.evaluate(() => 1);
  const answered = Date.now() - t0;
  await page.waitForTimeout(1000);
  const after = await screenOf(page);
  check(await page.evaluate(() => window.zepraScreen.running()), 'long search: still running');
  check(after !== before && after.includes('.....'), 'long search: the dots go on');
  check(answered < 500, `long search: the page answers (${answered} ms)`);
  await page.keyboard.press('Control+C');
  await page.waitForFunction(() => window.zepraScreen.text().includes('Hit any key'), null,
                             { timeout: 5000 });
  screen = await screenOf(page);
  // The report may wrap at the row's end, right after the dots.
  check(screen.split('\n').join('').includes('*Break*'), 'long search: Ctrl+C breaks it',
        trimmed(screen));
  await page.screenshot({ path: join(shots, 'page-break.png') });
  await page.keyboard.press('Space');
  await ended(page, 5000);
  check(true, 'long search: a key after the break ends the run');
  await page.close();
} catch (error) {
  check(false, `the page test ran (${error.message})`);
} finally {
  await browser.close();
  server.close();
}
process.exit(failures === 0 ? 0 : 1);

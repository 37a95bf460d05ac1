// The page in headless Chromium, served from 127.0.0.1 by a server of the
// test's own: the typical session, one with corrections, the Russian banner
// and a long search broken with Ctrl+C; the typical session on a phone
// through the input element and the touch keys, pasted with Ctrl+V and
// Shift+Insert, and run from the link of a run; the load failures, the Copy
// button, the spoken log (also of rows scrolled away), the printer panel,
// the keys left to the browser and the screen fitting the window. Screen
// text and cursor are read from the page (window.zepraScreen) and compared
// with the native program's screens; a screenshot of each goes to the web
// folder's parent (the build folder).
// Usage: node page_test.mjs WEB_FOLDER EXPECTED_FOLDER
import { readFileSync } from 'node:fs';
import { join, dirname, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';
import { servePage, launchChromium } from './page_host.mjs';

const axeScript = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const [web, expectedDir] = process.argv.slice(2);
const shots = dirname(web);

const { server, base } = await servePage(web);
const browser = await launchChromium();
let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) { failures += 1; if (detail) console.log(detail); }
}
// The screen as the terminal tests see it: trailing blanks and blank rows
// at the end trimmed.
const trimmed = (text) => text.split('\n').map((r) => r.replace(/ +$/, '')).join('\n').replace(/\n+$/, '');
const expected = (name) => trimmed(readFileSync(join(expectedDir, name), 'utf8'));

// A page's context is closed when the page is; the browser closes only after
// those closes have ended (one cut off by the browser's close was an
// unhandled rejection, a failure after every check had passed).
const contextsClosing = [];
// `before(page)` runs before the page is opened (a route, a listener).
async function open(address, options = {}, before = null) {
  const context = await browser.newContext(Object.assign({ viewport: { width: 900, height: 700 } },
                                                         options));
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base });
  const page = await context.newPage();
  page.on('pageerror', (error) => check(false, `no page error (${error.message})`));
  page.on('close', () => contextsClosing.push(context.close().catch(() => {})));
  if (before) await before(page);
  await page.goto(address);
  return page;
}
const prompted = (page) => page.waitForFunction(() => window.zepraScreen.text().includes('?'));
async function start(edition, options = {}) {
  const page = await open(`${base}?edition=${edition}`, options);
  await page.click('#run');
  await prompted(page);
  return page;
}
const screenOf = (page) => page.evaluate(() => window.zepraScreen.text());
const cursorOf = (page) => page.evaluate(() => window.zepraScreen.cursor());
const typeLine = async (page, text) => { await page.keyboard.type(text); await page.keyboard.press('Enter'); };
async function ended(page, timeout = 20000) {
  await page.waitForFunction(() => !window.zepraScreen.running(), null, { timeout });
}

try {
  // The typical session; the English edition's files, and only those, are
  // fetched once the page shows, before Run, and not again by the run, which
  // a click on the empty screen starts.
  const fetched = [];
  let page = await open(`${base}?edition=zepra`, {}, (p) =>
    p.on('request', (request) => fetched.push(new URL(request.url()).pathname)));
  await page.waitForFunction(() => typeof window.createZepra === 'function');
  await page.waitForTimeout(200);
  const modulesFetched = () => fetched.filter((path) => path.startsWith('/zepra')).join(' ');
  const early = modulesFetched();
  check(fetched.includes('/zepra.js') && fetched.includes('/zepra.wasm') &&
        !fetched.some((path) => path.startsWith('/zepra-ru')),
        'before Run: the English edition\'s files are fetched, the other\'s not', early);
  check(trimmed(await screenOf(page)) === '' && await page.isVisible('#start-note') &&
        (await page.textContent('#start-note')).includes('click or tap here'),
        'before Run: the empty screen says how to start');
  await page.screenshot({ path: join(shots, 'page-before-run.png') });
  await page.click('#screen');
  await prompted(page);
  check(modulesFetched() === early, 'Run fetches nothing more', fetched.join(' '));
  check(!fetched.some((path) => path.includes('table')), 'nothing of the table panel before it is opened');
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
  const link = await page.textContent('#run-link');
  check(link === `${base}?edition=zepra&answers=1,0.5,20`, 'typical session: the link of the run', link);

  // The Copy button copies the screen's rows, trimmed.
  await page.click('#copy');
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  check(copied === expected('typical'), 'Copy: the screen\'s text, rows trimmed', copied);
  await page.screenshot({ path: join(shots, 'page-copy.png') });

  // The spoken log holds every row shown, as text, blank rows left out.
  const spoken = await page.evaluate(() => Array.from(document.querySelectorAll('#log div'),
                                                      (row) => row.textContent).join('\n'));
  const rows = expected('typical').split('\n').map((row) => row.trim()).filter((row) => row);
  check(spoken === rows.join('\n'), 'the spoken log: each row of the typical session', spoken);
  check(await page.getAttribute('#log', 'role') === 'log' &&
        await page.getAttribute('#screen', 'role') === 'region' &&
        (await page.getAttribute('#screen', 'aria-label')).includes('80 columns'),
        'the log and the screen have their roles and labels');
  // Printed: the screen's text, black on white, without the controls.
  await page.emulateMedia({ media: 'print' });
  const printLook = await page.evaluate(() => ({
    controls: getComputedStyle(document.getElementById('controls')).display,
    color: getComputedStyle(document.getElementById('screen')).color,
    background: getComputedStyle(document.getElementById('screen')).backgroundColor,
    width: document.getElementById('screen').getBoundingClientRect().width,
  }));
  check(printLook.controls === 'none' && printLook.color === 'rgb(0, 0, 0)' &&
        printLook.background === 'rgb(255, 255, 255)' && printLook.width < 700,
        'print: the screen\'s text, black on white, on the page', JSON.stringify(printLook));
  await page.screenshot({ path: join(shots, 'page-print.png') });
  await page.emulateMedia({ media: 'screen' });
  await page.addStyleTag({ content: '#log { position: static; width: auto; height: auto; clip: auto; clip-path: none; white-space: pre; border: 1px solid; }' });
  await page.locator('#log').screenshot({ path: join(shots, 'page-live-region.png') });
  await page.close();

  // Rows that scroll off the screen are spoken too, each as it stood: four
  // refused answers before the typical ones push the banner and the first
  // refusals off the top.
  const refusals = 4;
  page = await open(`${base}?edition=zepra&answers=${'abc,'.repeat(refusals)}1,0.5,20`);
  await ended(page);
  const spokenAll = await page.evaluate(() => Array.from(document.querySelectorAll('#log div'),
                                                         (row) => row.textContent));
  const firstPrompt = rows.indexOf('Inductance in millihenries (mH)? 1');
  const scrolling = [...rows.slice(0, firstPrompt),
                     ...Array(refusals).fill(['Inductance in millihenries (mH)? abc', 'Redo from start']).flat(),
                     ...rows.slice(firstPrompt)];
  check(spokenAll.join('\n') === scrolling.join('\n'),
        'the spoken log: the rows scrolled away, each once', spokenAll.join('\n'));
  await page.close();

  // A phone: the typical session typed through the input element, as the
  // phone's keyboard sends it (text as input events or compositions,
  // Backspace as a deleteContentBackward, Enter as a key and as a line
  // break), with corrections made by the touch keys Home and Ins.
  const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true,
                  deviceScaleFactor: 2 };
  page = await open(`${base}?edition=zepra`, phone);
  await page.tap('#run');
  await prompted(page);
  check(await page.evaluate(() => document.activeElement.id) === 'input',
        'phone: Run gives the input the focus');
  const phoneLook = await page.evaluate(() => ({
    font: parseFloat(getComputedStyle(document.getElementById('screen')).fontSize),
    folded: !document.getElementById('about-box').open,
    input: document.getElementById('input').getBoundingClientRect().bottom,
    screenTop: document.getElementById('screen').getBoundingClientRect().top,
    half: innerHeight / 2,
  }));
  check(phoneLook.font >= 11 && phoneLook.folded && phoneLook.input < phoneLook.half &&
        phoneLook.screenTop < phoneLook.half,
        'phone: a font of 11 px at least, the description folded, the screen and the answer in ' +
        'the upper half', JSON.stringify(phoneLook));
  await page.screenshot({ path: join(shots, 'page-phone-prompt.png') });
  await page.evaluate(() => document.activeElement.blur());
  await page.tap('#screen');
  check(await page.evaluate(() => document.activeElement.id) === 'input',
        'phone: a tap on the screen gives the input the focus');
  check(await page.isVisible('#touch-keys'), 'phone: the touch keys are shown');
  await page.keyboard.insertText('19');
  await page.evaluate(() => document.getElementById('input').dispatchEvent(
    new InputEvent('beforeinput', { inputType: 'deleteContentBackward', cancelable: true, bubbles: true })));
  await page.keyboard.press('Enter');
  await page.keyboard.insertText('5');
  await page.tap('#touch-keys [data-key="Home"]');
  await page.tap('#touch-keys [data-key="Insert"]');
  await page.waitForFunction(() => window.zepraScreen.cursor().shape === 2);
  await page.keyboard.insertText('0.');
  await page.evaluate(() => document.getElementById('input').dispatchEvent(
    new InputEvent('beforeinput', { inputType: 'insertLineBreak', cancelable: true, bubbles: true })));
  // The last answer composed, as a phone's keyboard composes a word: typed
  // once, when the composition ends.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.imeSetComposition', { text: '2', selectionStart: 1, selectionEnd: 1 });
  await cdp.send('Input.imeSetComposition', { text: '20', selectionStart: 2, selectionEnd: 2 });
  await cdp.send('Input.insertText', { text: '20' });
  await page.keyboard.press('Enter');
  await ended(page);
  screen = trimmed(await screenOf(page));
  check(screen === expected('typical'), 'phone: the typical screen', screen);
  check(await page.evaluate(() => document.getElementById('input').value) === '',
        'phone: the input keeps nothing of what was typed');
  await page.screenshot({ path: join(shots, 'page-phone.png') });
  await page.tap('#screen');
  await page.waitForFunction(() => window.zepraScreen.state() === 'answer');
  check(trimmed(await screenOf(page)).endsWith('(mH)?'), 'phone: a tap on the ended screen starts a new run');
  await page.close();

  // Ctrl+V and Shift+Insert paste the clipboard as typed text; the other
  // Ctrl keys stay the program's (Ctrl+A types code 1, Esc takes it back).
  page = await start('zepra');
  await page.keyboard.press('Control+A');
  await page.waitForFunction(() => window.zepraScreen.text().includes('? \u263a'));
  await page.keyboard.press('Escape');
  await page.evaluate(() => navigator.clipboard.writeText('1\r\n0.5\n'));
  await page.keyboard.press('Control+V');
  await page.waitForFunction(() => window.zepraScreen.text().includes('mm? 0.5'));
  await page.evaluate(() => navigator.clipboard.writeText('20'));
  await page.keyboard.press('Shift+Insert');
  await page.keyboard.press('Enter');
  await ended(page);
  screen = trimmed(await screenOf(page));
  check(screen === expected('typical'), 'paste: Ctrl+V and Shift+Insert type the answers', screen);
  await page.screenshot({ path: join(shots, 'page-paste.png') });
  await page.close();

  // A full row: the answer's 47th character stands in column 80 and the
  // rest wraps to the next row, as the terminal shows it.
  page = await start('zepra');
  await page.keyboard.type('1234567890'.repeat(5));
  await page.waitForFunction(() => window.zepraScreen.cursor().row === 6);
  const fullRow = trimmed(await screenOf(page)).split('\n').slice(4, 6).join('\n');
  check(fullRow === `Inductance in millihenries (mH)? ${'1234567890'.repeat(4)}1234567\n890`,
        'a full row: all 80 columns, then the next row', fullRow);
  await page.close();

  // The link of a run starts it at once with its answers pasted; an answer
  // holding a comma is refused and asked again, and the link offered after
  // the run is the one opened.
  const address = `${base}?edition=zepra&answers=1%2C5%20x,1,0.5,20`;
  page = await open(address);
  await ended(page);
  screen = trimmed(await screenOf(page));
  const refused = screen.split('\n').slice(4, 7).join('\n');
  check(refused === 'Inductance in millihenries (mH)? 1,5 x\n\nRedo from start',
        'link: the first answer as typed, refused', screen);
  const report = (text) => text.split('\n').slice(-10).join('\n');
  check(report(screen) === report(expected('typical')), 'link: the typical report', screen);
  check(await page.textContent('#run-link') === address, 'link: the run offers its own link');
  await page.screenshot({ path: join(shots, 'page-link.png') });
  await page.close();

  // Loading: the progress while the module arrives; a plain message when
  // it cannot load, also for a page opened as a file.
  page = await open(`${base}?edition=zepra`, {}, (p) => p.route('**/zepra.wasm', async (route) => {
    await new Promise((later) => setTimeout(later, 700));
    await route.continue();
  }));
  await page.click('#run');
  await page.waitForTimeout(300);
  check(await page.isVisible('#loading') && await page.isDisabled('#run'), 'loading: its progress is shown');
  await prompted(page);
  check(!await page.isVisible('#loading'), 'loading: the progress goes when the program runs');
  await page.close();
  page = await open(`${base}?edition=zepra`, {}, (p) =>
    p.route('**/zepra.wasm', (route) => route.fulfill({ status: 404, body: '' })));
  await page.click('#run');
  await page.waitForSelector('#failure', { state: 'visible' });
  let failure = await page.textContent('#failure');
  check(failure.includes('could not be loaded') && failure.includes('answered 404') &&
        failure.includes('zepra.wasm') && await page.isEnabled('#run'),
        'load failure: the server\'s answer, and Run to try again', failure);
  await page.screenshot({ path: join(shots, 'page-load-failure.png') });
  await page.close();
  page = await open(pathToFileURL(join(resolve(web), 'index.html')).href);
  await page.waitForSelector('#failure', { state: 'visible' });
  failure = await page.textContent('#failure');
  check(failure.includes('opened as a file') && failure.includes('python3 -m http.server') &&
        failure.includes('http://localhost:8000/'), 'opened as a file: how to serve the folder', failure);
  await page.screenshot({ path: join(shots, 'page-file-failure.png') });
  await page.close();

  // The keys: Tab stays the editor's; F6 leaves the screen (the cursor goes,
  // the hint shows). The keys that in the program only ring the bell or do
  // nothing are left to the browser: F1 to F12, the zoom keys, Ctrl+L,
  // Alt chords; Ctrl+R (the program's Ins) and Ctrl+F (its word right) stay
  // the program's.
  page = await start('zepra');
  await page.evaluate(() => {
    window.leftToBrowser = [];
    window.addEventListener('keydown', (event) => {
      if (!event.defaultPrevented && !['Control', 'Alt'].includes(event.key)) {
        window.leftToBrowser.push(`${event.ctrlKey ? 'Ctrl+' : ''}${event.altKey ? 'Alt+' : ''}${event.code}`);
      }
    });
  });
  await page.keyboard.press('Tab');
  cursor = await cursorOf(page);
  check(cursor.column === 42 && await page.evaluate(() => document.activeElement.id) === 'input',
        'Tab: eight blanks in the answer, the focus stays', JSON.stringify(cursor));
  const browserKeys = ['F12', 'Control+Equal', 'Control+0', 'Control+Minus', 'F1', 'F3', 'F7',
                       'Control+L', 'Alt+ArrowLeft', 'Alt+D'];
  for (const key of [...browserKeys, 'Control+F', 'Control+R']) await page.keyboard.press(key);
  const left = await page.evaluate(() => window.leftToBrowser.join(' '));
  check(left === 'F12 Ctrl+Equal Ctrl+Digit0 Ctrl+Minus F1 F3 F7 Ctrl+KeyL Alt+ArrowLeft Alt+KeyD',
        'keys the program does not use go to the browser', left);
  check((await cursorOf(page)).shape === 2, 'Ctrl+R stays the program\'s (insert mode)');
  await page.keyboard.press('F6');
  check(await page.evaluate(() => document.activeElement.id) !== 'input' &&
        !await page.isVisible('#cursor') && await page.isVisible('#hint'),
        'F6: the focus leaves the screen, the cursor hides, the hint shows');
  check((await page.textContent('#help')).includes('F6: leave the screen'), 'the key help names F6');
  await page.waitForTimeout(200);  // the bell's flash is over
  await page.screenshot({ path: join(shots, 'page-unfocused.png') });
  await page.click('#screen');
  check(await page.isVisible('#cursor') && !await page.isVisible('#hint'),
        'a click on the screen takes the keys again');
  await page.close();

  // The printer panel: its link is off until something is printed, and
  // a new run clears it.
  page = await start('zepra');
  check(await page.getAttribute('#printer-download', 'href') === null, 'printer: no link before printing');
  await page.keyboard.press('Control+P');
  await typeLine(page, '1');
  await typeLine(page, '0.5');
  await typeLine(page, '20');
  await ended(page);
  const printedText = await page.evaluate(() => window.zepraScreen.printed());
  check(printedText.includes('Diameter of wire in mm? 0.5') &&
        (await page.getAttribute('#printer-download', 'href') || '').startsWith('blob:'),
        'printer: what was printed, and its link', printedText);
  await page.click('#run');
  await prompted(page);
  check(await page.evaluate(() => window.zepraScreen.printed()) === '' &&
        await page.getAttribute('#printer-download', 'href') === null, 'printer: a new run clears it');
  await page.close();

  // The screen fits the window from a phone to a wide monitor: no sideways
  // scroll of the page, cells of the PC's proportions (0.6 by 1.25 of the
  // font). On a laptop and a desktop the whole screen and the controls' row
  // are in the window together at the end of a run, with Run again focused
  // and the status saying how the run ended; on a phone the font stays
  // readable (11 px at least) and the screen scrolls sideways in its frame.
  // At 1366 px the system's scheme is dark: so is the page's chrome, while
  // the screen stays grey on black.
  for (const [width, height, colorScheme] of [[390, 844, 'light'], [1366, 768, 'dark'],
                                              [1920, 1080, 'light']]) {
    page = await open(`${base}?edition=zepra&answers=1,0.5,20`,
                      { viewport: { width, height }, colorScheme });
    await ended(page);
    const box = await page.evaluate(() => {
      const rect = (id) => document.getElementById(id).getBoundingClientRect();
      const screen = rect('screen');
      const rows = rect('rows');
      const frame = document.getElementById('frame');
      const inView = (id) => { const r = rect(id); return r.top >= 0 && r.bottom <= innerHeight && r.height > 0; };
      return { left: screen.left, right: screen.right, top: screen.top, bottom: screen.bottom,
               height: screen.height, scroll: document.documentElement.scrollWidth,
               client: document.documentElement.clientWidth,
               frameScrolls: frame.scrollWidth > frame.clientWidth,
               font: parseFloat(getComputedStyle(document.getElementById('screen')).fontSize),
               cell: (rows.height / 25) / (rows.width / 80),
               inView: ['run', 'status', 'link-line', 'edition'].every(inView),
               focused: document.activeElement.id };
    });
    const cells = box.scroll <= box.client && Math.abs(box.cell - 1.25 / 0.6) < 0.15;
    if (width > 1000) {
      check(cells && box.left >= 0 && box.right <= width && box.top >= 0 && box.bottom <= height &&
            (box.right - box.left >= 0.9 * width || box.height >= 0.85 * height) && box.inView &&
            box.focused === 'run',
            `${width}x${height}: the screen and the controls in the window, Run again focused`,
            JSON.stringify(box));
      const status = await page.textContent('#status');
      check(status.includes('the coil is designed'), `${width}x${height}: the status says how the run ended`,
            status);
      await page.screenshot({ path: join(shots, `page-end-${width}.png`) });
    } else {
      check(cells && box.font >= 11 && box.frameScrolls, `${width}x${height}: a font of ${box.font} px, ` +
            'the screen scrolling sideways in its frame', JSON.stringify(box));
    }
    const colours = await page.evaluate(() => [document.body, document.getElementById('screen')]
      .map((e) => `${getComputedStyle(e).color} on ${getComputedStyle(e).backgroundColor}`).join(', '));
    const chrome = colorScheme === 'dark' ? 'rgb(228, 228, 228) on rgb(30, 30, 30)'
                                          : 'rgb(27, 27, 27) on rgb(244, 244, 241)';
    check(colours === `${chrome}, rgb(170, 170, 170) on rgb(0, 0, 0)`,
          `${colorScheme} chrome, the screen grey on black`, colours);
    await page.screenshot({ path: join(shots, `page-fit-${width}.png`), fullPage: true });
    await page.close();
  }

  // Corrections: a stray digit taken back with Backspace; at the second
  // prompt Home and Insert put "0." in front of the 5 (insert mode shows the
  // half-block cursor). The end screen is the typical one.
  page = await start('zepra');
  const prompt = 'Inductance in millihenries (mH)?';
  check(await page.textContent('#prompt-now') === prompt, 'the prompt is spoken');
  await page.keyboard.type('19');
  await page.waitForFunction(() => window.zepraScreen.text().includes('? 19'));
  await page.waitForTimeout(100);
  check(await page.textContent('#prompt-now') === prompt, 'the prompt is not spoken again with each key');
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
  check(await page.textContent('#run') === 'Запустить снова' &&
        (await page.textContent('#status')).includes('«Запустить снова»') &&
        await page.getAttribute('html', 'lang') === 'ru', 'Russian: the page\'s controls in Russian');
  await page.screenshot({ path: join(shots, 'page-russian.png') });
  // The Russian report has no depth: the form's diameter is the answer's.
  const russianCoil = await page.evaluate(() => Array.from(document.querySelectorAll('#coil svg text'),
                                                           (t) => t.textContent));
  check(['внешний 26 мм', 'оправка 20 мм', 'высота 22.41667 мм', 'толщина 3 мм']
          .every((t) => russianCoil.includes(t)), 'Russian: the coil drawn, labelled in Russian',
        russianCoil.join(' | '));
  await page.close();

  // The end of the typical session: the address holds the run (and a reload
  // repeats it, a reload mid-run asks first), Back and Forward come back to
  // it; the drawing of the coil to scale; F6 through every control; what a
  // screen reader finds (the rows once, in the log; axe-core's rules).
  page = await start('zepra');
  check(await page.isDisabled('#edition'), 'the edition is locked during a run');
  await page.locator('#controls').screenshot({ path: join(shots, 'page-edition-locked.png') });
  await typeLine(page, '1');
  await page.waitForFunction(() => window.zepraScreen.text().includes('wire in mm?'));
  check(page.url() === `${base}?edition=zepra&answers=1`, 'the address: the answers so far', page.url());
  const asked = new Promise((resolve) => page.once('dialog', async (dialog) => {
    resolve(dialog.type());
    await dialog.dismiss();
  }));
  page.evaluate(() => location.reload()).catch(() => {});
  check(await asked === 'beforeunload' && await page.evaluate(() => window.zepraScreen.running()),
        'a reload mid-run asks first, and the run goes on when refused');
  await typeLine(page, '0.5');
  await typeLine(page, '20');
  await ended(page);
  check(page.url() === `${base}?edition=zepra&answers=1,0.5,20` && !await page.isDisabled('#edition'),
        'the address after the run: its answers; the edition free again', page.url());
  check(await page.evaluate(() => document.getElementById('prompt-now').textContent ===
                                  document.getElementById('status').textContent),
        'the answer box\'s description follows the state: the end');
  // The drawing: a unit is a millimetre; the form 20 across, the winding
  // 3 deep on each side over 22.41667.
  const coil = await page.evaluate(() => {
    const svg = document.querySelector('#coil svg');
    const rects = Array.from(svg.querySelectorAll('rect'), (r) => [+r.getAttribute('width'), +r.getAttribute('height')]);
    return { shown: !document.getElementById('coil').hidden, rects,
             texts: Array.from(svg.querySelectorAll('text'), (t) => t.textContent),
             title: svg.querySelector('title').textContent, desc: svg.querySelector('desc').textContent,
             role: svg.getAttribute('role'), caption: document.getElementById('coil-caption').textContent };
  });
  const near = (a, b) => Math.abs(a - b) < 1e-3;
  check(coil.shown && coil.role === 'img' && near(coil.rects[0][1], 20) &&
        coil.rects.slice(1).every(([w, h]) => near(w, 22.41667) && near(h, 3)) &&
        ['overall 26 mm', 'form 20 mm', 'length 22.41667 mm', 'depth 3 mm',
         '6 layers of 44 turns (269 turns)', 'wire 0.5 mm, about 19.43703 m']
          .every((t) => coil.texts.includes(t)) &&
        coil.desc === coil.caption && coil.caption.includes('overall diameter 26 mm'),
        'the coil drawn to scale, labelled, with its text alternative', JSON.stringify(coil));
  await page.locator('#coil').screenshot({ path: join(shots, 'page-coil.png') });
  await page.click('#copy-svg');
  await page.waitForFunction(() => document.getElementById('copy-svg').textContent === 'Copied as SVG');
  const svgCopied = await page.evaluate(() => navigator.clipboard.readText());
  check(svgCopied.startsWith('<svg xmlns="http://www.w3.org/2000/svg"') && svgCopied.includes('26 mm'),
        'Copy as SVG: the drawing as an SVG file', svgCopied.slice(0, 80));
  await page.emulateMedia({ media: 'print' });
  check(await page.isVisible('#coil svg'), 'print: the drawing is printed');
  await page.emulateMedia({ media: 'screen' });
  // F6 from the screen visits every control and comes back.
  await page.focus('#input');
  const visited = [];
  for (let i = 0; i < 20; ++i) {
    await page.keyboard.press('F6');
    const id = await page.evaluate(() => document.activeElement.id);
    if (id === 'input') break;
    visited.push(id);
  }
  check(['copy-svg', 'coil-download', 'printer-summary', 'about-summary', 'edition', 'run', 'copy',
         'run-link'].every((id) => visited.includes(id)) && visited.length < 20,
        'F6 visits every control', visited.join(' '));
  // A screen reader: the report's rows once (in the log), not the screen's.
  const tree = await (await page.context().newCDPSession(page)).send('Accessibility.getFullAXTree');
  const heard = tree.nodes.filter((node) => !node.ignored && node.role && node.role.value === 'StaticText' &&
                                  node.name && String(node.name.value).includes('Overall coil diameter'));
  check(heard.length === 1, 'the accessibility tree: the report\'s row once', String(heard.length));
  for (const when of ['at the end', 'before a run']) {
    if (when === 'before a run') await page.goto(`${base}?edition=zepra`);
    await page.addScriptTag({ path: axeScript });
    const violations = await page.evaluate(async () => (await window.axe.run(document))
      .violations.filter((v) => v.impact !== 'minor').map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target).join(', ')}`));
    check(violations.length === 0, `axe-core: nothing above minor ${when}`, violations.join('\n'));
  }
  // Back and Forward: the run again.
  await page.goto(`${base}?edition=zepra&answers=1,0.5,20`);
  await ended(page);
  await page.goto(`${base}favicon.svg`);
  await page.goBack();
  await page.waitForFunction(() => window.zepraScreen && !window.zepraScreen.running() &&
                             window.zepraScreen.text().includes('Ohms'));
  check(trimmed(await screenOf(page)) === expected('typical'), 'Back: the run\'s screen');
  await page.goBack();
  await page.goForward();
  await page.waitForFunction(() => window.zepraScreen && !window.zepraScreen.running() &&
                             window.zepraScreen.text().includes('Ohms'));
  check(trimmed(await screenOf(page)) === expected('typical'), 'Forward: the run\'s screen');
  // A reload after the end repeats the run from the address.
  await page.reload();
  await ended(page);
  check(trimmed(await screenOf(page)) === expected('typical') &&
        page.url() === `${base}?edition=zepra&answers=1,0.5,20`, 'a reload repeats the run');
  await page.screenshot({ path: join(shots, 'page-reloaded.png') });
  await page.close();

  // The edition is checked against the page's own list: a name of the
  // prototype chain is no edition.
  page = await open(`${base}?edition=toString`);
  check(await page.evaluate(() => document.getElementById('edition').value) === 'zepra',
        '?edition=toString: the English edition');
  await page.click('#run');
  await prompted(page);
  check(true, '?edition=toString: Run runs');
  await page.close();

  // Faults: a page call that throws mid-run (the printer panel's), a
  // module the browser cannot compile; each ends with a plain message, and
  // the next run works.
  page = await start('zepra');
  await page.evaluate(() => { window.realBlob = window.Blob; window.Blob = function () { throw new Error('a test fault'); }; });
  await page.keyboard.press('Control+P');
  await typeLine(page, '1');
  await page.waitForFunction(() => window.zepraScreen.state() === 'ended');
  const faultShown = { failure: await page.textContent('#failure'), status: await page.textContent('#status'),
                       focused: await page.evaluate(() => document.activeElement.id),
                       ending: await page.evaluate(() => window.zepraScreen.ending()) };
  check(faultShown.failure.includes('The run stopped') && faultShown.status.includes('error') &&
        faultShown.focused === 'run' && faultShown.ending === 'fault',
        'a thrown call: the run ends with a message', JSON.stringify(faultShown));
  await page.screenshot({ path: join(shots, 'page-fault.png') });
  await page.evaluate(() => { window.Blob = window.realBlob; });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.zepraScreen.state() === 'answer');
  await typeLine(page, '1');
  await typeLine(page, '0.5');
  await typeLine(page, '20');
  await ended(page);
  check(trimmed(await screenOf(page)) === expected('typical') && await page.isHidden('#failure'),
        'a thrown call: the next run works');
  await page.close();
  let broken = true;
  page = await open(`${base}?edition=zepra`, {}, (p) => p.route('**/zepra.wasm', (route) =>
    broken ? route.fulfill({ status: 200, contentType: 'application/wasm', body: 'not a module' })
           : route.continue()));
  await page.click('#run');
  await page.waitForSelector('#failure', { state: 'visible' });
  failure = await page.textContent('#failure');
  check(failure.includes('cannot run zepra.wasm') && !/-s[A-Z_]+|WASM|connection/.test(failure) &&
        await page.isEnabled('#run'), 'a module that cannot run: the message', failure);
  await page.screenshot({ path: join(shots, 'page-module-failure.png') });
  broken = false;
  await page.click('#run');
  await prompted(page);
  check(await page.isHidden('#failure'), 'the failed module is forgotten: Run again loads and runs it');
  await page.close();

  // The table panel: loaded when opened; the sweep of three lists made by
  // the engine in a worker, byte for byte the native zepra-table's CSV;
  // sorted by a column; downloaded; its link makes it again; the chart has
  // a point for each designed row.
  page = await open(`${base}?edition=zepra`, { viewport: { width: 1366, height: 900 } });
  await page.click('#table-summary');
  await page.waitForSelector('#table-make');
  await page.click('#table-make');
  await page.waitForSelector('#table-links', { state: 'visible', timeout: 30000 });
  const nativeTable = readFileSync(join(expectedDir, 'table.csv'), 'utf8');
  const tableCsv = await page.evaluate(() => window.zepraTablePanel.csv());
  check(tableCsv === nativeTable, 'table: the sweep as the native zepra-table writes it (CSV)',
        tableCsv.slice(0, 400));
  const downloaded = await page.evaluate(async () =>
    (await fetch(document.getElementById('table-csv').href)).text());
  check(downloaded === nativeTable, 'table: Download CSV gives that CSV');
  const columnOf = (name) => page.evaluate((n) => window.zepraTablePanel.columns().indexOf(n), name);
  const resistance = await columnOf('resistance_ohm');
  await page.click(`#table-rows th button[data-column="${resistance}"]`);
  const sorted = await page.evaluate((c) => Array.from(document.querySelectorAll('#table-rows tbody tr'),
                                                       (tr) => tr.children[c].textContent), resistance);
  const values = sorted.filter((v) => v !== '').map(Number);
  check(sorted.length === 63 && values.every((v, i) => i === 0 || values[i - 1] <= v) &&
        sorted.slice(values.length).every((v) => v === '') &&
        await page.getAttribute(`#table-rows th:nth-child(${resistance + 1})`, 'aria-sort') === 'ascending',
        'table: 63 rows, sorted by resistance', sorted.join(' '));
  const designedRows = nativeTable.split('\r\n').filter((line) => line.includes(',designed,')).length;
  const points = await page.locator('#table-chart svg circle').count();
  check(points === designedRows && points > 0, `table: the chart's points, one a designed row (${points})`);
  await page.locator('#table-panel').screenshot({ path: join(shots, 'page-table.png') });
  await page.addScriptTag({ path: axeScript });
  const tableViolations = await page.evaluate(async () => (await window.axe.run(document))
    .violations.filter((v) => v.impact !== 'minor').map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target).join(', ')}`));
  check(tableViolations.length === 0, 'axe-core: nothing above minor with the table', tableViolations.join('\n'));
  const tableAddress = await page.getAttribute('#table-link', 'href');
  await page.close();
  page = await open(tableAddress);
  await page.waitForSelector('#table-links', { state: 'visible', timeout: 30000 });
  check(await page.evaluate(() => window.zepraTablePanel.csv()) === nativeTable &&
        await page.evaluate(() => document.getElementById('table-panel').open),
        'table: its link makes the same table again', tableAddress);
  // Stop: a sweep of long searches (each a tenth of a second or more) ended
  // midway says how far it came, and nothing of it arrives after.
  await page.evaluate(() => window.zepraTablePanel.make({ inductances: '1E30', wires: '2540',
                                                          forms: '1..30:1' }));
  await page.waitForSelector('#table-progress', { state: 'visible', timeout: 30000 });
  await page.click('#table-stop');
  const stoppedStatus = await page.textContent('#table-status');
  await page.waitForTimeout(4000);
  check(/^Stopped after \d+ of 30 rows\.$/.test(stoppedStatus) &&
        await page.textContent('#table-status') === stoppedStatus &&
        await page.isHidden('#table-stop') && await page.isHidden('#table-progress') &&
        await page.isEnabled('#table-make') &&
        (await page.evaluate(() => window.zepraTablePanel.csv())).split('\r\n').filter(Boolean).length === 1,
        'table: Stop ends the sweep where it is, and says so', stoppedStatus);
  await page.close();

  // 30 long searches one after the other: every run's module (its memory
  // and instance) is freed once it ends; after garbage collection at most
  // one is alive.
  page = await open(`${base}?edition=zepra`, {}, (p) => p.addInitScript(() => {
    window.modulesAlive = 0;
    window.modulesMade = 0;
    const registry = new FinalizationRegistry(() => { window.modulesAlive -= 1; });
    const instantiate = WebAssembly.instantiate;
    WebAssembly.instantiate = async function (...args) {
      const result = await instantiate.apply(this, args);
      window.modulesMade += 1;
      window.modulesAlive += 1;
      registry.register(result instanceof WebAssembly.Instance ? result : result.instance, 0);
      return result;
    };
  }));
  const searchesStart = Date.now();
  for (let i = 0; i < 30; ++i) {
    await page.keyboard.press('Enter');
    if (i === 0) await page.click('#run');
    await page.waitForFunction(() => window.zepraScreen.state() === 'answer');
    for (const answer of ['1E30', '2540', '1']) await typeLine(page, answer);
    await page.waitForFunction(() => window.zepraScreen.state() === 'ended', null, { timeout: 20000 });
  }
  const took = Date.now() - searchesStart;
  const heap = await page.context().newCDPSession(page);
  for (let i = 0; i < 5; ++i) {
    await heap.send('HeapProfiler.collectGarbage');
    await page.waitForTimeout(100);
  }
  const alive = await page.evaluate(() => [window.modulesAlive, window.modulesMade]);
  console.log(`     30 long searches: ${took} ms; modules made ${alive[1]}, alive after GC ${alive[0]}`);
  check(alive[1] === 30 && alive[0] <= 1, `30 long searches: at most one module alive (${alive[0]})`);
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
  check(await page.isHidden('#coil') && (await page.textContent('#status')).includes('no coil within 10000'),
        'the turn limit: said so, and nothing drawn');
  await page.close();

  // A long search (answers 1.5E11, 2.54E7, 1: 16.7 M layer counts, some
  // seconds even natively, so it still runs after the two seconds watched
  // here): the dots go on while the page answers, and Ctrl+C breaks it.
  page = await start('zepra');
  await typeLine(page, '1.5E11');
  await typeLine(page, '2.54E7');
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
  check((await page.textContent('#status')).startsWith('Searching'), 'long search: the status says so');
  await page.keyboard.press('Control+S');
  await page.waitForFunction(() => window.zepraScreen.state() === 'paused');
  const pausedAt = await screenOf(page);
  await page.waitForTimeout(300);
  check((await page.textContent('#status')).startsWith('Paused') && await screenOf(page) === pausedAt,
        'Ctrl+S: the status says paused, the dots stop');
  await page.screenshot({ path: join(shots, 'page-paused.png') });
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.zepraScreen.state() === 'searching');
  check(true, 'a key after the pause: searching again');
  await page.keyboard.press('Control+C');
  await page.waitForFunction(() => window.zepraScreen.text().includes('Hit any key'), null,
                             { timeout: 5000 });
  screen = await screenOf(page);
  // The report may wrap at the row's end, right after the dots.
  check(screen.split('\n').join('').includes('*Break*'), 'long search: Ctrl+C breaks it',
        trimmed(screen));
  await page.screenshot({ path: join(shots, 'page-break.png') });
  check((await page.textContent('#status')).includes('press a key'), 'the break: the status asks for a key');
  await page.keyboard.press('Space');
  await ended(page, 5000);
  check((await page.textContent('#status')).startsWith('Ended by the break key') && await page.isHidden('#coil'),
        'long search: a key after the break ends the run, nothing drawn');
  await page.close();
} catch (error) {
  check(false, `the page test ran (${error.message})`);
} finally {
  await Promise.all(contextsClosing);
  await browser.close();
  server.close();
}
process.exit(failures === 0 ? 0 : 1);

// The page of zepra: an 80 by 25 text screen drawn from the program's cells,
// the keyboard, the phone's keyboard and pastes handed to the program, the
// printer panel, the choice of edition, and what a web tool offers around
// the program: loading and failure, copying, a link of the run, a spoken
// log of the screen's rows. The program's side is os/web/page.cc; it calls
// the methods of `page` below through Module.zepraPage, and keeps the
// screen's cells and cursor in its memory, where the page reads them. Each
// edition's module (its loader and its .wasm) is fetched when it is first
// run.
'use strict';

(function () {
  const kWidth = 80;
  const kRows = 25;
  const kLineHeight = 1.25;  // of the font size: the cells of the PC's text screen
  const editions = {
    'zepra': { script: 'zepra.js', wasm: 'zepra.wasm', factory: 'createZepra', lang: 'en' },
    'zepra-ru': { script: 'zepra-ru.js', wasm: 'zepra-ru.wasm', factory: 'createZepraRu', lang: 'ru' },
  };

  // The page's own words in each edition's language.
  const words = {
    en: {
      title: 'zepra: multi-layer air-core coils',
      about: 'zepra designs a coil wound from round copper wire in whole layers on a cylindrical ' +
        'form, without a core. It asks for the inductance in millihenries, the diameter of the ' +
        'wire in millimetres and the diameter of the coil form in millimetres, finds the numbers ' +
        "of layers and turns by Wheeler's formula, and reports the coil's diameters, depth and " +
        'length in millimetres, the length of wire in metres, the layers and turns, the ' +
        "inductance reached in millihenries and the wire's resistance in ohms.",
      edition: 'Edition',
      run: 'Run', runAgain: 'Run again', copy: 'Copy text', copied: 'Copied',
      ready: 'Press Run to start.',
      loading: 'Loading the program…',
      loaded: (got, total) => total ? `Loading the program: ${kb(got)} of ${kb(total)}`
                                    : `Loading the program: ${kb(got)}`,
      running: 'Running: type the answers on the screen.',
      ended: 'The run has ended. Press Run again for a new one.',
      failed: 'The program could not be loaded',
      retry: 'Check the connection and press Run to try again.',
      fromFile: 'This page was opened as a file, and browsers load its program only from a web ' +
        'server. Serve the page’s folder and open it from there, for example:',
      fromFileThen: 'then open',
      hint: 'Click or tap the screen to type.',
      help: 'Enter: answer · ← → Home End Ins Del Bksp Esc Tab: edit · Ctrl+V: paste · ' +
        'F6: leave the screen · Ctrl+Pause/Ctrl+C: break · Ctrl+NumLock/Ctrl+S: pause · ' +
        'Ctrl+PrtSc/Ctrl+P: printer',
      keys: 'Keys a phone keyboard lacks',
      screen: 'zepra screen, 80 columns by 25 rows',
      input: 'Answer',
      log: 'What the screen showed',
      link: 'Link to this run:',
      printer: 'Printer',
      download: 'Download what was printed',
      nothingPrinted: 'Nothing printed yet: Ctrl+P starts and stops the printer.',
    },
    ru: {
      title: 'zepra-ru: многослойные катушки без сердечника',
      about: 'zepra-ru рассчитывает катушку, намотанную круглым медным проводом целыми слоями на ' +
        'цилиндрическую оправку, без сердечника. Программа спрашивает индуктивность в миллигенри, ' +
        'диаметр провода в миллиметрах и диаметр оправки в миллиметрах, подбирает число слоёв и ' +
        'витков по формуле Уилера и сообщает внешний диаметр и высоту катушки в миллиметрах, ' +
        'длину провода в метрах, число слоёв и витков, достигнутую индуктивность в миллигенри и ' +
        'сопротивление провода в омах.',
      edition: 'Версия',
      run: 'Пуск', runAgain: 'Запустить снова', copy: 'Копировать текст', copied: 'Скопировано',
      ready: 'Нажмите «Пуск», чтобы начать.',
      loading: 'Загрузка программы…',
      loaded: (got, total) => total ? `Загрузка программы: ${kb(got)} из ${kb(total)}`
                                    : `Загрузка программы: ${kb(got)}`,
      running: 'Программа работает: вводите ответы на экране.',
      ended: 'Работа закончена. Нажмите «Запустить снова», чтобы начать заново.',
      failed: 'Не удалось загрузить программу',
      retry: 'Проверьте соединение и нажмите «Пуск», чтобы попробовать снова.',
      fromFile: 'Страница открыта как файл, а браузер загружает её программу только с веб-сервера. ' +
        'Откройте папку страницы через веб-сервер, например:',
      fromFileThen: 'и затем откройте',
      hint: 'Щёлкните по экрану или коснитесь его, чтобы вводить.',
      help: 'Enter: ответ · ← → Home End Ins Del Bksp Esc Tab: правка · Ctrl+V: вставка · ' +
        'F6: уйти с экрана · Ctrl+Pause/Ctrl+C: прервать · Ctrl+NumLock/Ctrl+S: пауза · ' +
        'Ctrl+PrtSc/Ctrl+P: принтер',
      keys: 'Клавиши, которых нет на клавиатуре телефона',
      screen: 'Экран zepra-ru, 80 столбцов на 25 строк',
      input: 'Ответ',
      log: 'Что показал экран',
      link: 'Ссылка на этот запуск:',
      printer: 'Принтер',
      download: 'Скачать напечатанное',
      nothingPrinted: 'Пока ничего не напечатано: Ctrl+P включает и выключает принтер.',
    },
  };

  const $ = (id) => document.getElementById(id);
  const screen = $('screen');
  const rowsBox = $('rows');
  const cursorBox = $('cursor');
  const input = $('input');
  const status = $('status');
  const runButton = $('run');
  const copyButton = $('copy');
  const editionBox = $('edition');
  const loadingBox = $('loading');
  const progressBar = $('progress');
  const failureBox = $('failure');
  const printerBox = $('printer');
  const printerLink = $('printer-download');
  const linkLine = $('link-line');
  const runLink = $('run-link');
  const logBox = $('log');
  const promptBox = $('prompt-now');

  function kb(bytes) { return `${Math.round(bytes / 1024)} KB`; }

  // The cells: bytes of the edition's code page, row after row, as the page
  // last took them from the program; glyphs maps them to text.
  const cells = new Uint8Array(kWidth * kRows).fill(0x20);
  const cellRows = Array.from({ length: kRows },
                              (_, r) => cells.subarray(r * kWidth, (r + 1) * kWidth));
  let glyphs = [];
  let cursor = { row: 1, column: 1, shape: 0 };
  // While the program runs: a function that gives its screen as views of
  // its memory, the cells and the cursor's row, column and shape (0 hidden,
  // 1 underline, 2 half block).
  let programScreen = null;
  let dirty = false;
  let printed = '';
  let keys = [];
  let keyWaiter = null;
  let running = false;
  let loading = false;
  let exitCode = null;
  let answers = [];
  let runs = 0;
  // The spoken log: rows are counted from the start of the run, rows scrolled
  // away included; every row above `spokenThrough` has been spoken.
  let scrolledAway = 0;
  let spokenThrough = 0;
  let promptSpokenAt = 0;

  // The rows' divs and the text each shows: a draw sets again only the rows
  // whose text changed (during a search, the row of dots).
  const rowDivs = [];
  const shownRows = [];
  for (let r = 0; r < kRows; ++r) {
    const div = document.createElement('div');
    rowsBox.appendChild(div);
    rowDivs.push(div);
  }

  function blank() { cells.fill(0x20); }

  // The program's screen as it stands, into the page's cells and cursor. The
  // program writes its screen without a word to the page; the page takes it
  // when it draws, when the program gives the browser its turn (a yield, a
  // wait for a key, the end) and before a row scrolls away.
  function takeScreen() {
    if (!programScreen) return;
    const now = programScreen();
    cells.set(now.cells);
    [cursor.row, cursor.column, cursor.shape] = now.cursor;
  }

  function rowText(r) {
    let text = '';
    for (const byte of cellRows[r]) text += glyphs.length ? glyphs[byte] : String.fromCharCode(byte);
    return text;
  }

  const trimRow = (text) => text.replace(/[ \u00a0]+$/, '');

  // The screen's text as one would keep it: rows without their trailing
  // blanks, no blank rows at the end.
  function keptText() {
    return cellRows.map((row, r) => trimRow(rowText(r))).join('\n').replace(/\n+$/, '');
  }

  // The page's words in the chosen edition's language.
  function wordsNow() { return words[editions[editionBox.value].lang]; }

  // --- Fitting the screen to the window --------------------------------

  // The width of 80 cells per pixel of font size, measured in the screen's
  // own font.
  let cellsPerFontPixel = 0;
  function measureFont() {
    const probe = document.createElement('span');
    probe.style.cssText = 'position:absolute;visibility:hidden;font-size:100px;white-space:pre';
    probe.textContent = 'M'.repeat(kWidth);
    screen.appendChild(probe);
    cellsPerFontPixel = probe.getBoundingClientRect().width / 100;
    probe.remove();
  }

  function fit() {
    if (!cellsPerFontPixel) measureFont();
    const style = getComputedStyle(screen);
    const chrome = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) +
                   parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth);
    const width = document.documentElement.clientWidth -
                  parseFloat(getComputedStyle(document.body).paddingLeft) * 2;
    const byWidth = (width - chrome - 1) / cellsPerFontPixel;
    // The whole screen within the window's height too, but never smaller
    // than 12 px for it (a phone held sideways scrolls instead).
    const byHeight = (window.innerHeight - chrome - 4) / (kRows * kLineHeight);
    const size = Math.max(4, Math.floor(Math.min(byWidth, Math.max(byHeight, 12)) * 100) / 100);
    screen.style.fontSize = `${size}px`;
    placeCursor();
  }

  function placeCursor() {
    const box = rowsBox.getBoundingClientRect();
    const cellWidth = box.width / kWidth;
    const cellHeight = box.height / kRows;
    const shapeHeight = cursor.shape === 1 ? Math.max(2, cellHeight / 8) : cellHeight / 2;
    const left = rowsBox.offsetLeft + (cursor.column - 1) * cellWidth;
    const top = rowsBox.offsetTop + cursor.row * cellHeight;
    cursorBox.style.width = `${cellWidth}px`;
    cursorBox.style.height = `${shapeHeight}px`;
    cursorBox.style.transform = `translate(${left}px, ${top - shapeHeight}px)`;
    input.style.transform = `translate(${left}px, ${top - cellHeight}px)`;
  }

  // --- Drawing and the spoken log --------------------------------------

  function draw() {
    dirty = false;
    takeScreen();
    for (let r = 0; r < kRows; ++r) {
      const text = rowText(r);
      if (text !== shownRows[r]) rowDivs[r].textContent = shownRows[r] = text;
    }
    cursorBox.className = ['', 'underline', 'halfBlock'][cursor.shape];
    placeCursor();
    speakFinished(cursor.row - 1);
    copyButton.disabled = keptText() === '';
  }

  function redraw() {
    if (dirty) return;
    dirty = true;
    requestAnimationFrame(draw);
  }

  // Speaks the rows not spoken yet down to screen row `last`. Blank rows
  // and rows of the search's progress dots are left out (a long search
  // fills thousands of them), and the log keeps only its latest rows, so
  // that neither a listener nor the page's layout has to wade through them.
  const kSpokenRowsKept = 100;
  function speakFinished(last) {
    for (let r = spokenThrough - scrolledAway + 1; r <= last; ++r) {
      if (r < 1) continue;
      const text = trimRow(rowText(r - 1)).trim();
      if (text && !/^\.+$/.test(text)) {
        const line = document.createElement('div');
        line.textContent = text;
        logBox.appendChild(line);
        while (logBox.childElementCount > kSpokenRowsKept) logBox.firstElementChild.remove();
      }
      spokenThrough = scrolledAway + r;
    }
  }

  // The row where the program first waits for a key, up to the cursor: a
  // prompt, spoken once (not again with each key typed on its row).
  function speakPrompt() {
    const row = scrolledAway + cursor.row;
    if (row === promptSpokenAt) return;
    const text = trimRow(rowText(cursor.row - 1).slice(0, cursor.column - 1)).trim();
    if (!text) return;
    promptBox.textContent = text;
    promptSpokenAt = row;
  }

  // --- The keys --------------------------------------------------------

  function takeKeyPress(press) {
    keys.push(press);
    if (keyWaiter) {
      const resume = keyWaiter;
      keyWaiter = null;
      resume();
    }
  }

  const press = (key, code = key, ctrl = false) => ({ code, key, ctrl, shift: false, alt: false });

  // Text typed as the program would see it typed: a line end is Enter, a tab
  // the Tab key; other control characters are left out.
  function typeText(text) {
    for (const c of text.replace(/\r\n?/g, '\n')) {
      if (c === '\n') takeKeyPress(press('Enter'));
      else if (c === '\t') takeKeyPress(press('Tab'));
      else if (c >= ' ' && c !== '\u007f') takeKeyPress(press(c, ''));
    }
  }

  // Keys that do nothing in the program and mean something to the browser:
  // reload, full screen, the developer tools, zoom (Ctrl+- is the program's
  // bell), and every chord with the Meta (Command, Windows) key, which the
  // PC keyboard lacks.
  function browserKey(event) {
    if (event.metaKey) return true;
    const plain = !event.ctrlKey && !event.altKey && !event.shiftKey;
    if (plain && ['F5', 'F11', 'F12'].includes(event.key)) return true;
    return event.ctrlKey && !event.altKey &&
           ['Equal', 'Digit0', 'NumpadAdd', 'NumpadSubtract'].includes(event.code);
  }

  // Ctrl+V and Shift+Insert paste: the paste event types the clipboard.
  function pasteKey(event) {
    if (event.altKey) return false;
    if (event.ctrlKey && event.code === 'KeyV') return true;
    return event.shiftKey && !event.ctrlKey && event.key === 'Insert';
  }

  // F6 and Shift+F6 take the focus to the page's next or previous control.
  function leaveScreen(back) {
    const all = Array.from(document.querySelectorAll(
      'a[href], button:not([disabled]), select, textarea, [tabindex]:not([tabindex="-1"])'))
      .filter((e) => e === input || (e.offsetParent !== null && !e.closest('#touch-keys')));
    const at = all.indexOf(input);
    const next = all[(at + (back ? all.length - 1 : 1)) % all.length];
    if (next && next !== input) next.focus();
  }

  input.addEventListener('keydown', (event) => {
    if (event.isComposing || event.keyCode === 229 || event.key === 'Unidentified' ||
        event.key === 'Process' || event.key === 'Dead') {
      return;  // the phone's keyboard, an input method or a dead key: its text comes as input
    }
    if (['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'AltGraph'].includes(event.key)) return;
    if (event.key === 'F6' && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      leaveScreen(event.shiftKey);
      return;
    }
    if (!running || browserKey(event) || pasteKey(event)) return;
    event.preventDefault();
    takeKeyPress({ code: event.code, key: event.key, ctrl: event.ctrlKey, shift: event.shiftKey,
                   alt: event.altKey });
  });

  // What the phone's keyboard sends (no key code, or 229) arrives here.
  let composing = false;
  input.addEventListener('beforeinput', (event) => {
    if (composing || event.inputType === 'insertCompositionText') return;
    event.preventDefault();
    if (!running) return;
    switch (event.inputType) {
      case 'insertText':
      case 'insertReplacementText':
        typeText(event.data ?? (event.dataTransfer ? event.dataTransfer.getData('text/plain') : ''));
        break;
      case 'insertLineBreak':
      case 'insertParagraph':
        takeKeyPress(press('Enter'));
        break;
      case 'deleteContentBackward':
        takeKeyPress(press('Backspace'));
        break;
      case 'deleteContentForward':
        takeKeyPress(press('Delete'));
        break;
      default:
        break;
    }
  });
  input.addEventListener('compositionstart', () => { composing = true; });
  input.addEventListener('compositionend', (event) => {
    composing = false;
    if (running && event.data) typeText(event.data);
    input.value = '';
  });
  input.addEventListener('input', () => { if (!composing) input.value = ''; });
  // A paste is typed, character by character; a line end is Enter.
  input.addEventListener('paste', (event) => {
    event.preventDefault();
    if (running) typeText(event.clipboardData.getData('text'));
  });

  // A click or a tap on the screen gives the input the focus (and brings up
  // the phone's keyboard), unless it selected text.
  screen.addEventListener('click', () => {
    const selection = window.getSelection();
    if (!selection || selection.isCollapsed) input.focus({ preventScroll: true });
  });

  for (const button of document.querySelectorAll('#touch-keys button')) {
    // The focus stays in the input, so the phone's keyboard stays up.
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      if (running) {
        const ctrl = button.dataset.ctrl === '1';
        const key = button.dataset.key;
        takeKeyPress(press(key, ctrl ? `Key${key.toUpperCase()}` : key, ctrl));
      }
      input.focus({ preventScroll: true });
    });
  }

  // --- The program's side ----------------------------------------------

  const page = {
    glyphs(points) { glyphs = points.map((p) => String.fromCodePoint(p)); },
    attach(screenNow) { programScreen = screenNow; },
    // The program is about to move rows top+1..bottom up: when that takes
    // the top row off the screen, it is spoken first.
    scroll(top) {
      if (top !== 1) return;
      takeScreen();
      speakFinished(1);
      ++scrolledAway;
    },
    // The program gives the browser a turn during a search.
    turn() {
      takeScreen();
      redraw();
    },
    bell() {
      screen.classList.add('flash');
      setTimeout(() => screen.classList.remove('flash'), 120);
    },
    print(bytes) {
      for (const byte of bytes) {
        if (byte === 13) continue;
        printed += byte === 10 ? '\n' : glyphs[byte];
      }
      showPrinted();
    },
    answer(bytes) {
      answers.push(Array.from(bytes, (b) => glyphs[b]).join(''));
      showLink();
    },
    takeKey() { return keys.shift() || null; },
    discardKeys() { keys = []; },
    waitKey() {
      takeScreen();
      redraw();
      speakPrompt();
      if (keys.length) return Promise.resolve();
      return new Promise((resume) => { keyWaiter = resume; });
    },
    ended(code) {
      takeScreen();
      programScreen = null;
      running = false;
      exitCode = code;
      document.body.classList.remove('running');
      draw();
      speakFinished(cursor.row);
      showState();
    },
  };

  // --- Loading ---------------------------------------------------------

  const modules = {};  // edition: the promise of { factory, wasm }

  function loadScript(src) {
    return new Promise((done, fail) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = done;
      script.onerror = () => fail(new Error(`${src} did not load`));
      document.head.appendChild(script);
    });
  }

  // The module's bytes, with the progress shown as they arrive. A compressed
  // transfer's length is not that of the bytes read, so only a length that
  // holds them all is shown as the total.
  async function fetchWasm(src) {
    const response = await fetch(src);
    if (!response.ok) throw new Error(`${src}: ${response.status} ${response.statusText}`.trim());
    const length = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body) return response.arrayBuffer();
    const reader = response.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      const total = length >= got ? length : 0;
      if (total) { progressBar.max = total; progressBar.value = got; } else progressBar.removeAttribute('value');
      $('loading-text').textContent = wordsNow().loaded(got, total);
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const part of parts) { bytes.set(part, at); at += part.length; }
    return bytes.buffer;
  }

  function loadEdition(name) {
    if (!modules[name]) {
      const edition = editions[name];
      modules[name] = Promise.all([loadScript(edition.script), fetchWasm(edition.wasm)])
        .then(([, wasm]) => {
          const factory = window[edition.factory];
          if (typeof factory !== 'function') throw new Error(`${edition.script} holds no program`);
          return { factory, wasm };
        });
      modules[name].catch(() => { delete modules[name]; });
    }
    return modules[name];
  }

  function showFailure(detail) {
    const w = wordsNow();
    failureBox.textContent = '';
    if (location.protocol === 'file:') {
      const folder = decodeURIComponent(location.pathname.replace(/\/[^/]*$/, '')) || '.';
      const command = document.createElement('code');
      command.textContent = `python3 -m http.server --directory '${folder}' 8000`;
      const address = document.createElement('code');
      address.textContent = 'http://localhost:8000/';
      failureBox.append(`${w.fromFile} `, command, ` ${w.fromFileThen} `, address, '.');
    } else {
      failureBox.append(`${w.failed} (${detail}). ${w.retry}`);
    }
    failureBox.hidden = false;
  }

  // --- Runs ------------------------------------------------------------

  async function run(pasted = '') {
    if (running || loading) return;
    const name = editionBox.value;
    failureBox.hidden = true;
    if (location.protocol === 'file:') {
      showFailure('');
      return;
    }
    loading = true;
    showState();
    let module;
    try {
      module = await loadEdition(name);
    } catch (error) {
      loading = false;
      showState();
      showFailure(error.message);
      return;
    }
    loading = false;
    blank();
    glyphs = [];
    cursor = { row: 1, column: 1, shape: 0 };
    programScreen = null;
    keys = [];
    keyWaiter = null;
    exitCode = null;
    answers = [];
    printed = '';
    showPrinted();
    logBox.textContent = '';
    promptBox.textContent = '';
    scrolledAway = 0;
    spokenThrough = 0;
    promptSpokenAt = 0;
    linkLine.hidden = true;
    running = true;
    ++runs;
    document.body.classList.add('running');
    showState();
    draw();
    input.focus({ preventScroll: true });
    screen.scrollIntoView({ block: 'nearest' });
    if (pasted) typeText(pasted);
    module.factory({
      zepraPage: page, wasmBinary: module.wasm, print: () => {}, printErr: console.error,
    }).catch((error) => {
      running = false;
      document.body.classList.remove('running');
      showState();
      showFailure(String(error && error.message || error));
    });
  }

  // --- The page's controls ---------------------------------------------

  function showState() {
    const w = wordsNow();
    runButton.textContent = runs ? w.runAgain : w.run;
    runButton.disabled = running || loading;
    loadingBox.hidden = !loading;
    if (loading) {
      progressBar.removeAttribute('value');
      $('loading-text').textContent = w.loading;
    }
    status.textContent = loading ? '' : running ? w.running : runs ? w.ended : w.ready;
  }

  function showPrinted() {
    printerBox.textContent = printed || wordsNow().nothingPrinted;
    if (printerLink.href) URL.revokeObjectURL(printerLink.href);
    if (printed) {
      printerLink.href = URL.createObjectURL(new Blob([printed], { type: 'text/plain' }));
      printerLink.removeAttribute('aria-disabled');
    } else {
      printerLink.removeAttribute('href');
      printerLink.setAttribute('aria-disabled', 'true');
    }
  }

  // The link that runs the same answers again.
  function linkOf(edition, given) {
    const url = new URL(location.href);
    url.hash = '';
    url.search = `?edition=${encodeURIComponent(edition)}&answers=` +
                 given.map(encodeURIComponent).join(',');
    return url.href;
  }

  function showLink() {
    runLink.href = runLink.textContent = linkOf(editionBox.value, answers);
    linkLine.hidden = false;
  }

  function showWords() {
    const w = wordsNow();
    document.documentElement.lang = editions[editionBox.value].lang;
    document.title = w.title;
    $('title').textContent = w.title;
    $('about').textContent = w.about;
    $('edition-label').textContent = w.edition;
    copyButton.textContent = w.copy;
    $('hint').textContent = w.hint;
    $('help').textContent = w.help;
    $('touch-keys').setAttribute('aria-label', w.keys);
    screen.setAttribute('aria-label', w.screen);
    input.setAttribute('aria-label', w.input);
    logBox.setAttribute('aria-label', w.log);
    $('link-label').textContent = w.link;
    $('printer-summary').textContent = w.printer;
    printerLink.textContent = w.download;
    showPrinted();
    showState();
  }

  async function copyText() {
    const text = keptText();
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      // No clipboard interface (a page not served securely): the old way.
      const box = document.createElement('textarea');
      box.value = text;
      document.body.appendChild(box);
      box.select();
      document.execCommand('copy');
      box.remove();
    }
    copyButton.textContent = wordsNow().copied;
    setTimeout(() => { copyButton.textContent = wordsNow().copy; }, 1500);
  }

  runButton.addEventListener('click', () => run());
  copyButton.addEventListener('click', copyText);
  editionBox.addEventListener('change', showWords);
  window.addEventListener('resize', fit);
  if (document.fonts) document.fonts.ready.then(() => { cellsPerFontPixel = 0; fit(); });

  // What the browser test reads.
  window.zepraScreen = {
    text() { return cellRows.map((row, r) => rowText(r)).join('\n'); },
    cursor() { return Object.assign({}, cursor); },
    running() { return running; },
    exitCode() { return exitCode; },
    printed() { return printed; },
  };

  // The address: ?edition=zepra-ru chooses the edition, ?answers=1,0.5,20
  // starts a run at once with those answers pasted (each URL-encoded).
  const query = location.search.replace(/^\?/, '').split('&');
  const edition = new URLSearchParams(location.search).get('edition');
  if (edition in editions) editionBox.value = edition;
  const answerPart = query.find((part) => part.startsWith('answers='));
  blank();
  showWords();
  fit();
  draw();
  if (location.protocol === 'file:') showFailure('');
  else if (answerPart !== undefined) {
    const value = answerPart.slice('answers='.length);
    const given = value === '' ? [] : value.split(',').map((answer) => {
      try {
        return decodeURIComponent(answer.replace(/\+/g, ' '));
      } catch {
        return answer;  // not URL-encoded after all: as it stands
      }
    });
    run(given.map((answer) => `${answer}\n`).join(''));
  }
})();

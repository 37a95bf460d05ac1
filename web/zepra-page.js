// The page of zepra: an 80 by 25 text screen drawn from the program's cells,
// the keyboard, the phone's keyboard and pastes handed to the program, the
// printer panel, the choice of edition, and what a web tool offers around
// the program: loading and failure, copying, the address of the run, a
// spoken log of the screen's rows, and the drawing of the designed coil.
// The program's side is os/web/page.cc; it calls the methods of `page`
// below through Module.zepraPage, and keeps the screen's cells and cursor in
// its memory, where the page reads them. The chosen edition's module (its
// loader and its .wasm) is fetched and compiled once the page shows; each
// run is a new instance of it, and nothing of an instance is kept once its
// run has ended.
'use strict';

(function () {
  const kWidth = 80;
  const kRows = 25;
  const kLineHeight = 1.25;  // of the font size: the cells of the PC's text screen
  const kSmallestFont = 11;  // CSS px: below it a phone's screen scrolls sideways instead
  const editions = {
    'zepra': { script: 'zepra.js', wasm: 'zepra.wasm', factory: 'createZepra', lang: 'en' },
    'zepra-ru': { script: 'zepra-ru.js', wasm: 'zepra-ru.wasm', factory: 'createZepraRu', lang: 'ru' },
  };
  const isEdition = (name) => typeof name === 'string' && Object.hasOwn(editions, name);

  // The page's own words in each edition's language.
  const words = {
    en: {
      title: 'zepra: multi-layer air-core coils',
      aboutSummary: 'What zepra does',
      about: 'zepra designs a coil wound from round copper wire in whole layers on a cylindrical ' +
        'form, without a core. It asks for the inductance in millihenries, the diameter of the ' +
        'wire in millimetres and the diameter of the coil form in millimetres, finds the numbers ' +
        "of layers and turns by Wheeler's formula, and reports the coil's diameters, depth and " +
        'length in millimetres, the length of wire in metres, the layers and turns, the ' +
        "inductance reached in millihenries and the wire's resistance in ohms.",
      edition: 'Edition',
      run: 'Run', runAgain: 'Run again', copy: 'Copy text', copied: 'Copied',
      ready: 'Press Run to start.',
      startNote: 'Press Run, or click or tap here, to start the program.',
      loading: 'Loading the program…',
      loaded: (got, total) => total ? `Loading the program: ${kb(got)} of ${kb(total)}`
                                    : `Loading the program: ${kb(got)}`,
      starting: 'Starting…',
      answer: 'Waiting for an answer: type it on the screen and press Enter.',
      searching: 'Searching… Ctrl+C breaks, Ctrl+S pauses.',
      paused: 'Paused: press a key to go on.',
      anyKey: 'The run has stopped: press a key to end it.',
      endedReport: 'Ended: the coil is designed. Enter: a new run.',
      endedLimit: 'Ended: no coil within 10000 turns. Enter: a new run.',
      endedBreak: 'Ended by the break key. Enter: a new run.',
      endedFailure: 'Ended with a failure report. Enter: a new run.',
      endedFault: 'Stopped by an error. Enter: a new run.',
      fault: (detail) => `The run stopped: ${detail}. The page works on: press Run again for a new run.`,
      faultPage: 'an error in the page or the program',
      outOfMemory: 'the program ran out of memory',
      failed: 'The program could not be loaded',
      network: (file) => `${file} could not be fetched: the network or the server did not answer`,
      server: (file, answer) => `the server answered ${answer} for ${file}`,
      cannotRun: (file) => `this browser cannot run ${file}`,
      retry: 'Press Run to try again.',
      fromFile: 'This page was opened as a file, and browsers load its program only from a web ' +
        'server. Serve the page’s folder and open it from there, for example:',
      fromFileThen: 'then open',
      hint: 'Click or tap the screen to type.',
      help: 'Enter: answer · ← → Home End Ins Del Bksp Esc Tab: edit · Ctrl+V: paste · ' +
        'F6: leave the screen, then the next control · Ctrl+Pause/Ctrl+C: break · ' +
        'Ctrl+NumLock/Ctrl+S: pause · Ctrl+PrtSc/Ctrl+P: printer',
      keys: 'Keys a phone keyboard lacks',
      screen: 'zepra screen, 80 columns by 25 rows',
      input: 'Answer',
      log: 'What the screen showed',
      link: 'Link to this run:',
      printer: 'Printer',
      download: 'Download what was printed',
      nothingPrinted: 'Nothing printed yet: Ctrl+P starts and stops the printer.',
      leave: 'The run is still going: leave the page?',
      coilTitle: 'The designed coil, to scale',
      coilForm: 'form', coilOverall: 'overall', coilLength: 'length', coilDepth: 'depth', mm: 'mm',
      coilLayers: (layers, perLayer, turns) =>
        `${layers} layers of ${perLayer} turns (${turns} turns)`,
      coilWire: (wire, length) => `wire ${wire} mm, about ${length} m`,
      coilText: (f) => `A coil drawn to scale, in section: a form ${f.form} mm across, ` +
        `wound over ${f.length} mm with ${f.layers} layers of ${f.perLayer} turns of ${f.wire} mm ` +
        `wire (${f.turns} turns), ${f.depth} mm deep; overall diameter ${f.overall} mm; ` +
        `about ${f.wireLength} m of wire.`,
      copySvg: 'Copy as SVG', svgCopied: 'Copied as SVG',
      downloadSvg: 'Download the drawing (SVG)',
      tableSummary: 'Table: many coils at once',
    },
    ru: {
      title: 'zepra-ru: многослойные катушки без сердечника',
      aboutSummary: 'Что делает zepra-ru',
      about: 'zepra-ru рассчитывает катушку, намотанную круглым медным проводом целыми слоями на ' +
        'цилиндрическую оправку, без сердечника. Программа спрашивает индуктивность в миллигенри, ' +
        'диаметр провода в миллиметрах и диаметр оправки в миллиметрах, подбирает число слоёв и ' +
        'витков по формуле Уилера и сообщает внешний диаметр и высоту катушки в миллиметрах, ' +
        'длину провода в метрах, число слоёв и витков, достигнутую индуктивность в миллигенри и ' +
        'сопротивление провода в омах.',
      edition: 'Версия',
      run: 'Пуск', runAgain: 'Запустить снова', copy: 'Копировать текст', copied: 'Скопировано',
      ready: 'Нажмите «Пуск», чтобы начать.',
      startNote: 'Нажмите «Пуск» или щёлкните здесь, чтобы запустить программу.',
      loading: 'Загрузка программы…',
      loaded: (got, total) => total ? `Загрузка программы: ${kb(got)} из ${kb(total)}`
                                    : `Загрузка программы: ${kb(got)}`,
      starting: 'Запуск…',
      answer: 'Программа ждёт ответа: введите его на экране и нажмите Enter.',
      searching: 'Идёт расчёт… Ctrl+C прерывает, Ctrl+S приостанавливает.',
      paused: 'Пауза: нажмите клавишу, чтобы продолжить.',
      anyKey: 'Программа остановлена: нажмите клавишу, чтобы завершить.',
      endedReport: 'Готово: катушка рассчитана. «Запустить снова» или Enter: новый запуск.',
      endedLimit: 'Готово: катушки до 10000 витков нет. «Запустить снова» или Enter: новый запуск.',
      endedBreak: 'Прервано. «Запустить снова» или Enter: новый запуск.',
      endedFailure: 'Закончено сообщением об ошибке. «Запустить снова» или Enter: новый запуск.',
      endedFault: 'Остановлено ошибкой. «Запустить снова» или Enter: новый запуск.',
      fault: (detail) => `Работа остановлена: ${detail}. Страница работает: нажмите «Запустить ` +
        'снова», чтобы начать заново.',
      faultPage: 'ошибка на странице или в программе',
      outOfMemory: 'программе не хватило памяти',
      failed: 'Не удалось загрузить программу',
      network: (file) => `${file} не получен: сеть или сервер не ответили`,
      server: (file, answer) => `сервер ответил ${answer} на запрос ${file}`,
      cannotRun: (file) => `этот браузер не может выполнить ${file}`,
      retry: 'Нажмите «Пуск», чтобы попробовать снова.',
      fromFile: 'Страница открыта как файл, а браузер загружает её программу только с веб-сервера. ' +
        'Откройте папку страницы через веб-сервер, например:',
      fromFileThen: 'и затем откройте',
      hint: 'Щёлкните по экрану или коснитесь его, чтобы вводить.',
      help: 'Enter: ответ · ← → Home End Ins Del Bksp Esc Tab: правка · Ctrl+V: вставка · ' +
        'F6: уйти с экрана, затем к следующему элементу · Ctrl+Pause/Ctrl+C: прервать · ' +
        'Ctrl+NumLock/Ctrl+S: пауза · Ctrl+PrtSc/Ctrl+P: принтер',
      keys: 'Клавиши, которых нет на клавиатуре телефона',
      screen: 'Экран zepra-ru, 80 столбцов на 25 строк',
      input: 'Ответ',
      log: 'Что показал экран',
      link: 'Ссылка на этот запуск:',
      printer: 'Принтер',
      download: 'Скачать напечатанное',
      nothingPrinted: 'Пока ничего не напечатано: Ctrl+P включает и выключает принтер.',
      leave: 'Программа ещё работает: уйти со страницы?',
      coilTitle: 'Рассчитанная катушка в масштабе',
      coilForm: 'оправка', coilOverall: 'внешний', coilLength: 'высота', coilDepth: 'толщина', mm: 'мм',
      coilLayers: (layers, perLayer, turns) =>
        `${layers} слоёв по ${perLayer} витков (${turns} витков)`,
      coilWire: (wire, length) => `провод ${wire} мм, около ${length} м`,
      coilText: (f) => `Катушка в масштабе, в разрезе: оправка ${f.form} мм, намотка высотой ` +
        `${f.length} мм, ${f.layers} слоёв по ${f.perLayer} витков провода ${f.wire} мм ` +
        `(${f.turns} витков), толщина ${f.depth} мм; внешний диаметр ${f.overall} мм; ` +
        `около ${f.wireLength} м провода.`,
      copySvg: 'Копировать как SVG', svgCopied: 'Скопировано как SVG',
      downloadSvg: 'Скачать чертёж (SVG)',
      tableSummary: 'Таблица: много катушек сразу',
    },
  };

  const $ = (id) => document.getElementById(id);
  const screen = $('screen');
  const rowsBox = $('rows');
  const cursorBox = $('cursor');
  const input = $('input');
  const status = $('status');
  const controls = $('controls');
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
  const coilFigure = $('coil');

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
  // The edition's texts the page looks for on the screen when a run ends:
  // the report's labels (item: label) and the turn-limit message.
  let texts = null;
  let dirty = false;
  let printed = '';
  let keys = [];
  let keyWaiter = null;
  // What the page is doing: 'idle' before the first run, 'loading',
  // 'starting', 'answer' (the program waits for an answer's keys),
  // 'searching', 'paused', 'anyKey' (the key request after a break or a
  // failure), 'ended'.
  let state = 'idle';
  // How the last run ended: 'report', 'limit', 'break', 'failure' or
  // 'fault' (the page or the module failed); its message for a fault.
  let ending = '';
  let faultDetail = '';
  let exitCode = null;
  let answers = [];
  let runs = 0;
  // The run's edition: the select is locked while it runs.
  let runEdition = null;
  // Each run's token: calls of a run that has ended (or failed) are ignored.
  let runToken = 0;
  // The spoken log: rows are counted from the start of the run, rows scrolled
  // away included; every row above `spokenThrough` has been spoken.
  let scrolledAway = 0;
  let spokenThrough = 0;
  let promptSpokenAt = 0;

  const isRunning = () => ['starting', 'answer', 'searching', 'paused', 'anyKey'].includes(state);
  const isBusy = () => state === 'loading' || isRunning();

  // The rows' divs and the bytes each shows: a draw sets again only the rows
  // whose bytes changed (during a search, the row of dots).
  const rowDivs = [];
  const shownCells = new Uint8Array(kWidth * kRows);
  let shownGlyphs = null;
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

  function textOf(bytes) {
    let text = '';
    if (glyphs.length) for (const byte of bytes) text += glyphs[byte];
    else for (const byte of bytes) text += String.fromCharCode(byte);
    return text;
  }
  const rowText = (r) => textOf(cellRows[r]);
  function rowChanged(r) {
    const at = r * kWidth;
    for (let i = at; i < at + kWidth; ++i) if (cells[i] !== shownCells[i]) return true;
    return false;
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

  // The screen as large as the window's width allows and as its height
  // less the controls' row does, so that the controls and the whole screen
  // are seen together; on a phone never below kSmallestFont (the frame then
  // scrolls sideways). The description is folded where it would push the
  // screen down (a narrow or a low window) until it is opened.
  function fit() {
    if (!cellsPerFontPixel) measureFont();
    const style = getComputedStyle(screen);
    const chrome = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) +
                   parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth);
    const width = document.documentElement.clientWidth -
                  parseFloat(getComputedStyle(document.body).paddingLeft) * 2;
    const byWidth = (width - chrome - 1) / cellsPerFontPixel;
    const controlsRow = controls.getBoundingClientRect().height +
                        parseFloat(getComputedStyle(controls).marginBottom);
    const byHeight = (window.innerHeight - controlsRow - chrome - 12) / (kRows * kLineHeight);
    const size = Math.max(kSmallestFont, Math.floor(Math.min(byWidth, byHeight) * 100) / 100);
    screen.style.fontSize = `${size}px`;
    measureCells();
    placeCursor();
  }

  // The controls' row at the window's top, the screen under it.
  function showScreen() {
    const top = controls.getBoundingClientRect().top + window.scrollY - 4;
    window.scrollTo({ top: Math.max(0, top), behavior: 'instant' });
  }

  // The cells' size and where the rows start, measured when the font size
  // is set (not at every draw, where reading the layout would make the
  // browser lay the page out again at once).
  const cellBox = { width: 0, height: 0, left: 0, top: 0 };
  function measureCells() {
    const box = rowsBox.getBoundingClientRect();
    Object.assign(cellBox, { width: box.width / kWidth, height: box.height / kRows,
                             left: rowsBox.offsetLeft, top: rowsBox.offsetTop });
  }

  function placeCursor() {
    const { width: cellWidth, height: cellHeight } = cellBox;
    const shapeHeight = cursor.shape === 1 ? Math.max(2, cellHeight / 8) : cellHeight / 2;
    const left = cellBox.left + (cursor.column - 1) * cellWidth;
    const top = cellBox.top + cursor.row * cellHeight;
    cursorBox.style.width = `${cellWidth}px`;
    cursorBox.style.height = `${shapeHeight}px`;
    cursorBox.style.transform = `translate(${left}px, ${top - shapeHeight}px)`;
    input.style.transform = `translate(${left}px, ${top - cellHeight}px)`;
  }

  // --- Drawing and the spoken log --------------------------------------

  function draw() {
    dirty = false;
    takeScreen();
    const allRows = shownGlyphs !== glyphs;
    shownGlyphs = glyphs;
    for (let r = 0; r < kRows; ++r) {
      if (allRows || rowChanged(r)) rowDivs[r].textContent = rowText(r);
    }
    shownCells.set(cells);
    if (allRows) measureCells();
    cursorBox.className = ['', 'underline', 'halfBlock'][cursor.shape];
    placeCursor();
    speakFinished(cursor.row - 1);
    copyButton.disabled = !cells.some((byte) => byte !== 0x20);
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
      const row = cellRows[r - 1];
      const text = row.every((byte) => byte === 0x2E || byte === 0x20) ? '' : trimRow(textOf(row)).trim();
      if (text && !/^\.+$/.test(text)) {
        const line = document.createElement('div');
        line.textContent = text;
        logBox.appendChild(line);
        while (logBox.childElementCount > kSpokenRowsKept) logBox.firstElementChild.remove();
      }
      spokenThrough = scrolledAway + r;
    }
  }

  // The answer box's description: the prompt while the program waits for
  // an answer (spoken once, not again with each key typed on its row), the
  // state's text otherwise.
  function describe(text) {
    if (promptBox.textContent !== text) promptBox.textContent = text;
  }

  function speakPrompt() {
    const row = scrolledAway + cursor.row;
    if (row === promptSpokenAt) return;
    const text = trimRow(rowText(cursor.row - 1).slice(0, cursor.column - 1)).trim();
    if (!text) return;
    describe(text);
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

  // The keys of the program's key table that do something other than ring
  // the bell: the page takes these from the browser while the screen has
  // the focus, and leaves every other key to it (F1 to F12, Ctrl+G, Ctrl+J,
  // Ctrl+L, Ctrl+6, Ctrl+-, Ctrl+Home, Up, Down, PgUp, PgDn, Shift+Tab,
  // chords with Alt, with Ctrl and Shift together, or with Meta). While the
  // program waits for any key (a pause, the key request) every key but
  // those chords is the program's.
  const kUsedControlCodes = new Set([1, 2, 3, 4, 5, 6, 8, 9, 11, 13, 14, 15, 16, 17, 18, 19, 20,
                                     21, 22, 23, 24, 25, 26, 27, 28, 29]);
  const kEditKeys = ['Enter', 'Backspace', 'Tab', 'Escape', 'Delete', 'Insert', 'Home', 'End',
                     'ArrowLeft', 'ArrowRight'];
  function programKey(event) {
    if (event.metaKey || event.altKey || (event.ctrlKey && event.shiftKey)) return false;
    if (event.ctrlKey && ['Pause', 'NumLock', 'PrintScreen'].includes(event.code)) return true;
    if (event.key === 'Cancel') return true;
    if (state === 'paused' || state === 'anyKey') return true;
    if (/^F\d+$/.test(event.key) || (event.shiftKey && event.key === 'Tab')) return false;
    if (event.ctrlKey) {
      if (['ArrowLeft', 'ArrowRight', 'End', 'Enter', 'Backspace'].includes(event.key)) {
        return event.key !== 'Enter';
      }
      const letter = /^Key([A-Z])$/.exec(event.code);
      if (letter) return kUsedControlCodes.has(letter[1].charCodeAt(0) - 64);
      return ['BracketLeft', 'BracketRight', 'Backslash', 'IntlBackslash'].includes(event.code);
    }
    if (kEditKeys.includes(event.key)) return true;
    return [...event.key].length === 1;  // a character
  }

  // Ctrl+V and Shift+Insert paste: the paste event types the clipboard.
  function pasteKey(event) {
    if (event.altKey) return false;
    if (event.ctrlKey && event.code === 'KeyV') return true;
    return event.shiftKey && !event.ctrlKey && event.key === 'Insert';
  }

  // F6 and Shift+F6 take the focus to the page's next or previous control,
  // the screen among them, from wherever it is.
  function nextControl(back) {
    const all = Array.from(document.querySelectorAll(
      'a[href], button:not([disabled]), select:not([disabled]), textarea, summary, ' +
      '[tabindex]:not([tabindex="-1"])'))
      .filter((e) => e === input || (e.getClientRects().length > 0 && !e.closest('#touch-keys')));
    const at = all.indexOf(document.activeElement);
    const next = all[(at < 0 ? (back ? all.length - 1 : 0)
                             : (at + (back ? all.length - 1 : 1)) % all.length)];
    if (next) next.focus({ preventScroll: next === input });
  }
  document.addEventListener('keydown', (event) => {
    if (event.key === 'F6' && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      nextControl(event.shiftKey);
    }
  });

  input.addEventListener('keydown', (event) => {
    if (event.isComposing || event.keyCode === 229 || event.key === 'Unidentified' ||
        event.key === 'Process' || event.key === 'Dead') {
      return;  // the phone's keyboard, an input method or a dead key: its text comes as input
    }
    if (['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'AltGraph'].includes(event.key)) return;
    if (event.key === 'F6') return;
    if (!isRunning()) {
      // The ended (or empty) screen: Enter starts a new run.
      if (event.key === 'Enter' && !event.ctrlKey && !event.altKey && !event.metaKey &&
          !event.shiftKey && !isBusy()) {
        event.preventDefault();
        run();
      }
      return;
    }
    if (pasteKey(event) || !programKey(event)) return;
    event.preventDefault();
    takeKeyPress({ code: event.code, key: event.key, ctrl: event.ctrlKey, shift: event.shiftKey,
                   alt: event.altKey });
  });

  // What the phone's keyboard sends (no key code, or 229) arrives here.
  let composing = false;
  input.addEventListener('beforeinput', (event) => {
    if (composing || event.inputType === 'insertCompositionText') return;
    event.preventDefault();
    if (!isRunning()) {
      if (['insertLineBreak', 'insertParagraph'].includes(event.inputType) && !isBusy()) run();
      return;
    }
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
    if (isRunning() && event.data) typeText(event.data);
    input.value = '';
  });
  input.addEventListener('input', () => { if (!composing) input.value = ''; });
  // A paste is typed, character by character; a line end is Enter.
  input.addEventListener('paste', (event) => {
    event.preventDefault();
    if (isRunning()) typeText(event.clipboardData.getData('text'));
  });

  // A click or a tap on the screen gives the input the focus (and brings up
  // the phone's keyboard), unless it selected text; on the empty or the
  // ended screen it starts a new run.
  screen.addEventListener('click', () => {
    const selection = window.getSelection();
    if (selection && !selection.isCollapsed) return;
    if (state === 'ended' || state === 'idle') run();
    else input.focus({ preventScroll: true });
  });

  for (const button of document.querySelectorAll('#touch-keys button')) {
    // The focus stays in the input, so the phone's keyboard stays up.
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      if (isRunning()) {
        const ctrl = button.dataset.ctrl === '1';
        const key = button.dataset.key;
        takeKeyPress(press(key, ctrl ? `Key${key.toUpperCase()}` : key, ctrl));
      }
      input.focus({ preventScroll: true });
    });
  }

  // --- The program's side ----------------------------------------------

  // The browser's turn during a search: a message to the page itself,
  // which, unlike a timer, is neither held to 4 ms when turns follow each
  // other nor to a second in a hidden tab. One channel serves every run, so
  // that no run leaves a port (and through it its module) alive.
  const turns = new MessageChannel();
  let turnResume = null;
  turns.port1.onmessage = () => {
    const resume = turnResume;
    turnResume = null;
    if (resume) resume();
  };

  // The program's calls. Each run gets its own object, whose calls do
  // nothing once the run has ended; a call that throws ends the run with a
  // message (the program cannot go on past it).
  function pageFor(token) {
    const live = () => token === runToken && isRunning();
    const guard = (call) => function (...args) {
      if (!live()) return undefined;
      try {
        return call.apply(this, args);
      } catch (error) {
        fault(error);
        throw error;
      }
    };
    // A wait of a run that is over never ends: its module stops there.
    const wait = (call) => {
      const guarded = guard(call);
      return (...args) => live() ? guarded(...args) : new Promise(() => {});
    };
    return {
      glyphs: guard((points) => { glyphs = points.map((p) => String.fromCodePoint(p)); }),
      // Before the glyphs: the labels are the code page's bytes, turned
      // into text when the run ends.
      reportLabel: guard((item, bytes) => { texts.report.push([item, bytes]); }),
      turnLimit: guard((bytes) => { texts.turnLimit = bytes; }),
      attach: guard((screenNow) => { programScreen = screenNow; }),
      // The program is about to move rows top+1..bottom up: when that takes
      // the top row off the screen, it is spoken first.
      scroll: guard((top) => {
        if (top !== 1) return;
        takeScreen();
        speakFinished(1);
        ++scrolledAway;
      }),
      // The program gives the browser a turn during a search.
      turn: wait(() => {
        takeScreen();
        redraw();
        if (state !== 'searching') setState('searching');
        return new Promise((resume) => {
          turnResume = resume;
          turns.port2.postMessage(0);
        });
      }),
      bell: guard(() => {
        screen.classList.add('flash');
        setTimeout(() => screen.classList.remove('flash'), 120);
      }),
      print: guard((bytes) => {
        for (const byte of bytes) {
          if (byte === 13) continue;
          printed += byte === 10 ? '\n' : glyphs[byte];
        }
        showPrinted();
      }),
      answer: guard((bytes) => {
        answers.push(textOf(bytes));
        showLink();
      }),
      takeKey: guard(() => keys.shift() || null),
      discardKeys: guard(() => { keys = []; }),
      // `kind`: 0 an answer's keys, 1 the end of a pause, 2 any key to end.
      waitKey: wait((kind) => {
        takeScreen();
        redraw();
        setState(['answer', 'paused', 'anyKey'][kind] || 'answer');
        if (state === 'answer') speakPrompt();
        if (keys.length) return Promise.resolve();
        return new Promise((resume) => { keyWaiter = resume; });
      }),
      // The program could not go on: out of memory.
      outOfMemory: guard(() => fault(null, wordsNow().outOfMemory)),
      ended: guard((code) => {
        takeScreen();
        exitCode = code;
        finishRun(endingOnScreen());
        draw();
        speakFinished(cursor.row);
        if (ending === 'report') drawCoil();
        showState();
        afterRun();
      }),
    };
  }

  // How the run ended, as its screen shows it: the report's rows, the
  // turn-limit message, the break's report or another failure report.
  function endingOnScreen() {
    const rows = cellRows.map((row, r) => trimRow(rowText(r)));
    const limit = textOf(texts.turnLimit).trim();
    if (texts.report.length && reportFigures(rows)) return 'report';
    if (limit && rows.some((row) => row.trim() === limit)) return 'limit';
    if (rows.join('').includes('*Break*')) return 'break';
    return 'failure';
  }

  // The report's figures as printed ("26", "22.41667"), by item, when every
  // row of the edition's report stands on the screen.
  function reportFigures(rows) {
    const figures = {};
    for (const [item, bytes] of texts.report) {
      const label = textOf(bytes);
      const row = rows.find((text) => text.startsWith(label));
      const figure = row && /^\s*(-?(?:\d+\.?\d*|\.\d+)(?:E[-+]?\d+)?)/.exec(row.slice(label.length));
      if (!figure) return null;
      figures[kReportItems[item]] = figure[1];
    }
    return figures;
  }
  const kReportItems = ['overall', 'mean', 'depth', 'length', 'wireLength', 'layers', 'turns',
                        'perLayer', 'inductance', 'resistance'];

  // The end of a run: what it used released, the controls back.
  function finishRun(how) {
    ending = how;
    state = 'ended';
    programScreen = null;
    keyWaiter = null;
    turnResume = null;
    keys = [];
    ++runToken;
    window.removeEventListener('beforeunload', askBeforeLeaving);
    document.body.classList.remove('running');
  }

  // After a run: the focus on Run again, the controls and the screen in the
  // window.
  function afterRun() {
    runButton.focus({ preventScroll: true });
    showScreen();
  }

  // Any error after Run ends the run visibly and leaves the page usable. The
  // error itself goes to the console, once: when it leaves the module
  // uncaught, the browser is told that the page has seen to it.
  let faultError = null;
  function fault(error, detail) {
    if (!isRunning()) return;
    if (error) console.error(error);
    faultError = error;
    faultDetail = detail || wordsNow().faultPage;
    finishRun('fault');
    draw();
    showState();
    failureBox.textContent = wordsNow().fault(faultDetail);
    failureBox.hidden = false;
    afterRun();
  }
  const seen = (error) => error !== null && error !== undefined && error === faultError;
  window.addEventListener('error', (event) => {
    if (seen(event.error)) event.preventDefault();
    else fault(event.error || new Error(event.message));
  });
  window.addEventListener('unhandledrejection', (event) => {
    // The module's exit unwinds with an ExitStatus after the run's end.
    if (seen(event.reason) || (event.reason && event.reason.name === 'ExitStatus')) {
      event.preventDefault();
      return;
    }
    fault(event.reason);
  });

  function askBeforeLeaving(event) {
    event.preventDefault();
    event.returnValue = wordsNow().leave;
    return event.returnValue;
  }

  // --- Loading ---------------------------------------------------------

  // Edition: the promise of { factory, compiled }. A failed load is
  // forgotten, so that the next Run tries again.
  const modules = {};

  // A fetch that says what failed: the network, or the server's answer.
  async function fetchChecked(file) {
    const w = wordsNow();
    let response;
    try {
      response = await fetch(file);
    } catch {
      throw new Error(w.network(file));
    }
    if (!response.ok) {
      throw new Error(w.server(file, `${response.status} ${response.statusText}`.trim()));
    }
    return response;
  }

  // The loader runs as a script of its own, from the text fetched.
  async function loadScript(file) {
    const text = await (await fetchChecked(file)).text();
    const script = document.createElement('script');
    script.textContent = text;
    document.head.appendChild(script);
    script.remove();
  }

  // The module's bytes, with the progress shown as they arrive while Run
  // waits for them. A compressed transfer's length is not that of the bytes
  // read, so only a length that holds them all is shown as the total.
  async function fetchWasm(file) {
    const response = await fetchChecked(file);
    const length = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body) return response.arrayBuffer();
    const reader = response.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      let chunk;
      try {
        chunk = await reader.read();
      } catch {
        throw new Error(wordsNow().network(file));
      }
      if (chunk.done) break;
      parts.push(chunk.value);
      got += chunk.value.length;
      const total = length >= got ? length : 0;
      if (state === 'loading') {
        if (total) { progressBar.max = total; progressBar.value = got; } else progressBar.removeAttribute('value');
        $('loading-text').textContent = wordsNow().loaded(got, total);
      }
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const part of parts) { bytes.set(part, at); at += part.length; }
    return bytes;
  }

  function loadEdition(name) {
    if (!modules[name]) {
      const edition = editions[name];
      const compiled = fetchWasm(edition.wasm).then((bytes) =>
        WebAssembly.compile(bytes).catch((error) => {
          throw new Error(`${wordsNow().cannotRun(edition.wasm)} (${error.message})`);
        }));
      modules[name] = Promise.all([loadScript(edition.script), compiled])
        .then(([, module]) => {
          const factory = window[edition.factory];
          if (typeof factory !== 'function') throw new Error(wordsNow().cannotRun(edition.script));
          return { factory, module };
        });
      modules[name].catch(() => { delete modules[name]; });
    }
    return modules[name];
  }

  // The chosen edition, fetched and compiled once the page shows, so that
  // Run finds it ready; a failure is told only when Run is pressed.
  function loadEarly() {
    if (location.protocol === 'file:') return;
    const name = editionBox.value;
    const later = window.requestIdleCallback || ((go) => setTimeout(go, 50));
    later(() => loadEdition(name).catch(() => {}));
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
      failureBox.append(`${w.failed}: ${detail}. ${w.retry}`);
    }
    failureBox.hidden = false;
  }

  // --- Runs ------------------------------------------------------------

  async function run(pasted = '') {
    if (isBusy()) return;
    const name = editionBox.value;
    failureBox.hidden = true;
    if (location.protocol === 'file:') {
      showFailure('');
      return;
    }
    setState('loading');
    let module;
    try {
      module = await loadEdition(name);
    } catch (error) {
      state = runs ? 'ended' : 'idle';
      showState();
      showFailure(error.message);
      return;
    }
    blank();
    glyphs = [];
    texts = { report: [], turnLimit: new Uint8Array(0) };
    cursor = { row: 1, column: 1, shape: 0 };
    programScreen = null;
    keys = [];
    keyWaiter = null;
    exitCode = null;
    answers = [];
    ending = '';
    printed = '';
    showPrinted();
    logBox.textContent = '';
    describe('');
    scrolledAway = 0;
    spokenThrough = 0;
    promptSpokenAt = 0;
    linkLine.hidden = true;
    coilFigure.hidden = true;
    runEdition = name;
    ++runs;
    const token = ++runToken;
    setState('starting');
    history.replaceState(null, '', linkOf(name, []));
    window.addEventListener('beforeunload', askBeforeLeaving);
    document.body.classList.add('running');
    draw();
    input.focus({ preventScroll: true });
    showScreen();
    if (pasted) typeText(pasted);
    const compiled = module.module;
    module.factory({
      zepraPage: pageFor(token),
      // The module compiled when it was loaded, instantiated for this run.
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance),
                                                        (error) => fault(error));
        return {};
      },
      print: () => {}, printErr: console.error,
      onAbort: (what) => { if (token === runToken) fault(null, `${wordsNow().faultPage} (${what})`); },
    }).catch((error) => { if (token === runToken) fault(error); });
  }

  // --- The page's controls ---------------------------------------------

  function setState(next) {
    state = next;
    showState();
  }

  function showState() {
    const w = wordsNow();
    const busy = isBusy();
    runButton.textContent = runs ? w.runAgain : w.run;
    runButton.disabled = busy;
    editionBox.disabled = busy;
    loadingBox.hidden = state !== 'loading';
    if (state === 'loading') {
      progressBar.removeAttribute('value');
      $('loading-text').textContent = w.loading;
    }
    const ended = { report: w.endedReport, limit: w.endedLimit, break: w.endedBreak,
                    failure: w.endedFailure, fault: w.endedFault };
    const text = { idle: w.ready, loading: '', starting: w.starting, answer: w.answer,
                   searching: w.searching, paused: w.paused, anyKey: w.anyKey,
                   ended: ended[ending] || w.endedReport }[state];
    if (status.textContent !== text) status.textContent = text;
    if (state !== 'answer') describe(state === 'idle' ? w.startNote : text);
    document.body.classList.toggle('idle', state === 'idle');
    document.body.classList.toggle('ended', state === 'ended');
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

  // The address that runs the same answers again.
  function linkOf(edition, given) {
    const url = new URL(location.href);
    url.hash = '';
    url.search = `?edition=${encodeURIComponent(edition)}&answers=` +
                 given.map(encodeURIComponent).join(',');
    return url.href;
  }

  // The run's answers so far, offered as its link and kept in the address,
  // so that a reload or a shared address repeats the run.
  function showLink() {
    const link = linkOf(runEdition, answers);
    runLink.href = runLink.textContent = link;
    runLink.title = link;
    linkLine.hidden = false;
    history.replaceState(null, '', link);
  }

  function showWords() {
    const w = wordsNow();
    document.documentElement.lang = editions[editionBox.value].lang;
    document.title = w.title;
    $('title').textContent = w.title;
    $('about-summary').textContent = w.aboutSummary;
    $('about').textContent = w.about;
    $('edition-label').textContent = w.edition;
    copyButton.textContent = w.copy;
    $('hint').textContent = w.hint;
    $('start-note').textContent = w.startNote;
    $('help').textContent = w.help;
    $('touch-keys').setAttribute('aria-label', w.keys);
    screen.setAttribute('aria-label', w.screen);
    input.setAttribute('aria-label', w.input);
    logBox.setAttribute('aria-label', w.log);
    $('link-label').textContent = w.link;
    $('printer-summary').textContent = w.printer;
    printerLink.textContent = w.download;
    $('copy-svg').textContent = w.copySvg;
    $('table-summary').textContent = w.tableSummary;
    $('coil-download').textContent = w.downloadSvg;
    showPrinted();
    showState();
  }

  async function copyToClipboard(text, items) {
    try {
      if (items) await navigator.clipboard.write(items);
      else await navigator.clipboard.writeText(text);
    } catch {
      try {
        if (!items) throw new Error('no clipboard');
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
    }
  }

  async function copyText() {
    await copyToClipboard(keptText());
    copyButton.textContent = wordsNow().copied;
    setTimeout(() => { copyButton.textContent = wordsNow().copy; }, 1500);
  }

  // --- The drawing of the coil -----------------------------------------

  let coilSvg = '';

  // The coil of the report in section, to scale (a unit of the drawing is a
  // millimetre): the form, the winding's layers on both sides of it, the
  // overall diameter, the length and the depth measured, and the layers,
  // turns and wire written under it. The figures are the report's as
  // printed; the form's diameter is the report's overall diameter less
  // twice the depth (the Russian report, which has no depth row, gives it
  // from the form's answer).
  function drawCoil() {
    const rows = cellRows.map((row, r) => trimRow(rowText(r)));
    const figures = reportFigures(rows);
    coilFigure.hidden = true;
    if (!figures) return;
    const overall = Number(figures.overall);
    const length = Number(figures.length);
    const layers = Number(figures.layers);
    let form;
    let depthText = figures.depth;
    if (depthText !== undefined) form = overall - 2 * Number(depthText);
    else {
      form = Number(String(answers[answers.length - 1]).trim());
      depthText = String(+((overall - form) / 2).toPrecision(7));
    }
    const depth = (overall - form) / 2;
    if (![overall, length, layers, form, depth].every((v) => Number.isFinite(v) && v > 0)) return;
    const wire = depth / layers;
    const f = {
      overall: figures.overall, length: figures.length, depth: depthText,
      form: String(+form.toPrecision(7)), wire: String(+wire.toPrecision(4)),
      layers: figures.layers, perLayer: figures.perLayer, turns: figures.turns,
      wireLength: figures.wireLength,
    };
    const w = wordsNow();
    coilSvg = coilDrawing({ overall, length, form, depth, layers, wire,
                            perLayer: Number(figures.perLayer) }, f, w);
    $('coil-drawing').innerHTML = coilSvg;
    $('coil-caption').textContent = w.coilText(f);
    const link = $('coil-download');
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([coilSvg], { type: 'image/svg+xml' }));
    coilFigure.hidden = false;
  }

  const escapeXml = (text) => String(text).replace(/[<>&"]/g,
    (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;' }[c]));

  function coilDrawing(g, f, w) {
    const n = (v) => String(+v.toFixed(4));
    const size = Math.max(g.overall, g.length);
    const text = size * 0.045;         // the labels' height
    const gap = text * 0.8;
    const formLength = g.length + 2 * Math.max(g.wire, g.length * 0.08);
    const x0 = (formLength - g.length) / 2;
    const half = g.form / 2;
    const parts = [];
    // The form, in section.
    parts.push(`<rect x="0" y="${n(-half)}" width="${n(formLength)}" height="${n(g.form)}" ` +
               `fill="#d9d2c3" stroke="#000" stroke-width="${n(size / 400)}"/>`);
    // The winding on both sides of it, with its layers: each a band of the
    // wire's diameter, or the wire's turns as circles where they are few.
    const copper = 'fill="#c47a3a" stroke="#5a3310"';
    for (const side of [-1, 1]) {
      const y = side > 0 ? half : -half - g.depth;
      parts.push(`<rect x="${n(x0)}" y="${n(y)}" width="${n(g.length)}" height="${n(g.depth)}" ` +
                 `${copper} stroke-width="${n(size / 400)}"/>`);
      if (g.layers * g.perLayer <= 600) {
        const r = g.wire / 2;
        const pitch = g.length / g.perLayer;
        for (let layer = 0; layer < g.layers; ++layer) {
          const cy = side > 0 ? half + r + layer * g.wire : -half - r - layer * g.wire;
          for (let turn = 0; turn < g.perLayer; ++turn) {
            parts.push(`<circle cx="${n(x0 + pitch * (turn + 0.5))}" cy="${n(cy)}" r="${n(r * 0.92)}" ` +
                       `fill="none" stroke="#5a3310" stroke-width="${n(r * 0.12)}"/>`);
          }
        }
      } else if (g.layers <= 100) {
        for (let layer = 1; layer < g.layers; ++layer) {
          const yy = side > 0 ? half + layer * g.wire : -half - layer * g.wire;
          parts.push(`<line x1="${n(x0)}" y1="${n(yy)}" x2="${n(x0 + g.length)}" y2="${n(yy)}" ` +
                     `stroke="#5a3310" stroke-width="${n(Math.min(g.wire * 0.1, size / 500))}"/>`);
        }
      }
    }
    // The measures: the overall diameter to the right, the form's to the
    // left, the length below, the depth above.
    const line = (x1, y1, x2, y2) => `<line x1="${n(x1)}" y1="${n(y1)}" x2="${n(x2)}" y2="${n(y2)}" ` +
      `stroke="currentColor" stroke-width="${n(size / 300)}" marker-start="url(#end)" marker-end="url(#end)"/>`;
    const label = (x, y, words, anchor = 'middle') =>
      `<text x="${n(x)}" y="${n(y)}" font-size="${n(text)}" text-anchor="${anchor}" ` +
      `fill="currentColor">${escapeXml(words)}</text>`;
    const top = -g.overall / 2;
    const right = formLength + gap;
    parts.push(line(right, top, right, -top));
    parts.push(label(right + gap * 0.6, text * 0.35, `${w.coilOverall} ${f.overall} ${w.mm}`, 'start'));
    parts.push(line(-gap, -half, -gap, half));
    parts.push(label(-gap * 1.6, text * 0.35, `${w.coilForm} ${f.form} ${w.mm}`, 'end'));
    const below = -top + gap + text * 0.4;
    parts.push(line(x0, below, x0 + g.length, below));
    parts.push(label(x0 + g.length / 2, below + text * 1.3, `${w.coilLength} ${f.length} ${w.mm}`));
    parts.push(label(x0 + g.length / 2, top - gap * 0.6, `${w.coilDepth} ${f.depth} ${w.mm}`));
    parts.push(label(x0 + g.length / 2, below + text * 2.8,
                     w.coilLayers(f.layers, f.perLayer, f.turns)));
    parts.push(label(x0 + g.length / 2, below + text * 4.2, w.coilWire(f.wire, f.wireLength)));
    // Room for the labels on both sides.
    const leftRoom = gap * 2 + text * 0.6 * (w.coilForm.length + f.form.length + 5);
    const rightRoom = gap * 2 + text * 0.6 * (w.coilOverall.length + f.overall.length + 5);
    const x = -leftRoom;
    const y = top - gap - text * 1.4;
    const width = leftRoom + formLength + rightRoom;
    const height = below + text * 4.8 - y;
    return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${n(x)} ${n(y)} ${n(width)} ${n(height)}" ` +
      `width="${n(width)}mm" height="${n(height)}mm" role="img" aria-labelledby="coil-title coil-desc" ` +
      `font-family="system-ui, sans-serif">` +
      `<title id="coil-title">${escapeXml(w.coilTitle)}</title>` +
      `<desc id="coil-desc">${escapeXml(w.coilText(f))}</desc>` +
      `<defs><marker id="end" viewBox="-5 -5 10 10" markerWidth="6" markerHeight="6" orient="auto-start-reverse">` +
      `<path d="M-4,-3 L0,0 L-4,3" fill="none" stroke="currentColor" stroke-width="1.2"/>` +
      `</marker></defs>${parts.join('')}</svg>`;
  }

  async function copySvg() {
    const blob = new Blob([coilSvg], { type: 'image/svg+xml' });
    let items = null;
    try {
      items = [new ClipboardItem({ 'image/svg+xml': blob,
                                   'text/plain': new Blob([coilSvg], { type: 'text/plain' }) })];
    } catch {
      items = null;
    }
    await copyToClipboard(coilSvg, items);
    $('copy-svg').textContent = wordsNow().svgCopied;
    setTimeout(() => { $('copy-svg').textContent = wordsNow().copySvg; }, 1500);
  }

  // --- The table panel -------------------------------------------------

  // Its script comes only when the panel is first opened (or an address
  // asks for a table); `then` gets the panel once it is there.
  const tablePanel = $('table-panel');
  let tableScript = null;
  function withTablePanel(then) {
    if (!tableScript) {
      tableScript = new Promise((done, fail) => {
        const script = document.createElement('script');
        script.src = 'zepra-table-panel.js';
        script.onload = () => done(window.zepraTablePanel);
        script.onerror = () => { tableScript = null; fail(new Error('zepra-table-panel.js did not load')); };
        document.head.appendChild(script);
      });
    }
    tableScript.then(then, (error) => console.error(error));
  }
  tablePanel.addEventListener('toggle', () => { if (tablePanel.open) withTablePanel(() => {}); });

  runButton.addEventListener('click', () => run());
  copyButton.addEventListener('click', copyText);
  $('copy-svg').addEventListener('click', copySvg);
  editionBox.addEventListener('change', () => {
    if (isBusy()) return;
    showWords();
    loadEarly();
  });
  window.addEventListener('resize', fit);
  // The controls' row grows when its texts wrap: the screen then shrinks.
  let controlsHeight = 0;
  new ResizeObserver(() => {
    const height = controls.getBoundingClientRect().height;
    if (height !== controlsHeight) { controlsHeight = height; fit(); }
  }).observe(controls);
  $('about-box').addEventListener('toggle', fit);
  if (document.fonts) document.fonts.ready.then(() => { cellsPerFontPixel = 0; fit(); });

  // What the browser test reads.
  window.zepraScreen = {
    text() { return cellRows.map((row, r) => rowText(r)).join('\n'); },
    cursor() { return Object.assign({}, cursor); },
    running() { return isRunning() || state === 'loading'; },
    state() { return state; },
    ending() { return ending; },
    exitCode() { return exitCode; },
    printed() { return printed; },
  };

  // The address: ?edition=zepra-ru chooses the edition, ?answers=1,0.5,20
  // starts a run at once with those answers pasted (each URL-encoded).
  function fromAddress() {
    const query = location.search.replace(/^\?/, '').split('&');
    const edition = new URLSearchParams(location.search).get('edition');
    editionBox.value = isEdition(edition) ? edition : 'zepra';
    // ?inductances=...&wires=...&forms=... makes that table in the panel.
    const search = new URLSearchParams(location.search);
    if (['inductances', 'wires', 'forms'].some((name) => search.has(name))) {
      tablePanel.open = true;
      const lists = Object.fromEntries(['inductances', 'wires', 'forms']
        .filter((name) => search.has(name)).map((name) => [name, search.get(name)]));
      withTablePanel((panel) => panel.make(lists));
    }
    const answerPart = query.find((part) => part.startsWith('answers='));
    if (answerPart === undefined) return null;
    const value = answerPart.slice('answers='.length);
    return value === '' ? [] : value.split(',').map((answer) => {
      try {
        return decodeURIComponent(answer.replace(/\+/g, ' '));
      } catch {
        return answer;  // not URL-encoded after all: as it stands
      }
    });
  }

  // A narrow or a low window folds the description, so that the screen and
  // the answer stay in the window's upper part.
  if (window.innerWidth < 700 || window.innerHeight < 600) $('about-box').open = false;
  blank();
  const given = fromAddress();
  showWords();
  fit();
  draw();
  if (location.protocol === 'file:') showFailure('');
  else if (given) run(given.map((answer) => `${answer}\n`).join(''));
  else loadEarly();
})();

// The page of zepra: an 80 by 25 text screen drawn from the program's cells,
// the keyboard handed to the program, the printer panel and the choice of
// edition. The program's side is os/web/page.cc; it calls the methods of
// `page` below through Module.zepraPage.
'use strict';

(function () {
  const kWidth = 80;
  const kRows = 25;
  const factories = { 'zepra': window.createZepra, 'zepra-ru': window.createZepraRu };

  const screen = document.getElementById('screen');
  const rowsBox = document.getElementById('rows');
  const cursorBox = document.getElementById('cursor');
  const status = document.getElementById('status');
  const runButton = document.getElementById('run');
  const editionBox = document.getElementById('edition');
  const printerBox = document.getElementById('printer');
  const printerLink = document.getElementById('printer-download');

  // The cells: bytes of the edition's code page; glyphs maps them to text.
  let cells = [];
  let glyphs = [];
  let cursor = { row: 1, column: 1, shape: 0 };
  let dirty = false;
  let printed = '';
  let keys = [];
  let keyWaiter = null;
  let running = false;
  let exitCode = null;

  const rowDivs = [];
  for (let r = 0; r < kRows; ++r) {
    const div = document.createElement('div');
    rowsBox.appendChild(div);
    rowDivs.push(div);
  }

  function blank() {
    cells = [];
    for (let r = 0; r < kRows; ++r) cells.push(new Uint8Array(kWidth).fill(0x20));
  }

  function rowText(r) {
    let text = '';
    for (const byte of cells[r]) text += glyphs.length ? glyphs[byte] : String.fromCharCode(byte);
    return text;
  }

  function draw() {
    dirty = false;
    for (let r = 0; r < kRows; ++r) rowDivs[r].textContent = rowText(r);
    cursorBox.className = ['', 'underline', 'halfBlock'][cursor.shape];
    const cell = rowDivs[0].getBoundingClientRect();
    const height = cell.height;
    const width = cell.width / kWidth;
    const shapeHeight = cursor.shape === 1 ? 2 : height / 2;
    cursorBox.style.left = 4 + (cursor.column - 1) * width + 'px';
    cursorBox.style.top = 4 + cursor.row * height - shapeHeight + 'px';
  }

  function redraw() {
    if (dirty) return;
    dirty = true;
    requestAnimationFrame(draw);
  }

  function takeKeyPress(press) {
    keys.push(press);
    if (keyWaiter) {
      const resume = keyWaiter;
      keyWaiter = null;
      resume();
    }
  }

  const page = {
    glyphs(points) { glyphs = points.map((p) => String.fromCodePoint(p)); },
    put(row, column, bytes) { cells[row - 1].set(bytes, column - 1); },
    scroll(top, bottom) {
      cells.splice(top - 1, 1);
      cells.splice(bottom - 1, 0, new Uint8Array(kWidth).fill(0x20));
    },
    clear(top, bottom) { for (let r = top; r <= bottom; ++r) cells[r - 1].fill(0x20); },
    cursor(row, column) { cursor.row = row; cursor.column = column; },
    shape(shape) { cursor.shape = shape; },
    bell() {
      screen.classList.add('flash');
      setTimeout(() => screen.classList.remove('flash'), 120);
    },
    flush() { redraw(); },
    print(bytes) {
      for (const byte of bytes) {
        if (byte === 13) continue;
        printed += byte === 10 ? '\n' : glyphs[byte];
      }
      printerBox.textContent = printed;
      printerLink.href = URL.createObjectURL(new Blob([printed], { type: 'text/plain' }));
    },
    takeKey() { return keys.shift() || null; },
    discardKeys() { keys = []; },
    waitKey() {
      redraw();
      if (keys.length) return Promise.resolve();
      return new Promise((resume) => { keyWaiter = resume; });
    },
    ended(code) {
      running = false;
      exitCode = code;
      status.textContent = 'The run has ended. Press Run to run again.';
      runButton.disabled = false;
      runButton.textContent = 'Run again';
      redraw();
    },
  };

  function run() {
    blank();
    glyphs = [];
    cursor = { row: 1, column: 1, shape: 0 };
    keys = [];
    keyWaiter = null;
    exitCode = null;
    running = true;
    status.textContent = '';
    runButton.disabled = true;
    draw();
    screen.focus();
    factories[editionBox.value]({ zepraPage: page, print: () => {}, printErr: console.error });
  }

  screen.addEventListener('keydown', (event) => {
    if (!running) return;
    if (['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'AltGraph'].includes(event.key)) return;
    event.preventDefault();
    takeKeyPress({ code: event.code, key: event.key, ctrl: event.ctrlKey, shift: event.shiftKey,
                   alt: event.altKey });
  });
  // A paste is typed, character by character; a line end is Enter.
  screen.addEventListener('paste', (event) => {
    if (!running) return;
    event.preventDefault();
    const text = event.clipboardData.getData('text').replace(/\r\n?/g, '\n');
    for (const c of text) {
      takeKeyPress(c === '\n' ? { code: 'Enter', key: 'Enter', ctrl: false, shift: false, alt: false }
                              : { code: '', key: c, ctrl: false, shift: false, alt: false });
    }
  });
  runButton.addEventListener('click', run);

  // What the browser test reads.
  window.zepraScreen = {
    text() { return cells.map((row, r) => rowText(r)).join('\n'); },
    cursor() { return Object.assign({}, cursor); },
    running() { return running; },
    exitCode() { return exitCode; },
    printed() { return printed; },
  };

  blank();
  draw();
  const edition = new URLSearchParams(location.search).get('edition');
  if (edition in factories) editionBox.value = edition;
})();

// The page's table panel, loaded only when the panel is first opened: the
// inductances, wires and forms as lists or ranges, the rows designed by
// zepra-table's engine in a worker (zepra-table-worker.js), shown as a
// table that sorts by any column, downloadable as the engine's own CSV,
// with a link that makes the same table again and a chart of one column
// against another (an SVG of the page's own: a scatter of the designed
// rows needs no library).
'use strict';

(function () {
  const kMaxRows = 10000;
  const words = {
    en: {
      inductances: 'Inductances, mH', wires: 'Wire diameters, mm', forms: 'Form diameters, mm',
      lists: 'Each a list: 1,2,5 · a range A..B:step · A..B@N (N values a decade) · ' +
        'preferred values E6:A..B, E12:A..B, E24:A..B.',
      make: 'Make the table', stop: 'Stop',
      progress: (done, count) => `${done} of ${count} rows`,
      made: (count, designed) => `${count} rows, ${designed} designed.`,
      stopped: (done, count) => `Stopped after ${done} of ${count} rows.`,
      error: (what) => `The table cannot be made: ${what}.`,
      csv: 'Download CSV', link: 'Link to this table',
      chart: 'Chart', against: 'against',
      chartText: (n, x, y) => `A scatter of ${n} designed rows: ${y} against ${x}.`,
      table: 'The designed coils', sort: 'Sort by this column',
    },
    ru: {
      inductances: 'Индуктивности, мГ', wires: 'Диаметры провода, мм', forms: 'Диаметры оправки, мм',
      lists: 'Каждое — список: 1,2,5 · диапазон A..B:шаг · A..B@N (N значений на декаду) · ' +
        'ряды E6:A..B, E12:A..B, E24:A..B.',
      make: 'Рассчитать таблицу', stop: 'Остановить',
      progress: (done, count) => `${done} из ${count} строк`,
      made: (count, designed) => `${count} строк, рассчитано ${designed}.`,
      stopped: (done, count) => `Остановлено после ${done} из ${count} строк.`,
      error: (what) => `Таблицу не рассчитать: ${what}.`,
      csv: 'Скачать CSV', link: 'Ссылка на эту таблицу',
      chart: 'График', against: 'от',
      chartText: (n, x, y) => `Точечный график ${n} рассчитанных строк: ${y} от ${x}.`,
      table: 'Рассчитанные катушки', sort: 'Упорядочить по этому столбцу',
    },
  };
  const w = () => words[document.documentElement.lang === 'ru' ? 'ru' : 'en'];

  const body = document.getElementById('table-body');
  const element = (tag, attributes = {}, ...children) => {
    const e = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) e.setAttribute(name, value);
    e.append(...children);
    return e;
  };

  // The form.
  const fields = {};
  const form = element('form', { id: 'table-form' });
  for (const [name, value] of [['inductances', '0.5,1,2'], ['wires', 'E6:0.1..1'], ['forms', '10..30:10']]) {
    fields[name] = element('input', { id: `table-${name}`, type: 'text', value, spellcheck: 'false',
                                      autocomplete: 'off', autocapitalize: 'off' });
    form.append(element('label', { for: `table-${name}` }, w()[name]), fields[name]);
  }
  const make = element('button', { id: 'table-make', type: 'submit' }, w().make);
  const stop = element('button', { id: 'table-stop', type: 'button', hidden: '' }, w().stop);
  form.append(element('p', { class: 'table-lists' }, w().lists), element('div', {}, make, ' ', stop));
  const progress = element('progress', { id: 'table-progress', hidden: '' });
  const status = element('p', { id: 'table-status', role: 'status' });
  const csvLink = element('a', { id: 'table-csv', download: 'zepra-table.csv' }, w().csv);
  const tableLink = element('a', { id: 'table-link' }, w().link);
  const links = element('p', { id: 'table-links', hidden: '' }, csvLink, ' · ', tableLink);
  const xSelect = element('select', { id: 'table-x', 'aria-label': 'x' });
  const ySelect = element('select', { id: 'table-y', 'aria-label': 'y' });
  const chart = element('figure', { id: 'table-chart', hidden: '' },
                        element('figcaption', {}, `${w().chart}: `, ySelect, ` ${w().against} `, xSelect),
                        element('div', { id: 'table-chart-drawing' }));
  const scroller = element('div', { id: 'table-scroller', tabindex: '0', role: 'region',
                                    'aria-label': w().table });
  body.append(form, progress, status, links, chart, scroller);

  // --- The rows --------------------------------------------------------

  let columns = [];
  let rows = [];        // each an array of fields, as the CSV gives them
  let csv = '';
  let worker = null;
  let sortBy = { column: -1, up: true };

  // RFC 4180: fields apart by commas, a quoted field may hold commas,
  // quotes (doubled) and line ends; rows end with CR LF.
  function parseCsv(text) {
    const out = [];
    let row = [];
    let field = '';
    let quoted = false;
    for (let i = 0; i < text.length; ++i) {
      const c = text[i];
      if (quoted) {
        if (c === '"' && text[i + 1] === '"') { field += '"'; ++i; } else if (c === '"') quoted = false;
        else field += c;
      } else if (c === '"') quoted = true;
      else if (c === ',') { row.push(field); field = ''; } else if (c === '\n') {
        row.push(field.replace(/\r$/, ''));
        out.push(row);
        row = [];
        field = '';
      } else field += c;
    }
    if (field || row.length) out.push([...row, field]);
    return out;
  }

  const numeric = (column) => !['status', 'detail'].includes(columns[column]);
  const number = (text) => (text === '' ? NaN : Number(text));

  // The table: a header of sort buttons, the rows in the order chosen.
  function showTable() {
    const order = rows.slice();
    if (sortBy.column >= 0) {
      const c = sortBy.column;
      const sign = sortBy.up ? 1 : -1;
      order.sort(numeric(c)
        ? (a, b) => {
            const x = number(a[c]);
            const y = number(b[c]);
            if (Number.isNaN(x) || Number.isNaN(y)) return Number.isNaN(x) - Number.isNaN(y);
            return sign * (x - y);
          }
        : (a, b) => sign * a[c].localeCompare(b[c]));
    }
    const table = element('table', { id: 'table-rows' });
    const head = element('tr');
    columns.forEach((name, c) => {
      const button = element('button', { type: 'button', 'data-column': String(c), title: w().sort }, name);
      button.addEventListener('click', () => {
        sortBy = { column: c, up: sortBy.column === c ? !sortBy.up : true };
        showTable();
      });
      const sorted = sortBy.column === c ? (sortBy.up ? 'ascending' : 'descending') : 'none';
      head.append(element('th', { scope: 'col', 'aria-sort': sorted }, button));
    });
    const tbody = element('tbody');
    const lines = order.map((row) => `<tr>${row.map((field, c) =>
      `<td${numeric(c) ? ' class="number"' : ''}>${escape(field)}</td>`).join('')}</tr>`);
    tbody.innerHTML = lines.join('');
    table.append(element('thead', {}, head), tbody);
    scroller.replaceChildren(table);
  }
  const escape = (text) => text.replace(/[<>&]/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;' }[c]));

  // --- The chart -------------------------------------------------------

  function showChart() {
    const x = Number(xSelect.value);
    const y = Number(ySelect.value);
    const points = rows.map((row) => [number(row[x]), number(row[y])])
      .filter(([a, b]) => Number.isFinite(a) && Number.isFinite(b));
    const drawing = document.getElementById('table-chart-drawing');
    if (!points.length) { drawing.textContent = ''; return; }
    const range = (values) => {
      let low = Math.min(...values);
      let high = Math.max(...values);
      if (low === high) { low -= 1; high += 1; }
      return [low, high];
    };
    const [x0, x1] = range(points.map((p) => p[0]));
    const [y0, y1] = range(points.map((p) => p[1]));
    const width = 480, height = 300, left = 64, bottom = 40, top = 12, right = 16;
    const px = (v) => left + ((v - x0) / (x1 - x0)) * (width - left - right);
    const py = (v) => height - bottom - ((v - y0) / (y1 - y0)) * (height - top - bottom);
    const label = (v) => String(+v.toPrecision(4));
    const ticks = (low, high) => [0, 0.25, 0.5, 0.75, 1].map((t) => low + t * (high - low));
    const parts = [];
    for (const v of ticks(x0, x1)) {
      parts.push(`<line x1="${px(v)}" y1="${top}" x2="${px(v)}" y2="${height - bottom}" class="grid"/>`,
                 `<text x="${px(v)}" y="${height - bottom + 16}" text-anchor="middle">${label(v)}</text>`);
    }
    for (const v of ticks(y0, y1)) {
      parts.push(`<line x1="${left}" y1="${py(v)}" x2="${width - right}" y2="${py(v)}" class="grid"/>`,
                 `<text x="${left - 6}" y="${py(v) + 4}" text-anchor="end">${label(v)}</text>`);
    }
    for (const [a, b] of points) {
      parts.push(`<circle cx="${px(a).toFixed(1)}" cy="${py(b).toFixed(1)}" r="3"/>`);
    }
    const xName = columns[x];
    const yName = columns[y];
    parts.push(`<text x="${(left + width - right) / 2}" y="${height - 6}" text-anchor="middle">${escape(xName)}</text>`,
               `<text x="14" y="${(top + height - bottom) / 2}" text-anchor="middle" ` +
               `transform="rotate(-90 14 ${(top + height - bottom) / 2})">${escape(yName)}</text>`);
    drawing.innerHTML = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${width} ${height}" ` +
      `role="img" aria-label="${escape(w().chartText(points.length, xName, yName))}">` +
      `${parts.join('')}</svg>`;
  }

  function chooseColumns() {
    for (const select of [xSelect, ySelect]) {
      select.replaceChildren(...columns.map((name, c) => element('option', { value: String(c) }, name))
        .filter((option) => numeric(Number(option.value))));
    }
    xSelect.value = String(Math.max(0, columns.indexOf('wire_mm')));
    ySelect.value = String(Math.max(0, columns.indexOf('resistance_ohm')));
  }
  xSelect.addEventListener('change', showChart);
  ySelect.addEventListener('change', showChart);

  // --- Making a table --------------------------------------------------

  // The address that makes this table again: the page's own with the three
  // lists (and its edition).
  function linkOf(lists) {
    const url = new URL(location.href);
    const query = new URLSearchParams();
    query.set('edition', new URLSearchParams(location.search).get('edition') || 'zepra');
    for (const [name, value] of Object.entries(lists)) query.set(name, value);
    url.search = query.toString();
    url.hash = '';
    return url.href;
  }

  function finish(text) {
    if (worker) worker.terminate();
    worker = null;
    progress.hidden = true;
    stop.hidden = true;
    make.disabled = false;
    status.textContent = text;
  }

  function makeTable() {
    if (worker) worker.terminate();
    const lists = Object.fromEntries(Object.entries(fields).map(([name, field]) => [name, field.value.trim()]));
    columns = [];
    rows = [];
    csv = '';
    sortBy = { column: -1, up: true };
    scroller.replaceChildren();
    links.hidden = true;
    chart.hidden = true;
    make.disabled = true;
    stop.hidden = false;
    status.textContent = '';
    let count = 0;
    let done = 0;
    worker = new Worker('zepra-table-worker.js');
    worker.onerror = (event) => { event.preventDefault(); finish(w().error(event.message || 'the worker failed')); };
    worker.onmessage = ({ data }) => {
      if (data.error) {
        finish(w().error(data.error));
      } else if (data.header !== undefined) {
        count = data.count;
        csv = data.header;
        columns = parseCsv(data.header)[0];
        progress.max = count;
        progress.value = 0;
        progress.hidden = false;
        status.textContent = w().progress(0, count);
      } else if (data.rows !== undefined) {
        csv += data.rows;
        rows.push(...parseCsv(data.rows));
        done = data.done;
        progress.value = done;
        status.textContent = w().progress(done, count);
      } else if (data.finished) {
        const designed = rows.filter((row) => row[columns.indexOf('status')] === 'designed').length;
        finish(w().made(rows.length, designed));
        if (csvLink.href) URL.revokeObjectURL(csvLink.href);
        csvLink.href = URL.createObjectURL(new Blob([csv], { type: 'text/csv' }));
        tableLink.href = linkOf(lists);
        links.hidden = false;
        showTable();
        chooseColumns();
        chart.hidden = false;
        showChart();
      }
    };
    worker.postMessage(Object.assign({ limit: kMaxRows }, lists));
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    makeTable();
  });
  stop.addEventListener('click', () => finish(w().stopped(rows.length, progress.max)));

  window.zepraTablePanel = {
    // Makes the table of `lists` ({ inductances, wires, forms }).
    make(lists) {
      for (const [name, value] of Object.entries(lists)) if (fields[name]) fields[name].value = value;
      makeTable();
    },
    csv: () => csv,
    rows: () => rows.map((row) => row.slice()),
    columns: () => columns.slice(),
  };
})();

// The table panel's worker: zepra-table's engine (zepra-table.js and its
// .wasm, app/table_web.cc) designs the rows of a sweep here, off the page's
// thread, so that the page stays responsive however long the table takes.
//
// The page posts { inductances, wires, forms } (value lists as zepra-table's
// --inductance, --wire and --form take them) and `limit`, the most rows it
// shows. The worker answers with
//   { error }                      a list it cannot read, or too many rows;
//   { header, count }              the table is open: its CSV header row and
//                                  the number of rows to come;
//   { rows, done }                 CSV rows, and how many are done so far;
//   { finished: true }             the last row is done.
// The page ends a table early by ending the worker.
'use strict';

importScripts('zepra-table.js');

const engine = createZepraTable();
const kBatch = 100;

onmessage = async (event) => {
  let module;
  try {
    module = await engine;
  } catch (error) {
    postMessage({ error: `the table's module cannot run here (${error.message})` });
    return;
  }
  const { inductances, wires, forms, limit } = event.data;
  const lists = [inductances, wires, forms].map((list) => module.allocateUTF8(list));
  const error = module.UTF8ToString(module._table_open(...lists));
  lists.forEach((pointer) => module._free(pointer));
  if (error) {
    postMessage({ error });
    return;
  }
  const count = module._table_row_count();
  if (count > limit) {
    postMessage({ error: `${count} rows: the page makes at most ${limit} (zepra-table, the ` +
                         'command, makes up to 1000000)' });
    return;
  }
  postMessage({ header: module.UTF8ToString(module._table_header()), count });
  while (module._table_rows_done() < count) {
    const rows = module.UTF8ToString(module._table_next(kBatch));
    postMessage({ rows, done: module._table_rows_done() });
  }
  postMessage({ finished: true });
};

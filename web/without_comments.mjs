// Copies a script of the page without its comments and blank lines (a
// fifth of its gzipped bytes): the code itself is kept character for
// character. Comments are found by acorn's parser (Debian's node-acorn,
// which Emscripten needs anyway), so that a "//" in a string or a template
// is left alone; a comment that spans lines leaves a line end behind, so
// that no statement runs into the next.
// Usage: node without_comments.mjs IN OUT
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
let acorn;
try {
  acorn = require('acorn');
} catch {
  acorn = require('/usr/share/nodejs/acorn');
}

const [from, to] = process.argv.slice(2);
const source = readFileSync(from, 'utf8');
const comments = [];
acorn.parse(source, {
  ecmaVersion: 'latest',
  sourceType: 'script',
  onComment: (block, text, start, end) => comments.push({ start, end, lines: text.includes('\n') }),
});
let code = '';
let at = 0;
for (const comment of comments) {
  code += source.slice(at, comment.start) + (comment.lines ? '\n' : ' ');
  at = comment.end;
}
code += source.slice(at);
// Blank lines and trailing blanks go; a line inside a template literal that
// this would change (one that is blank or ends in blanks) makes the copy
// keep every line as it is.
const templates = [];
acorn.parse(code, {
  ecmaVersion: 'latest',
  onToken: (token) => { if (token.type.label === 'template') templates.push(token.value); },
});
const touchy = templates.some((text) => /[ \t]\n|\n[ \t]*\n/.test(text));
const out = touchy ? code
  : code.split('\n').map((line) => line.replace(/[ \t]+$/, '')).filter((line) => line !== '').join('\n');
writeFileSync(to, `${out}\n`);

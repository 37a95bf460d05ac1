// The page's folder served from 127.0.0.1 as a plain static server would
// (uncompressed, never cached), and the system's Chromium started headless,
// for the page test and the page's benchmark.
import { createServer } from 'node:http';
import { readFileSync, existsSync, statSync } from 'node:fs';
import { join, extname, delimiter, resolve, sep } from 'node:path';
import { chromium } from 'playwright-core';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.ico': 'image/x-icon',
                '.png': 'image/png' };

// Serves the folder `web`; gives the server and the address of its index.
export async function servePage(web) {
  const root = resolve(web);
  const server = createServer((request, response) => {
    const name = new URL(request.url, 'http://127.0.0.1').pathname.replace(/^\/$/, '/index.html');
    const path = resolve(join(root, name));
    if (!path.startsWith(root + sep) || !existsSync(path) || !statSync(path).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[extname(path)] || 'application/octet-stream',
                              'Cache-Control': 'no-store' });
    response.end(readFileSync(path));
  });
  await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}

// Chromium from ZEPRA_CHROMIUM or the PATH (users' browsers live in many
// places), without the background connections a closed network refuses.
export function findChromium() {
  if (process.env.ZEPRA_CHROMIUM) return process.env.ZEPRA_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const path = join(dir, name);
      if (existsSync(path) && statSync(path).isFile()) return path;
    }
  }
  throw new Error('no chromium on PATH (set ZEPRA_CHROMIUM)');
}

export function launchChromium() {
  return chromium.launch({
    executablePath: findChromium(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

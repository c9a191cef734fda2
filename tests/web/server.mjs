// A tiny static server for the web build. The browser tests run it on 127.0.0.1; `make serve-web`
// runs it on every network interface (--lan) so that a phone on the same network can open the game,
// and prints the addresses. The port stays fixed between runs because the browser keeps saved state
// per origin (scheme, host and port).
//   node tests/web/server.mjs [dir] [port] [--lan]       (defaults: web-build, 8765)
// Files go out gzip-compressed when the browser asks for it, as a real host would send them; the
// compressed bytes are counted, so a test can report what the page costs to transfer.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { networkInterfaces } from 'node:os';
import { gzipSync } from 'node:zlib';

export const DEFAULT_PORT = 8765;

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
};

// Starts serving `root`; resolves to {url, port, close(), sent} once listening. `sent` maps each
// path to the bytes put on the wire for it last time.
export function startServer({ root, port = DEFAULT_PORT, host = '127.0.0.1' } = {}) {
  const base = resolve(root);
  const gzipCache = new Map();  // path -> {mtimeMs, body}
  const sent = new Map();
  const server = createServer(async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        res.writeHead(405, { Allow: 'GET, HEAD' }).end();
        return;
      }
      let path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
      if (path.endsWith('/')) path += 'index.html';
      const file = normalize(join(base, path));
      if (file !== base && !file.startsWith(base + sep)) {
        res.writeHead(403).end();
        return;
      }
      const info = await stat(file).catch(() => null);
      if (!info || !info.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      const headers = {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      };
      let body = await readFile(file);
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        let cached = gzipCache.get(file);
        if (!cached || cached.mtimeMs !== info.mtimeMs) {
          cached = { mtimeMs: info.mtimeMs, body: gzipSync(body, { level: 9 }) };
          gzipCache.set(file, cached);
        }
        body = cached.body;
        headers['Content-Encoding'] = 'gzip';
        headers.Vary = 'Accept-Encoding';
      }
      headers['Content-Length'] = body.length;
      sent.set(path, body.length);
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch (e) {
      res.writeHead(500, { 'Content-Type': 'text/plain' }).end(String(e && e.message));
    }
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      resolvePromise({
        url: `http://${host}:${port}/`,
        port,
        sent,
        // Open keep-alive connections are cut too, so the page meets a server that is gone.
        close: () => new Promise((done) => {
          server.close(() => done());
          server.closeAllConnections();
        }),
      });
    });
  });
}

// The addresses a phone on the same network can reach this machine at.
export function lanAddresses() {
  const out = [];
  for (const list of Object.values(networkInterfaces())) {
    for (const a of list || []) if (a.family === 'IPv4' && !a.internal) out.push(a.address);
  }
  return out;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const here = fileURLToPath(new URL('.', import.meta.url));
  const args = process.argv.slice(2).filter((a) => a !== '--lan');
  const lan = process.argv.includes('--lan');
  const root = args[0] || join(here, '..', '..', 'web-build');
  const port = Number(args[1] || process.env.DT_WEB_PORT || DEFAULT_PORT);
  startServer({ root, port, host: lan ? '0.0.0.0' : '127.0.0.1' }).then((s) => {
    console.log(`serving ${resolve(root)}`);
    console.log(`  on this machine:   http://localhost:${port}/`);
    if (lan) {
      const addresses = lanAddresses();
      for (const a of addresses) console.log(`  on a phone nearby: http://${a}:${port}/`);
      if (addresses.length === 0) console.log('  (no network interface besides this machine\'s own was found)');
      console.log('The game plays at these addresses. Its offline copy and "add to home screen" need a secure');
      console.log('origin, which a plain http address on the network is not: for those, forward the port over USB');
      console.log(`(the phone then opens http://localhost:${port}/) or serve web-build/ over https.`);
    } else {
      console.log(`  at ${s.url}`);
    }
    console.log('Ctrl+C stops it.');
  }, (e) => {
    console.error(`cannot serve on port ${port}: ${e.message}`);
    process.exit(1);
  });
}

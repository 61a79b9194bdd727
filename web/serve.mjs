// Serves the web build on this machine only:
//   node web/serve.mjs [directory] [port]     (default build-web, 8000)
// The tests start the same server on a free port.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.json': 'application/json',
  '.css': 'text/css; charset=utf-8',
};

// Resolves with the server and its address once it listens on 127.0.0.1.
export function startServer(directory, port = 0) {
  const root = path.resolve(directory);
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let name = decodeURIComponent(url.pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    // HEAD is answered as GET would be, without the body.
    const send = (status, headers, body) => {
      response.writeHead(status, { ...headers, 'Content-Length': body.length });
      response.end(request.method === 'HEAD' ? undefined : body);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      send(405, { Allow: 'GET, HEAD' }, Buffer.alloc(0));
      return;
    }
    if (!file.startsWith(root + path.sep)) {
      send(403, {}, Buffer.alloc(0));
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        send(404, { 'Content-Type': 'text/plain' }, Buffer.from('not found\n'));
        return;
      }
      send(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      }, body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: actual } = server.address();
      resolve({ server, url: `http://127.0.0.1:${actual}/` });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const directory = process.argv[2] || path.join(here, '..', 'build-web');
  const port = Number(process.argv[3] || 8000);
  if (!fs.existsSync(path.join(directory, 'index.html'))) {
    console.error(`${directory}/index.html is missing: build the web preset first (cmake --preset web && cmake --build --preset web)`);
    process.exit(1);
  }
  const { url } = await startServer(directory, port);
  console.log(`Quandril is served at ${url} (Ctrl-C stops it)`);
}

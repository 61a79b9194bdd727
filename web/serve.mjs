// Serves the web build on this machine only:
//   node web/serve.mjs [directory] [port]     (default build-web, 8000; --help)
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

const USAGE = `Usage: node web/serve.mjs [DIRECTORY] [PORT]
Serves the web build on 127.0.0.1 only.
  DIRECTORY  the built page (default: build-web beside web/)
  PORT       the port to listen on (default: 8000; 0: any free one)
  -h, --help show this text`;

// The one line a person reads when the server cannot start.
function startFailure(error, port) {
  if (error.code === 'EADDRINUSE') return `port ${port} on 127.0.0.1 is taken: stop what uses it, or give another port`;
  if (error.code === 'EACCES') return `port ${port} on 127.0.0.1 is not open to this user: give a port above 1023`;
  return `cannot listen on 127.0.0.1 port ${port}: ${error.message}`;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  if (args.includes('-h') || args.includes('--help')) {
    console.log(USAGE);
    process.exit(0);
  }
  const fail = (message) => {
    console.error(`serve.mjs: ${message}`);
    process.exit(1);
  };
  if (args.length > 2 || args.some((a) => a.startsWith('-'))) fail(`unexpected arguments: ${args.join(' ')} (see --help)`);
  const here = path.dirname(fileURLToPath(import.meta.url));
  const directory = args[0] || path.join(here, '..', 'build-web');
  const port = args[1] === undefined ? 8000 : Number(args[1]);
  if (!Number.isInteger(port) || port < 0 || port > 65535) fail(`the port must be a whole number from 0 to 65535, not ${args[1]}`);
  if (!fs.existsSync(path.join(directory, 'index.html'))) {
    fail(`${directory}/index.html is missing: build the web preset first (cmake --workflow --preset web)`);
  }
  try {
    const { url } = await startServer(directory, port);
    console.log(`Quandril is served at ${url} (Ctrl-C stops it)`);
  } catch (error) {
    fail(startFailure(error, port));
  }
}

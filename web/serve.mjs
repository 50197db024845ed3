// Serves a folder of web-built programs on 127.0.0.1 with the two headers their threads need
// (SharedArrayBuffer is only given to a cross-origin-isolated page), using Node alone.
//   node web/serve.mjs DIR [--port N]     (port 0 takes any free one; 8080 unless given)
// Importable: serve(dir, {port}) resolves to {url, port, close()}.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const ISOLATION_HEADERS = {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
};

const MIME_TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.json': 'application/json',
    '.css': 'text/css; charset=utf-8',
    '.txt': 'text/plain; charset=utf-8',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.gif': 'image/gif',
    '.jpg': 'image/jpeg',
    '.jpeg': 'image/jpeg',
    '.bmp': 'image/bmp',
    '.ico': 'image/x-icon',
    '.ttf': 'font/ttf',
    '.otf': 'font/otf',
};

// The file under root that a request's path names, or null when it names none: an undecodable
// path, a NUL, or a path that leaves root (by "..", or by a symbolic link pointing outside).
function fileFor(root, requestPath) {
    let decoded;
    try {
        decoded = decodeURIComponent(requestPath);
    } catch {
        return null;
    }
    if (decoded.includes('\0')) return null;
    let file = path.join(root, path.normalize('/' + decoded));
    if (!isInside(root, file)) return null;
    try {
        if (fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
        file = fs.realpathSync(file);
        return isInside(root, file) && fs.statSync(file).isFile() ? file : null;
    } catch {
        return null;
    }
}

function isInside(root, file) {
    const relative = path.relative(root, file);
    return !relative.startsWith('..') && !path.isAbsolute(relative);
}

function answer(root, request, response) {
    const headers = { ...ISOLATION_HEADERS, 'Cache-Control': 'no-store' };
    const refuse = (status, text) => {
        response.writeHead(status, { ...headers, 'Content-Type': 'text/plain; charset=utf-8' });
        response.end(request.method === 'HEAD' ? undefined : text + '\n');
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') {
        response.setHeader('Allow', 'GET, HEAD');
        return refuse(405, 'Method not allowed');
    }
    const file = fileFor(root, new URL(request.url, 'http://localhost').pathname);
    if (!file) return refuse(404, 'Not found');
    const type = MIME_TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
    response.writeHead(200, {
        ...headers,
        'Content-Type': type,
        'Content-Length': fs.statSync(file).size,
    });
    if (request.method === 'HEAD') return response.end();
    fs.createReadStream(file)
        .on('error', () => response.destroy())
        .pipe(response);
}

// Starts serving dir; resolves once it listens.
export async function serve(dir, { port = 0 } = {}) {
    const root = fs.realpathSync(dir);
    if (!fs.statSync(root).isDirectory()) throw new Error(`${dir} is not a folder`);
    const server = http.createServer((request, response) => answer(root, request, response));
    return await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => {
            const { port: bound } = server.address();
            resolve({
                url: `http://127.0.0.1:${bound}/`,
                port: bound,
                close: () => {
                    server.closeAllConnections();
                    return new Promise((done) => server.close(done));
                },
            });
        });
    });
}

function main(args) {
    const usage = 'usage: node web/serve.mjs DIR [--port N]';
    let dir = null;
    let port = 8080;
    for (let i = 0; i < args.length; ++i) {
        if (args[i] === '--port' && i + 1 < args.length && /^\d+$/.test(args[i + 1])) {
            port = Number(args[++i]);
        } else if (dir === null && !args[i].startsWith('--')) {
            dir = args[i];
        } else {
            console.error(usage);
            process.exit(2);
        }
    }
    if (dir === null || port > 65535) {
        console.error(usage);
        process.exit(2);
    }
    serve(dir, { port }).then(
        ({ url }) => console.log(`Serving ${dir} at ${url}`),
        (error) => {
            console.error(`Cannot serve ${dir}: ${error.message}`);
            process.exit(1);
        },
    );
}

if (process.argv[1] && fs.realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
    main(process.argv.slice(2));
}

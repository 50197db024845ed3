// The page server (web/serve.mjs): the isolation headers on every answer, the types browsers
// need, and nothing outside the served folder, by ".." or by a symbolic link.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { serve } from '../../web/serve.mjs';

const SERVE = fileURLToPath(new URL('../../web/serve.mjs', import.meta.url));

// The raw answer to a request for a path sent as it is (fetch would resolve its "..").
function request(url, rawPath, method = 'GET') {
    return new Promise((resolve, reject) => {
        const { hostname, port } = new URL(url);
        const sent = http.request({ hostname, port, path: rawPath, method }, (response) => {
            const chunks = [];
            response.on('data', (chunk) => chunks.push(chunk));
            response.on('end', () => {
                const { statusCode, headers } = response;
                resolve({ statusCode, headers, body: Buffer.concat(chunks).toString() });
            });
        });
        sent.on('error', reject);
        sent.end();
    });
}

describe('the page server', () => {
    let top;
    let server;
    before(async () => {
        top = fs.mkdtempSync(path.join(os.tmpdir(), 'korvex-serve-'));
        const site = path.join(top, 'site');
        fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
        const files = {
            'index.html': '<p>index</p>',
            'prog.js': 'main()',
            'prog.worker.js': 'work()',
            'prog.wasm': '\0asm',
            'prog.data': 'fonts',
            'Picture.BMP': 'BM',
            'sub/index.html': '<p>sub</p>',
            'sub/page.html': '<p>page</p>',
            '../secret.txt': 'secret',
        };
        for (const [name, text] of Object.entries(files))
            fs.writeFileSync(path.join(site, name), text);
        fs.symlinkSync(path.join(top, 'secret.txt'), path.join(site, 'out-link'));
        fs.symlinkSync(top, path.join(site, 'out-folder'));
        fs.symlinkSync('sub/page.html', path.join(site, 'in-link.html'));
        server = await serve(site);
    });
    after(async () => {
        await server?.close();
        fs.rmSync(top, { recursive: true, force: true });
    });

    const served = [
        ['/', 'text/html; charset=utf-8', '<p>index</p>'],
        ['/prog.js', 'text/javascript; charset=utf-8', 'main()'],
        ['/prog.worker.js?x=1', 'text/javascript; charset=utf-8', 'work()'],
        ['/prog.wasm', 'application/wasm', '\0asm'],
        ['/prog.data', 'application/octet-stream', 'fonts'],
        ['/Picture.BMP', 'image/bmp', 'BM'],
        ['/sub', 'text/html; charset=utf-8', '<p>sub</p>'],
        ['/sub/../sub/page.html', 'text/html; charset=utf-8', '<p>page</p>'],
        ['/in-link.html', 'text/html; charset=utf-8', '<p>page</p>'],
        ['/%73ub/page.html', 'text/html; charset=utf-8', '<p>page</p>'],
    ];
    for (const [rawPath, type, body] of served) {
        test(`serves ${rawPath} as ${type} with the isolation headers`, async () => {
            const answer = await request(server.url, rawPath);
            assert.equal(answer.statusCode, 200);
            assert.equal(answer.headers['content-type'], type);
            assert.equal(answer.headers['cross-origin-opener-policy'], 'same-origin');
            assert.equal(answer.headers['cross-origin-embedder-policy'], 'require-corp');
            assert.equal(answer.body, body);
        });
    }

    const refused = [
        '/../secret.txt',
        '/sub/../../secret.txt',
        '/%2e%2e/secret.txt',
        '/..%2fsecret.txt',
        '/out-link',
        '/out-folder/secret.txt',
        '/missing.html',
        '/prog.js%00.html',
        '/%E0%A4%A',
    ];
    for (const rawPath of refused) {
        test(`refuses ${rawPath}, still with the isolation headers`, async () => {
            const answer = await request(server.url, rawPath);
            assert.equal(answer.statusCode, 404);
            assert.equal(answer.headers['cross-origin-opener-policy'], 'same-origin');
            assert.equal(answer.headers['cross-origin-embedder-policy'], 'require-corp');
            assert.doesNotMatch(answer.body, /secret/);
        });
    }

    test('answers HEAD without a body and refuses other methods', async () => {
        const head = await request(server.url, '/prog.js', 'HEAD');
        assert.equal(head.statusCode, 200);
        assert.equal(head.headers['content-length'], '6');
        assert.equal(head.body, '');
        const post = await request(server.url, '/prog.js', 'POST');
        assert.equal(post.statusCode, 405);
        assert.equal(post.headers.allow, 'GET, HEAD');
    });
});

describe('the page server as a command', () => {
    test('prints the folder and its address on one line, then serves there', async () => {
        const site = fs.mkdtempSync(path.join(os.tmpdir(), 'korvex-serve-command-'));
        fs.writeFileSync(path.join(site, 'index.html'), 'hello');
        const child = spawn(process.execPath, [SERVE, site, '--port', '0']);
        try {
            const line = await new Promise((resolve, reject) => {
                child.stdout.once('data', (chunk) => resolve(chunk.toString()));
                child.once('exit', (status) => reject(new Error(`ended with ${status}`)));
            });
            const match = line.match(/^Serving (.*) at (http:\/\/127\.0\.0\.1:(\d+)\/)\n$/);
            assert.ok(match, line);
            assert.equal(match[1], site);
            assert.notEqual(Number(match[3]), 0);
            assert.equal((await request(match[2], '/')).body, 'hello');
        } finally {
            child.kill();
            fs.rmSync(site, { recursive: true, force: true });
        }
    });

    const misuses = [
        [],
        ['a', 'b'],
        ['dir', '--port'],
        ['dir', '--port', 'x'],
        ['dir', '--port', '70000'],
    ];
    for (const args of misuses) {
        test(`refuses, with its usage and status 2: ${args.join(' ') || '(nothing)'}`, async () => {
            const child = spawn(process.execPath, [SERVE, ...args]);
            let errors = '';
            child.stderr.on('data', (chunk) => (errors += chunk));
            const status = await new Promise((resolve) => child.once('exit', resolve));
            assert.equal(status, 2);
            assert.match(errors, /^usage: node web\/serve\.mjs DIR \[--port N\]/);
        });
    }

    test('says why and exits with 1 for a folder that is not there', async () => {
        const child = spawn(process.execPath, [SERVE, '/nonexistent/korvex-site', '--port', '0']);
        let errors = '';
        child.stderr.on('data', (chunk) => (errors += chunk));
        assert.equal(await new Promise((resolve) => child.once('exit', resolve)), 1);
        assert.match(errors, /Cannot serve \/nonexistent\/korvex-site: .*ENOENT/);
    });
});

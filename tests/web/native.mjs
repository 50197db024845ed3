// The native build's side of a browser test: runs one of its programs headless with a key script
// and reads back the snapshot it leaves (KORVEX_HEADLESS, KORVEX_KEYS, KORVEX_SNAPSHOT), the
// picture that the same program's page must show.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { readBitmap } from './pictures.mjs';

// The native build folder that CTest names; throws, saying so, when there is none.
export function nativeBuildDir() {
    const dir = process.env.KORVEX_NATIVE_BUILD;
    if (!dir || !fs.existsSync(dir)) {
        throw new Error(`no native build folder (KORVEX_NATIVE_BUILD is "${dir ?? ''}")`);
    }
    return dir;
}

// Runs the native program (a path inside the native build folder) headless with the given keys
// in a folder of its own until it ends (`endAfter`: KORVEX_END_AFTER, for a script that ends
// with an event the program reads later than its next look at the keyboard, such as a click). Resolves to its exit status, what it printed, the picture
// its window showed last (as a picture and as the bitmap file's bytes) and the bytes of each of
// `files` that it wrote in its folder.
export async function nativeSnapshot(
    program,
    { args = [], keys = '', endAfter = 0, files = [], timeout = 20000 } = {},
) {
    const executable = path.join(nativeBuildDir(), program);
    if (!fs.existsSync(executable)) throw new Error(`${executable} was not built`);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvex-snapshot-'));
    const snapshot = path.join(dir, 'snapshot.bmp');
    const env = { ...process.env, KORVEX_HEADLESS: '1', KORVEX_KEYS: keys };
    env.KORVEX_END_AFTER = String(endAfter);
    env.KORVEX_SNAPSHOT = snapshot;
    // No sound server answers there, so a program that plays sound runs the same everywhere.
    env.PULSE_SERVER = 'unix:/nonexistent/pulse';
    delete env.DISPLAY;
    try {
        const { status, output, errors } = await run(executable, args, { env, cwd: dir }, timeout);
        if (!fs.existsSync(snapshot)) {
            throw new Error(`${program} (status ${status}) left no snapshot: ${errors}`);
        }
        const bytes = fs.readFileSync(snapshot);
        const written = Object.fromEntries(
            files.map((name) => [name, fs.readFileSync(path.join(dir, name))]),
        );
        return { status, output, picture: readBitmap(bytes), bytes, files: written };
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

function run(executable, args, options, timeout) {
    return new Promise((resolve, reject) => {
        const child = spawn(executable, args, { ...options, stdio: ['ignore', 'pipe', 'pipe'] });
        let output = '';
        let errors = '';
        child.stdout.on('data', (chunk) => (output += chunk));
        child.stderr.on('data', (chunk) => (errors += chunk));
        const timer = setTimeout(() => {
            child.kill('SIGKILL');
            reject(new Error(`${executable} did not end within ${timeout} ms: ${errors}`));
        }, timeout);
        child.on('error', (error) => {
            clearTimeout(timer);
            reject(error);
        });
        child.on('close', (status, signal) => {
            clearTimeout(timer);
            resolve({ status: signal ?? status, output, errors });
        });
    });
}

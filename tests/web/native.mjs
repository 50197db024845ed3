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
// until it ends; resolves to its exit status and the picture its window showed last, as a picture
// and as the bitmap file's bytes.
export async function nativeSnapshot(program, { args = [], keys = '', timeout = 20000 } = {}) {
    const executable = path.join(nativeBuildDir(), program);
    if (!fs.existsSync(executable)) throw new Error(`${executable} was not built`);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvex-snapshot-'));
    const snapshot = path.join(dir, 'snapshot.bmp');
    const env = { ...process.env, KORVEX_HEADLESS: '1', KORVEX_KEYS: keys };
    env.KORVEX_SNAPSHOT = snapshot;
    // No sound server answers there, so a program that plays sound runs the same everywhere.
    env.PULSE_SERVER = 'unix:/nonexistent/pulse';
    delete env.DISPLAY;
    try {
        const { status, errors } = await run(executable, args, env, timeout);
        if (!fs.existsSync(snapshot)) {
            throw new Error(`${program} (status ${status}) left no snapshot: ${errors}`);
        }
        const bytes = fs.readFileSync(snapshot);
        return { status, picture: readBitmap(bytes), bytes };
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

function run(executable, args, env, timeout) {
    return new Promise((resolve, reject) => {
        const child = spawn(executable, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
        let errors = '';
        child.stderr.on('data', (chunk) => (errors += chunk));
        const timer = setTimeout(() => {
            child.kill('SIGKILL');
            reject(new Error(`${executable} did not end within ${timeout} ms: ${errors}`));
        }, timeout);
        child.on('error', (error) => {
            clearTimeout(timer);
            reject(error);
        });
        child.on('exit', (status, signal) => {
            clearTimeout(timer);
            resolve({ status: signal ? signal : status, errors });
        });
    });
}

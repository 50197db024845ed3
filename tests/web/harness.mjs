// Drives pages of the web build in Debian's headless Chromium through puppeteer-core: serves a
// folder with the isolation headers, opens a program's page with arguments and environment, reads
// its windows' canvases back, types, clicks, closes windows, waits for the exit status and catches
// downloads. One browser serves every page of a test file.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { serve } from '../../web/serve.mjs';
import { Picture, bitmapBytes, differences } from './pictures.mjs';

const puppeteer = await import('puppeteer-core').then(
    (module) => module.default,
    () => {
        throw new Error('puppeteer-core is missing: run `npm ci --ignore-scripts` in tests/web');
    },
);

const CHROMIUM = ['/usr/lib/chromium/chromium', '/usr/bin/chromium'].find((file) =>
    fs.existsSync(file),
);

const CHROMIUM_FLAGS = [
    '--headless=new',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
];

// The folder of the web build's pages (its site/) in the web build CTest names; throws, saying
// so, when it was not built.
export function webSite() {
    const dir = process.env.KORVEX_WEB_BUILD;
    const site = path.join(dir ?? '', 'site');
    if (!dir || !fs.existsSync(site)) {
        throw new Error(
            `no web build in "${dir ?? ''}" (KORVEX_WEB_BUILD): ` +
                'build it with `cmake --preset web && cmake --build --preset web`',
        );
    }
    return site;
}

// Serves dir and starts a browser; close() stops both and removes the browser's folders.
export async function startBrowser(dir) {
    if (!CHROMIUM) throw new Error('no Chromium: install Debian\'s "chromium" package');
    const folders = ['profile', 'downloads'].map((name) =>
        fs.mkdtempSync(path.join(os.tmpdir(), `korvex-chromium-${name}-`)),
    );
    const server = await serve(dir);
    try {
        const browser = await puppeteer.launch({
            executablePath: CHROMIUM,
            headless: true,
            args: [...CHROMIUM_FLAGS, `--user-data-dir=${folders[0]}`],
        });
        const downloads = await Downloads.start(browser, folders[1]);
        return new Browser(dir, server, browser, folders, downloads);
    } catch (error) {
        await server.close();
        throw error;
    }
}

// Runs in each page before its own scripts. A WebGL canvas hands its picture to the screen and
// then clears it, so that reading it back later finds nothing; kept, it reads back as shown.
function keepWebglPictures() {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, attributes) {
        const webgl = type === 'webgl' || type === 'webgl2';
        return getContext.call(
            this,
            type,
            webgl ? { ...attributes, preserveDrawingBuffer: true } : attributes,
        );
    };
}

class Browser {
    constructor(dir, server, browser, folders, downloads) {
        this.dir = dir;
        this.server = server;
        this.browser = browser;
        this.folders = folders;
        this.downloads = downloads;
    }

    // Opens NAME.html with ?arg= for each argument and ?env=NAME=VALUE for each variable.
    async open(name, { args = [], env = {} } = {}) {
        if (!fs.existsSync(path.join(this.dir, `${name}.html`))) {
            throw new Error(`no page ${name}.html in ${this.dir}`);
        }
        const query = new URLSearchParams();
        for (const arg of args) query.append('arg', arg);
        for (const [key, value] of Object.entries(env)) query.append('env', `${key}=${value}`);
        const page = await this.browser.newPage();
        const program = new ProgramPage(page, name);
        await page.evaluateOnNewDocument(keepWebglPictures);
        await page.setViewport({ width: 1600, height: 1200, deviceScaleFactor: 1 });
        await page.goto(`${this.server.url}${name}.html?${query}`, { waitUntil: 'load' });
        return program;
    }

    // Resolves to the next download that completes after this call, as {file, name}: start
    // waiting before the page starts it.
    nextDownload(timeout = 10000) {
        return this.downloads.next(timeout);
    }

    async close() {
        await this.browser.close();
        await this.server.close();
        for (const folder of this.folders) fs.rmSync(folder, { recursive: true, force: true });
    }
}

// Downloads land in one folder, each file named by its id (CDP's "allowAndName"), so two
// downloads of the same name never overwrite each other.
class Downloads {
    static async start(browser, folder) {
        const session = await browser.target().createCDPSession();
        await session.send('Browser.setDownloadBehavior', {
            behavior: 'allowAndName',
            downloadPath: folder,
            eventsEnabled: true,
        });
        return new Downloads(session, folder);
    }

    constructor(session, folder) {
        this.names = new Map();
        this.waiting = [];
        session.on('Browser.downloadWillBegin', ({ guid, suggestedFilename }) =>
            this.names.set(guid, suggestedFilename),
        );
        session.on('Browser.downloadProgress', ({ guid, state }) => {
            if (state !== 'completed' && state !== 'canceled') return;
            const download = { file: path.join(folder, guid), name: this.names.get(guid), state };
            for (const waiter of this.waiting.splice(0)) waiter(download);
        });
    }

    next(timeout) {
        return new Promise((resolve, reject) => {
            const timer = setTimeout(
                () => reject(new Error(`no download within ${timeout} ms`)),
                timeout,
            );
            this.waiting.push((download) => {
                clearTimeout(timer);
                if (download.state === 'completed') resolve(download);
                else reject(new Error(`the download of ${download.name} was canceled`));
            });
        });
    }
}

// One program's page. Windows are named by their data-window number; without one, the first
// window on the page.
class ProgramPage {
    constructor(page, name) {
        this.page = page;
        this.name = name;
        this.messages = [];
        this.lines = [];
        page.on('console', (message) => {
            this.messages.push(`console.${message.type()}: ${message.text()}`);
            if (message.type() === 'log') this.lines.push(...message.text().split('\n'));
        });
        page.on('pageerror', (error) => this.messages.push(`page error: ${error.message}`));
    }

    // The lines the program printed on its standard output (the page's console.log) so far.
    printed() {
        return [...this.lines];
    }

    // Waits until the program has printed a line equal to `line`.
    async waitForLine(line, timeout = 10000) {
        const end = Date.now() + timeout;
        while (!this.lines.includes(line)) {
            if (Date.now() > end) {
                throw new Error(
                    `waited ${timeout} ms for the line "${line}":\n${await this.log()}`,
                );
            }
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
    }

    // What the page said so far (its console, its errors and its status line), for a failure's
    // message.
    async log() {
        const status = await this.page
            .$eval('#korvex-status', (element) => element.textContent)
            .catch(() => '(no status line)');
        return [`${this.name}: ${status}`, ...this.messages].join('\n');
    }

    // Waits for the first picture shown; resolves to when it was shown, in milliseconds since
    // the page started loading.
    async firstFrame(timeout = 10000) {
        await this.waitFor(
            () => globalThis.korvex?.firstFrameAt != null,
            timeout,
            'a first picture',
        );
        return this.page.evaluate(() => korvex.firstFrameAt);
    }

    // Waits for the program's end and resolves to its exit status.
    async exitStatus(timeout = 10000) {
        await this.waitFor(
            () => globalThis.korvex?.exitStatus != null,
            timeout,
            'the program to end',
        );
        return this.page.evaluate(() => korvex.exitStatus);
    }

    async statusText() {
        return this.page.$eval('#korvex-status', (element) => element.textContent);
    }

    // The data-window numbers of the windows on the page, in page order.
    async windows() {
        return this.page.$$eval('section.korvex-window', (sections) =>
            sections.map((section) => Number(section.dataset.window)),
        );
    }

    async title(window) {
        return this.page.$eval(`${await this.section(window)} .korvex-title`, (e) => e.textContent);
    }

    // How many pictures the window has shown.
    async presents(window) {
        return this.page.evaluate((n) => korvex.presents(n), await this.number(window));
    }

    // The pictures the window shows a second, counted over the given time.
    async framesPerSecond(window, milliseconds = 2000) {
        const before = await this.presents(window);
        const start = performance.now();
        await new Promise((resolve) => setTimeout(resolve, milliseconds));
        const shown = (await this.presents(window)) - before;
        return (shown * 1000) / (performance.now() - start);
    }

    // What the window's canvas shows now.
    async picture(window) {
        const canvas = `${await this.section(window)} canvas`;
        const { width, height, rgb } = await this.page.$eval(canvas, (source) => {
            // Drawn into a canvas of our own, so reading back works whatever the window's canvas
            // was drawn with.
            const copy = document.createElement('canvas');
            copy.width = source.width;
            copy.height = source.height;
            const context = copy.getContext('2d', { willReadFrequently: true });
            context.drawImage(source, 0, 0);
            const rgba = context.getImageData(0, 0, copy.width, copy.height).data;
            let text = '';
            for (let i = 0; i < rgba.length; i += 4) {
                text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
            }
            return { width: copy.width, height: copy.height, rgb: btoa(text) };
        });
        return new Picture(width, height, new Uint8Array(Buffer.from(rgb, 'base64')));
    }

    // Waits until the window shows the expected picture: at most `tolerance` pixels differing by
    // more than `shade` in a channel (pictures.mjs's differences). Resolves to how the last
    // picture read differed from it, `matched` saying whether that was within the tolerance.
    // With `crop` ([left, top, width, height]) only that part of the window is compared.
    async waitForPicture(expected, options = {}) {
        const { window, crop, tolerance = 0, shade = 0, timeout = 5000 } = options;
        const end = Date.now() + timeout;
        for (;;) {
            const picture = await this.picture(window);
            const found = differences(crop ? picture.crop(...crop) : picture, expected, { shade });
            const matched = found.count <= tolerance;
            if (matched) return { ...found, matched };
            if (Date.now() > end) {
                const saved = this.savePictures(crop ? picture.crop(...crop) : picture, expected);
                return { count: found.count, text: `${found.text} (${saved})`, matched };
            }
            await new Promise((resolve) => setTimeout(resolve, 50));
        }
    }

    // Keeps a mismatch's two pictures as bitmap files, to look at; says where.
    savePictures(actual, expected) {
        const folder = path.join(os.tmpdir(), 'korvex-browser-mismatches');
        fs.mkdirSync(folder, { recursive: true });
        const stem = path.join(folder, `${path.basename(this.name)}-${Date.now()}`);
        fs.writeFileSync(`${stem}-page.bmp`, bitmapBytes(actual));
        fs.writeFileSync(`${stem}-expected.bmp`, bitmapBytes(expected));
        return `pictures in ${stem}-page.bmp and -expected.bmp`;
    }

    // Types text, one key a character. Characters of a US keyboard go through page.keyboard; any
    // other one is sent as the key that types it (as a keyboard layout that has it would).
    async type(text) {
        for (const character of text) {
            if (/^[ -~]$/.test(character)) {
                await this.page.keyboard.type(character);
                continue;
            }
            this.cdp ??= await this.page.createCDPSession();
            for (const type of ['keyDown', 'keyUp']) {
                const typed =
                    type === 'keyDown' ? { text: character, unmodifiedText: character } : {};
                await this.cdp.send('Input.dispatchKeyEvent', { type, key: character, ...typed });
            }
        }
    }

    // Presses a key by page.keyboard's name ("Enter", "ArrowLeft", "F1", "a"...), count times,
    // holding the modifiers given ("Control", "Shift"...).
    async press(key, { count = 1, holding = [] } = {}) {
        for (const modifier of holding) await this.page.keyboard.down(modifier);
        for (let i = 0; i < count; ++i) await this.page.keyboard.press(key);
        for (const modifier of [...holding].reverse()) await this.page.keyboard.up(modifier);
    }

    // Clicks at (x, y) of the window's canvas; count 2 makes a double click.
    async click(x, y, { window, button = 'left', count = 1 } = {}) {
        const box = await (await this.page.$(`${await this.section(window)} canvas`)).boundingBox();
        await this.page.mouse.click(box.x + x, box.y + y, { button, count });
    }

    // Presses the window's close button.
    async closeWindow(window) {
        await this.page.click(`${await this.section(window)} .korvex-close`);
    }

    // Saves a PNG of the page's windows (every window of the page, without the rest of it).
    async screenshot(file) {
        const box = await this.page.$$eval('section.korvex-window', (sections) => {
            const boxes = sections.map((section) => section.getBoundingClientRect());
            const left = Math.min(...boxes.map((b) => b.left));
            const top = Math.min(...boxes.map((b) => b.top));
            const right = Math.max(...boxes.map((b) => b.right));
            const bottom = Math.max(...boxes.map((b) => b.bottom));
            return { x: left, y: top, width: right - left, height: bottom - top };
        });
        fs.mkdirSync(path.dirname(file), { recursive: true });
        await this.page.screenshot({ path: file, type: 'png', clip: box });
    }

    async close() {
        await this.page.close();
    }

    // The window's data-window number: the one given, or else the first window's.
    async number(window) {
        const number = window ?? (await this.windows())[0];
        if (number === undefined) {
            throw new Error(`${this.name} shows no window:\n${await this.log()}`);
        }
        return number;
    }

    async section(window) {
        return `section.korvex-window[data-window="${await this.number(window)}"]`;
    }

    async waitFor(condition, timeout, what) {
        try {
            await this.page.waitForFunction(condition, { timeout, polling: 20 });
        } catch {
            throw new Error(`waited ${timeout} ms for ${what}:\n${await this.log()}`);
        }
    }
}

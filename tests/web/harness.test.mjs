// The harness itself, on the stand-in page of fixtures/: what it reads back, types, clicks and
// catches is what the page shows and receives, and a native snapshot read by our bitmap reader
// equals the same file shown by Chromium.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { startBrowser } from './harness.mjs';
import { nativeSnapshot } from './native.mjs';
import { Picture, differences, readBitmap } from './pictures.mjs';

const FIXTURES = fileURLToPath(new URL('fixtures', import.meta.url));

// The stand-in's pattern for window n: red x, green y, blue 64 n.
function pattern(width, height, n) {
    const picture = new Picture(width, height);
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x)
            picture.rgb.set([x & 255, y & 255, 64 * n], (y * width + x) * 3);
    }
    return picture;
}

function paintSquare(picture, x, y, colour) {
    for (let dy = -1; dy <= 1; ++dy) {
        for (let dx = -1; dx <= 1; ++dx)
            picture.rgb.set(colour, ((y + dy) * picture.width + x + dx) * 3);
    }
}

describe('the browser harness on the stand-in page', () => {
    let site;
    let browser;
    before(async () => {
        site = fs.mkdtempSync(path.join(os.tmpdir(), 'korvex-standin-'));
        fs.cpSync(FIXTURES, site, { recursive: true });
        browser = await startBrowser(site);
    });
    after(async () => {
        await browser?.close();
        fs.rmSync(site, { recursive: true, force: true });
    });

    test('reads each window back, given arguments and environment', async () => {
        const page = await browser.open('standin', {
            args: ['two', 'a b&c'],
            env: { GREETING: 'x=y &z' },
        });
        assert.ok((await page.firstFrame()) > 0);
        assert.deepEqual(await page.windows(), [0, 1]);
        assert.equal(await page.title(0), 'stand-in two a b&c (GREETING=x=y &z)');
        assert.equal(
            (await page.waitForPicture(pattern(320, 200, 0), { window: 0 })).text,
            'equal',
        );
        assert.equal(
            (await page.waitForPicture(pattern(160, 100, 1), { window: 1 })).text,
            'equal',
        );
        assert.equal(await page.page.evaluate(() => korvex.exitStatus), null);
        // Served with the isolation headers, the page may share memory between threads.
        assert.equal(await page.page.evaluate(() => crossOriginIsolated), true);
        await page.close();
    });

    test('reads a WebGL canvas back after it was shown', async () => {
        const page = await browser.open('standin', { args: ['webgl'] });
        await page.firstFrame();
        const expected = new Picture(64, 32);
        for (let y = 0; y < 32; ++y) {
            for (let x = 0; x < 64; ++x) {
                const red = x < 10 && y >= 22;
                expected.rgb.set(red ? [255, 0, 0] : [51, 102, 153], (y * 64 + x) * 3);
            }
        }
        // Frames later, when a WebGL canvas left alone would read back empty.
        await new Promise((resolve) => setTimeout(resolve, 300));
        assert.equal((await page.waitForPicture(expected, { window: 2 })).text, 'equal');
        await page.close();
    });

    test('types keys into the canvas, reads what it prints and its exit status', async () => {
        const page = await browser.open('standin');
        await page.firstFrame();
        await page.type('aBé');
        await page.press('a', { holding: ['Control'] });
        await page.press('ArrowLeft', { count: 2 });
        await page.press('Escape');
        assert.equal(await page.exitStatus(), 6);
        assert.equal(await page.statusText(), 'The program ended with status 6.');
        const keys = ['a', 'B', 'é', 'a with Control', 'ArrowLeft', 'ArrowLeft', 'Escape'];
        assert.deepEqual(
            page.printed(),
            keys.map((key) => `keydown ${key}`),
        );
        await page.close();
    });

    test('clicks and double clicks land on the canvas pixel they name', async () => {
        const page = await browser.open('standin');
        await page.firstFrame();
        const expected = pattern(320, 200, 0);
        await page.click(10, 20);
        paintSquare(expected, 10, 20, [255, 255, 255]);
        await page.click(300, 180, { count: 2 });
        paintSquare(expected, 300, 180, [255, 0, 0]);
        assert.equal((await page.waitForPicture(expected)).text, 'equal');
        await page.close();
    });

    test('the close button ends the program with status 0', async () => {
        const page = await browser.open('standin');
        await page.firstFrame();
        await page.closeWindow();
        assert.equal(await page.exitStatus(), 0);
        await page.close();
    });

    test('an animation is counted as it presents', async () => {
        const page = await browser.open('standin', { args: ['animate'] });
        await page.firstFrame();
        assert.ok((await page.framesPerSecond(0, 1000)) >= 30);
        const still = await browser.open('standin');
        await still.firstFrame();
        assert.equal(await still.framesPerSecond(0, 300), 0);
        await Promise.all([page.close(), still.close()]);
    });

    test('a download is caught and holds the bitmap the page made', async () => {
        const page = await browser.open('standin');
        await page.firstFrame();
        await page.click(5, 5);
        const shown = await page.picture();
        const download = browser.nextDownload();
        await page.type('s');
        const { file, name } = await download;
        assert.equal(name, 'picture.bmp');
        assert.equal(differences(readBitmap(file), shown).text, 'equal');
        await page.close();
    });

    test("a native program's snapshot reads as Chromium shows the same file", async () => {
        const { status, bytes } = await nativeSnapshot('examples/example_shapes');
        assert.equal(status, 0);
        fs.writeFileSync(path.join(site, 'shapes.bmp'), bytes);
        const page = await browser.open('standin', { args: ['picture=shapes.bmp'] });
        await page.firstFrame();
        const found = await page.waitForPicture(readBitmap(bytes));
        assert.equal(found.text, 'equal');
        await page.close();
    });

    test('the screenshot is a PNG of the windows', async () => {
        const page = await browser.open('standin', { args: ['two'] });
        await page.firstFrame();
        const file = path.join(site, 'shot.png');
        await page.screenshot(file);
        const png = fs.readFileSync(file);
        assert.equal(png.subarray(1, 4).toString(), 'PNG');
        // Both windows side by side, their title bars above: wider than the two canvases.
        assert.ok(png.readUInt32BE(16) > 320 + 160, `width ${png.readUInt32BE(16)}`);
        assert.ok(png.readUInt32BE(20) > 200, `height ${png.readUInt32BE(20)}`);
        await page.close();
    });
});

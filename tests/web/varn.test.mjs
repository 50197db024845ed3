// Varn in the page: played to a win for X by typed keys, it shows the picture the native build
// shows after the same keys (the banner in X's red among it), and the next key ends it with
// status 0. The picture of the page is the README's (docs/pictures/varn-browser.png, remade
// when KORVEX_UPDATE_PICTURES is set; otherwise written to the native build folder).
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { startBrowser, webSite } from './harness.mjs';
import { nativeBuildDir, nativeSnapshot } from './native.mjs';
import { textTolerance } from './pictures.mjs';

// X down the first column, O in the middle one; the cursor starts each turn at the top left.
const MOVES = [
    [0, 1],
    [2, 1],
    [0, 2],
    [2, 2],
    [0, 3],
    [2, 3],
    [0, 4],
];

// Pixels of the banner's box ("You Won" at 220, 200) that are X's red, or nearly.
function redInBanner(picture) {
    let count = 0;
    for (let y = 200; y < 260; ++y) {
        for (let x = 220; x < 420; ++x) {
            const [r, g, b] = picture.at(x, y);
            if (r >= 100 && g < 80 && b < 80) ++count;
        }
    }
    return count;
}

describe('Varn in the page', () => {
    let browser;
    before(async () => (browser = await startBrowser(webSite())));
    after(async () => await browser?.close());

    test('typed keys play X to a win, the banner shows and a key ends the game', async () => {
        const steps = MOVES.map(([column, row]) => ({ column, row }));
        const script =
            'a' +
            steps.map((s) => '{Right}'.repeat(s.column) + '{Down}'.repeat(s.row) + ' ').join('');
        const native = await nativeSnapshot('varn', { keys: script });
        assert.ok(redInBanner(native.picture) >= 100, 'the native run shows no banner');

        const page = await browser.open('varn');
        await page.firstFrame();
        await page.type('a');
        for (const { column, row } of steps) {
            await page.press('ArrowRight', { count: column });
            await page.press('ArrowDown', { count: row });
            await page.type(' ');
        }
        const found = await page.waitForPicture(native.picture, textTolerance(native.picture));
        assert.ok(found.matched, found.text);
        assert.ok(redInBanner(await page.picture()) >= 100, 'no banner in the page');

        const picture = process.env.KORVEX_UPDATE_PICTURES
            ? fileURLToPath(new URL('../../docs/pictures/varn-browser.png', import.meta.url))
            : path.join(nativeBuildDir(), 'web-pictures', 'varn-browser.png');
        await page.screenshot(picture);

        await page.type('a');
        assert.equal(await page.exitStatus(), 0, await page.log());
        await page.close();
    });
});

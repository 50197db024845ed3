// Drawing in the page: the first picture comes within 3 s of loading, and each drawing scene
// shows exactly the picture the same program leaves headless in the native build; the examples,
// which have text, within the text tolerance.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startBrowser, webSite } from './harness.mjs';
import { nativeSnapshot } from './native.mjs';
import { textTolerance } from './pictures.mjs';

const SCENES = ['lines', 'curves', 'fills', 'viewport', 'images', 'pages'];
const EXAMPLES = ['shapes', 'charts'];

describe('drawing in the page', () => {
    let browser;
    before(async () => (browser = await startBrowser(webSite())));
    after(async () => await browser?.close());

    test('shows the first picture within 3 s of loading', async () => {
        const page = await browser.open('scenes', { args: ['fills'] });
        const shownAt = await page.firstFrame();
        assert.ok(
            shownAt <= 3000,
            `the first picture came ${Math.round(shownAt)} ms after loading`,
        );
        await page.close();
    });

    for (const scene of SCENES) {
        test(`scene "${scene}" equals its headless snapshot; a key ends it`, async () => {
            const native = await nativeSnapshot('tests/web/programs/scenes', { args: [scene] });
            const page = await browser.open('scenes', { args: [scene] });
            await page.firstFrame();
            const found = await page.waitForPicture(native.picture);
            assert.ok(found.matched, found.text);
            await page.type(' ');
            assert.equal(await page.exitStatus(), 0, await page.log());
            await page.close();
        });
    }

    for (const example of EXAMPLES) {
        test(`example "${example}" matches its headless snapshot`, async () => {
            const native = await nativeSnapshot(`examples/example_${example}`);
            const page = await browser.open(`example_${example}`);
            await page.firstFrame();
            const found = await page.waitForPicture(native.picture, textTolerance(native.picture));
            assert.ok(found.matched, found.text);
            await page.type(' ');
            assert.equal(await page.exitStatus(), 0, await page.log());
            await page.close();
        });
    }
});

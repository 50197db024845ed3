// Text in the page: textwidth and textheight of the eleven fonts equal the native build's for
// every size and direction, and the glyphs match its picture within the text tolerance.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startBrowser, webSite } from './harness.mjs';
import { nativeSnapshot } from './native.mjs';
import { textTolerance } from './pictures.mjs';

describe('text in the page', () => {
    let browser;
    before(async () => (browser = await startBrowser(webSite())));
    after(async () => await browser?.close());

    test('measures every font, size and direction as the native build does', async () => {
        const native = await nativeSnapshot('tests/web/programs/text_metrics');
        const metrics = native.output.split('\n').filter((line) => line.startsWith('font '));
        assert.equal(metrics.length, 11 * 2 * 4);
        const page = await browser.open('text_metrics');
        await page.waitForLine('drawn');
        assert.deepEqual(
            page.printed().filter((line) => line.startsWith('font ')),
            metrics,
        );
        const found = await page.waitForPicture(native.picture, textTolerance(native.picture));
        assert.ok(found.matched, found.text);
        await page.type(' ');
        assert.equal(await page.exitStatus(), 0, await page.log());
        await page.close();
    });

    test('the text example matches its headless snapshot', async () => {
        const native = await nativeSnapshot('examples/example_text');
        const page = await browser.open('example_text');
        await page.firstFrame();
        const found = await page.waitForPicture(native.picture, textTolerance(native.picture));
        assert.ok(found.matched, found.text);
        await page.close();
    });
});

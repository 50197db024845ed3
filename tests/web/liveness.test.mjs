// The page stays alive: a `while (!kbhit())` animation keeps presenting at 30 pictures a second
// or more, and a program that draws in a tight loop without ever waiting leaves the tab
// answering and showing pictures, and ends when its window is closed.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startBrowser, webSite } from './harness.mjs';

describe('the page stays alive', () => {
    let browser;
    before(async () => (browser = await startBrowser(webSite())));
    after(async () => await browser?.close());

    test('an animation until a key presents 30 pictures a second or more', async () => {
        const page = await browser.open('example_animation');
        await page.firstFrame();
        const rate = await page.framesPerSecond(undefined, 2000);
        assert.ok(rate >= 30, `${rate.toFixed(1)} pictures a second`);
        await page.type(' ');
        assert.equal(await page.exitStatus(), 0, await page.log());
        await page.close();
    });

    test('a tight drawing loop leaves the tab answering and showing pictures', async () => {
        const page = await browser.open('busy_drawing');
        await page.firstFrame();
        for (let i = 0; i < 3; ++i) {
            const asked = performance.now();
            await page.page.evaluate(() => document.title);
            const answeredIn = performance.now() - asked;
            assert.ok(answeredIn < 1000, `the page answered in ${Math.round(answeredIn)} ms`);
            assert.ok((await page.framesPerSecond(undefined, 500)) > 0, 'no new picture');
        }
        await page.closeWindow();
        assert.equal(await page.exitStatus(), 0, await page.log());
        await page.close();
    });
});

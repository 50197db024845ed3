// Files in the page: what writeimagefile writes is handed to the browser as a download whose
// bytes are a valid bitmap file of the picture the native build writes, and the picture read
// back from it (readimagefile, in the page's own file system) is shown as natively.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startBrowser, webSite } from './harness.mjs';
import { nativeSnapshot } from './native.mjs';
import { differences, readBitmap, textTolerance } from './pictures.mjs';

describe('files in the page', () => {
    let browser;
    before(async () => (browser = await startBrowser(webSite())));
    after(async () => await browser?.close());

    test('writeimagefile downloads a valid bitmap file of the native picture', async () => {
        const native = await nativeSnapshot('examples/example_images', {
            files: ['images_example.bmp'],
        });
        const download = browser.nextDownload();
        const page = await browser.open('example_images');
        const { file, name } = await download;
        assert.equal(name, 'images_example.bmp');
        const written = readBitmap(native.files['images_example.bmp']);
        assert.equal(differences(readBitmap(file), written).text, 'equal');
        const found = await page.waitForPicture(native.picture, textTolerance(native.picture));
        assert.ok(found.matched, found.text);
        await page.type(' ');
        assert.equal(await page.exitStatus(), 0, await page.log());
        await page.close();
    });
});

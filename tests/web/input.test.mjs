// Keys and the mouse in the page: typed keys reach getch with the codes the X11 build gives
// (characters above 127 as the signed Latin-1 byte), clicks reach the mouse calls at the canvas
// pixel clicked, and the close button ends a program whose window closes it with status 0.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startBrowser, webSite } from './harness.mjs';
import { nativeSnapshot } from './native.mjs';

// What to type and the codes getch must return for it, as on X11.
const KEYS = [
    ['a', {}, [97]],
    ['K', {}, [75]],
    ['7', {}, [55]],
    [' ', {}, [32]],
    ['é', {}, [-23]],
    ['ü', {}, [-4]],
    ['Enter', { press: true }, [13]],
    ['Tab', { press: true }, [9]],
    ['Backspace', { press: true }, [8]],
    ['a', { press: true, holding: ['Control'] }, [1]],
    ['ArrowLeft', { press: true }, [0, 75]],
    ['ArrowRight', { press: true }, [0, 77]],
    ['ArrowUp', { press: true }, [0, 72]],
    ['ArrowDown', { press: true }, [0, 80]],
    ['Home', { press: true }, [0, 71]],
    ['End', { press: true }, [0, 79]],
    ['PageUp', { press: true }, [0, 73]],
    ['PageDown', { press: true }, [0, 81]],
    ['Insert', { press: true }, [0, 82]],
    ['Delete', { press: true }, [0, 83]],
    ['F1', { press: true }, [0, 59]],
    ['F9', { press: true }, [0, 67]],
    ['Escape', { press: true }, [27]],
];

describe('keys and the mouse in the page', () => {
    let browser;
    before(async () => (browser = await startBrowser(webSite())));
    after(async () => await browser?.close());

    test('typed keys reach getch with the X11 codes', async () => {
        const page = await browser.open('input_echo');
        await page.waitForLine('ready');
        for (const [key, { press, holding }] of KEYS) {
            if (press) await page.press(key, { holding });
            else await page.type(key);
        }
        // Escape, the last key, ends the program.
        assert.equal(await page.exitStatus(), 0, await page.log());
        const codes = page.printed().filter((line) => line.startsWith('key '));
        assert.deepEqual(
            codes,
            KEYS.flatMap(([, , expected]) => expected.map((code) => `key ${code}`)),
        );
        await page.close();
    });

    test('clicks reach the mouse calls at the pixel clicked, double clicks as on X11', async () => {
        const page = await browser.open('input_echo');
        await page.waitForLine('ready');
        // Far apart, each one seen before the next, so that no two make a double click.
        const clicks = [
            [
                [40, 30, {}],
                ['left down 40 30', 'left up 40 30'],
            ],
            [
                [300, 10, { button: 'right' }],
                ['right down 300 10', 'right up 300 10'],
            ],
            [
                [5, 190, { button: 'middle' }],
                ['middle down 5 190', 'middle up 5 190'],
            ],
            [
                [200, 120, { count: 2 }],
                ['left down 200 120', 'left up 200 120', 'left double 200 120', 'left up 200 120'],
            ],
        ];
        for (const [[x, y, options], lines] of clicks) {
            const before = page.printed().length;
            await page.click(x, y, options);
            await page.waitForLine(lines.at(-1));
            await new Promise((resolve) => setTimeout(resolve, 100));
            // Each kind has its own queue, so only the lines of one kind keep their order.
            assert.deepEqual(page.printed().slice(before).sort(), [...lines].sort());
        }
        await page.close();
    });

    test('the close button ends a program whose window closes it, with status 0', async () => {
        const page = await browser.open('input_echo');
        await page.waitForLine('ready');
        await page.closeWindow();
        assert.equal(await page.exitStatus(), 0, await page.log());
        assert.equal(await page.statusText(), 'The program ended with status 0.');
        await page.close();
    });

    test('the sketch pad draws the typed arrows and the clicked star as natively', async () => {
        const keys = '{Right}{Right}{Down}{Down}4{Left}{Left}{Left}{Up}';
        const typed = await nativeSnapshot('examples/example_keys_and_mouse', { keys });
        const clicked = await nativeSnapshot('examples/example_keys_and_mouse', {
            keys: `${keys}{click 120 80}`,
            // The program reads clicks once per turn of its loop, after the look that would
            // otherwise end the run.
            endAfter: 300,
        });
        const page = await browser.open('example_keys_and_mouse');
        await page.firstFrame();
        await page.press('ArrowRight', { count: 2 });
        await page.press('ArrowDown', { count: 2 });
        await page.type('4');
        await page.press('ArrowLeft', { count: 3 });
        await page.press('ArrowUp');
        // Only the pad, above the panel whose mouse line counts moves, which differ between the
        // two; the keys are all drawn before the click, so its star takes the colour of the 4.
        const pad = [0, 0, 640, 400];
        let found = await page.waitForPicture(typed.picture.crop(...pad), { crop: pad });
        assert.ok(found.matched, `after the keys: ${found.text}`);
        await page.click(120, 80);
        found = await page.waitForPicture(clicked.picture.crop(...pad), { crop: pad });
        assert.ok(found.matched, `after the click: ${found.text}`);
        await page.press('Escape');
        assert.equal(await page.exitStatus(), 0, await page.log());
        await page.close();
    });
});

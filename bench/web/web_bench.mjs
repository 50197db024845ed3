// The frame benchmark's animation and the latency benchmark's key answer in a page of the browser
// build, in Debian's headless Chromium, beside the X11 figures of the same run.
//   node bench/web/web_bench.mjs SITE FRAME_BENCH_OUTPUT LATENCY_BENCH_OUTPUT
// SITE is the browser build's site folder (build/web/site, with web_bench_page.html); the two
// outputs are what frame_bench and latency_bench printed earlier in the same `./run bench`.
// Frames shown per second: presents of the 800 x 600 double-buffered window over 3 s after a
// half-second warm-up. Key to picture: 200 presses of the space bar through the browser's input
// (after 5 unrecorded ones), 30 ms apart, each timed from the key event's time stamp to the
// first animation frame whose canvas shows the bar's new colour; a press not shown within a
// second is a miss, counted at that second.
import fs from 'node:fs';

const [site, frameOutput, latencyOutput] = process.argv.slice(2);
if (!site || !frameOutput || !latencyOutput) {
    console.error('usage: web_bench.mjs SITE FRAME_BENCH_OUTPUT LATENCY_BENCH_OUTPUT');
    process.exit(2);
}
process.env.KORVEX_WEB_BUILD = site;
const { startBrowser } = await import('../../tests/web/harness.mjs');

const PRESSES = 200;
const WARM_UP_PRESSES = 5;
const GIVE_UP_MS = 1000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The first number on the output line that starts with `label`, or NaN.
function figure(file, label) {
    const text = fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
    const line = text.split('\n').find((l) => l.trimStart().startsWith(label));
    return line ? Number(line.slice(line.indexOf(label) + label.length).trim().split(/\s+/)[0]) : NaN;
}

async function framesShown(browser) {
    const program = await browser.open('web_bench_page', { args: ['frames'] });
    await program.firstFrame();
    await sleep(500);
    const rate = await program.framesPerSecond(undefined, 3000);
    await program.close();
    return rate;
}

// Milliseconds per press, misses at GIVE_UP_MS.
async function keyToPicture(browser) {
    const program = await browser.open('web_bench_page', { args: ['keys'] });
    await program.firstFrame();
    const page = program.page;
    await page.evaluate(() => {
        window.benchKeyAt = null;
        addEventListener('keydown', (event) => (window.benchKeyAt = event.timeStamp), true);
        const probe = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
        // The bar's centre as the window's canvas shows it, as "r,g,b".
        window.benchBarColour = () => {
            const canvas = document.querySelector('.korvex-window canvas');
            probe.clearRect(0, 0, 1, 1);
            probe.drawImage(canvas, 160, 120, 1, 1, 0, 0, 1, 1);
            return Array.from(probe.getImageData(0, 0, 1, 1).data.slice(0, 3)).join();
        };
    });
    const samples = [];
    for (let i = 0; i < WARM_UP_PRESSES + PRESSES; ++i) {
        const before = await page.evaluate(() => window.benchBarColour());
        await page.keyboard.press('Space');
        const shownAt = await page
            .waitForFunction((colour) => window.benchBarColour() !== colour && performance.now(),
                             { polling: 'raf', timeout: GIVE_UP_MS }, before)
            .then((handle) => handle.jsonValue(), () => null);
        const keyAt = await page.evaluate(() => window.benchKeyAt);
        if (i >= WARM_UP_PRESSES) samples.push(shownAt === null ? GIVE_UP_MS : shownAt - keyAt);
        await sleep(30);
    }
    await program.close();
    return samples.sort((a, b) => a - b);
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];

const browser = await startBrowser(site);
try {
    const fps = await framesShown(browser);
    const latency = await keyToPicture(browser);
    const misses = latency.filter((ms) => ms >= GIVE_UP_MS).length;
    const x11Fps = figure(frameOutput, 'ours shown (presents)');
    const x11Median = figure(latencyOutput, 'median');
    const x11P99 = figure(latencyOutput, '99th percentile');
    const row = (label, web, x11, unit) =>
        console.log(`${label.padEnd(34)} ${web.toFixed(1).padStart(10)} ${x11.toFixed(1).padStart(10)}  ${unit}`);
    console.log(`\n${''.padEnd(34)} ${'browser'.padStart(10)} ${'X11'.padStart(10)}`);
    row('800 x 600 frames shown', fps, x11Fps, 'frames/s');
    row('key to picture, median', percentile(latency, 0.5), x11Median, 'ms');
    row('key to picture, 99th percentile', percentile(latency, 0.99), x11P99, 'ms');
    console.log(`browser misses (no answer within ${GIVE_UP_MS} ms): ${misses} of ${PRESSES}`);
} finally {
    await browser.close();
}

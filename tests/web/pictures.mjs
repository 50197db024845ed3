// Pictures as the browser tests compare them: RGB rows, top row first, read from a bitmap file
// (what the native build's snapshots and writeimagefile write) or from a canvas.
import fs from 'node:fs';

export class Picture {
    constructor(width, height, rgb = new Uint8Array(width * height * 3)) {
        this.width = width;
        this.height = height;
        this.rgb = rgb;
    }

    // The part of the picture from (left, top), width by height.
    crop(left, top, width, height) {
        const part = new Picture(width, height);
        for (let y = 0; y < height; ++y) {
            const from = ((top + y) * this.width + left) * 3;
            part.rgb.set(this.rgb.subarray(from, from + width * 3), y * width * 3);
        }
        return part;
    }

    // [r, g, b] of the pixel at (x, y).
    at(x, y) {
        const i = (y * this.width + x) * 3;
        return [this.rgb[i], this.rgb[i + 1], this.rgb[i + 2]];
    }
}

// Reads an uncompressed 24- or 32-bit bitmap file (bottom-up or top-down); throws, saying why,
// for anything that is not a valid one.
export function readBitmap(bytes) {
    if (typeof bytes === 'string') bytes = fs.readFileSync(bytes);
    const fail = (why) => {
        throw new Error(`not a valid bitmap file: ${why}`);
    };
    if (bytes.length < 54) fail(`${bytes.length} bytes`);
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    if (bytes[0] !== 0x42 || bytes[1] !== 0x4d) fail('no "BM" at its start');
    if (view.getUint32(2, true) !== bytes.length) {
        fail(`its header says ${view.getUint32(2, true)} bytes, it has ${bytes.length}`);
    }
    const dataOffset = view.getUint32(10, true);
    const headerSize = view.getUint32(14, true);
    if (![40, 108, 124].includes(headerSize)) fail(`information header of ${headerSize} bytes`);
    const width = view.getInt32(18, true);
    const storedHeight = view.getInt32(22, true);
    const height = Math.abs(storedHeight);
    const planes = view.getUint16(26, true);
    const bits = view.getUint16(28, true);
    const compression = view.getUint32(30, true);
    if (width <= 0 || height === 0 || planes !== 1)
        fail(`${width} x ${storedHeight}, ${planes} planes`);
    if (bits !== 24 && bits !== 32) fail(`${bits} bits a pixel`);
    // 3 is BI_BITFIELDS, whose masks follow the 40-byte header.
    const masks = compression === 3 ? [54, 58, 62].map((at) => view.getUint32(at, true)) : null;
    if (compression !== 0 && !(compression === 3 && bits === 32))
        fail(`compression ${compression}`);
    const stride = Math.ceil((width * bits) / 32) * 4;
    if (dataOffset < 14 + headerSize || dataOffset + stride * height > bytes.length) {
        fail(`pixels at ${dataOffset} need ${stride * height} of ${bytes.length} bytes`);
    }
    const channel = (pixel, mask) => ((pixel & mask) >>> (31 - Math.clz32(mask & -mask))) & 0xff;
    const picture = new Picture(width, height);
    for (let y = 0; y < height; ++y) {
        const row = dataOffset + stride * (storedHeight > 0 ? height - 1 - y : y);
        for (let x = 0; x < width; ++x) {
            const out = (y * width + x) * 3;
            if (masks) {
                const pixel = view.getUint32(row + x * 4, true);
                for (let c = 0; c < 3; ++c) picture.rgb[out + c] = channel(pixel, masks[c]);
            } else {
                const at = row + (x * bits) / 8;
                picture.rgb[out] = bytes[at + 2];
                picture.rgb[out + 1] = bytes[at + 1];
                picture.rgb[out + 2] = bytes[at];
            }
        }
    }
    return picture;
}

// The picture as a 24-bit bottom-up bitmap file's bytes.
export function bitmapBytes(picture) {
    const { width, height } = picture;
    const stride = Math.ceil((width * 3) / 4) * 4;
    const bytes = Buffer.alloc(54 + stride * height);
    bytes.write('BM', 0, 'latin1');
    bytes.writeUInt32LE(bytes.length, 2);
    bytes.writeUInt32LE(54, 10);
    bytes.writeUInt32LE(40, 14);
    bytes.writeInt32LE(width, 18);
    bytes.writeInt32LE(height, 22);
    bytes.writeUInt16LE(1, 26);
    bytes.writeUInt16LE(24, 28);
    bytes.writeUInt32LE(stride * height, 34);
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const [r, g, b] = picture.at(x, y);
            bytes.set([b, g, r], 54 + (height - 1 - y) * stride + x * 3);
        }
    }
    return bytes;
}

// How far pictures with text may differ from the native build's: glyph edges are antialiased, and
// a shade of difference there is no fault. A pixel counts as differing when a channel differs
// by more than 48; at most one pixel in 200 may.
export function textTolerance(picture) {
    return { shade: 48, tolerance: Math.floor((picture.width * picture.height) / 200) };
}

// How two pictures differ: {count: 0} when they are equal; otherwise the number of differing
// pixels (Infinity for another size) and a sentence saying how they differ. A pixel differs when
// one of its channels differs by more than `shade` (0: any difference).
export function differences(actual, expected, { shade = 0 } = {}) {
    if (actual.width !== expected.width || actual.height !== expected.height) {
        const size = (picture) => `${picture.width} x ${picture.height}`;
        return { count: Infinity, text: `${size(actual)} instead of ${size(expected)}` };
    }
    let count = 0;
    let first = '';
    for (let y = 0; y < actual.height; ++y) {
        for (let x = 0; x < actual.width; ++x) {
            const a = actual.at(x, y);
            const e = expected.at(x, y);
            if (a.every((channel, c) => Math.abs(channel - e[c]) <= shade)) continue;
            if (count++ === 0) first = `(${x}, ${y}) is rgb(${a}) instead of rgb(${e})`;
        }
    }
    return { count, text: count ? `${count} pixels differ, the first: ${first}` : 'equal' };
}

// The bitmap reader and the picture comparison the browser tests rely on, on bitmap files made
// here in each layout the library and browsers write.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { Picture, bitmapBytes, differences, readBitmap } from './pictures.mjs';

// A picture where no two pixels and no two channels of a pixel are alike.
function sample(width, height) {
    const picture = new Picture(width, height);
    for (let i = 0; i < picture.rgb.length; ++i) picture.rgb[i] = (i * 37 + 11) & 255;
    return picture;
}

// The picture as a bitmap file: 24 or 32 bits a pixel, bottom-up unless topDown, with colour
// masks (red, green, blue) after an information header of headerSize bytes when masks are given.
function bitmapFile(picture, { bits = 24, topDown = false, masks = null, headerSize = 40 } = {}) {
    const { width, height } = picture;
    const stride = Math.ceil((width * bits) / 32) * 4;
    const dataOffset = 14 + headerSize + (masks && headerSize === 40 ? 12 : 0);
    const bytes = new Uint8Array(dataOffset + stride * height);
    const view = new DataView(bytes.buffer);
    bytes.set([0x42, 0x4d]);
    view.setUint32(2, bytes.length, true);
    view.setUint32(10, dataOffset, true);
    view.setUint32(14, headerSize, true);
    view.setInt32(18, width, true);
    view.setInt32(22, topDown ? -height : height, true);
    view.setUint16(26, 1, true);
    view.setUint16(28, bits, true);
    view.setUint32(30, masks ? 3 : 0, true);
    masks?.forEach((mask, i) => view.setUint32(54 + 4 * i, mask, true));
    for (let y = 0; y < height; ++y) {
        const row = dataOffset + stride * (topDown ? y : height - 1 - y);
        for (let x = 0; x < width; ++x) {
            const [r, g, b] = picture.at(x, y);
            if (masks) {
                const place = (value, mask) => value << (31 - Math.clz32(mask & -mask));
                const pixel = place(r, masks[0]) | place(g, masks[1]) | place(b, masks[2]);
                view.setUint32(row + 4 * x, pixel >>> 0, true);
            } else {
                bytes.set([b, g, r], row + (x * bits) / 8);
            }
        }
    }
    return bytes;
}

describe('the bitmap reader', () => {
    const picture = sample(5, 3);
    const layouts = {
        '24 bits, bottom-up, rows padded': { bits: 24 },
        '24 bits, top-down': { bits: 24, topDown: true },
        '32 bits, bottom-up': { bits: 32 },
        '32 bits with the usual masks': { bits: 32, masks: [0xff0000, 0xff00, 0xff] },
        '32 bits with red in the low byte': { bits: 32, masks: [0xff, 0xff00, 0xff0000] },
        '32 bits, masks in a 124-byte header': {
            bits: 32,
            masks: [0xff000000, 0xff0000, 0xff00],
            headerSize: 124,
            topDown: true,
        },
    };
    for (const [name, layout] of Object.entries(layouts)) {
        test(`reads ${name}`, () => {
            const read = readBitmap(bitmapFile(picture, layout));
            assert.equal(differences(read, picture).text, 'equal');
        });
    }

    const good = bitmapFile(picture);
    const spoil = (change) => {
        const bytes = good.slice();
        change(bytes, new DataView(bytes.buffer));
        return bytes;
    };
    const invalid = {
        'a file cut short': [good.subarray(0, good.length - 1), /header says/],
        'a wrong size in its header': [spoil((b, v) => v.setUint32(2, 99, true)), /header says 99/],
        'no "BM" at its start': [spoil((b) => (b[1] = 0x41)), /no "BM"/],
        '8 bits a pixel': [spoil((b, v) => v.setUint16(28, 8, true)), /8 bits a pixel/],
        'run-length compression': [spoil((b, v) => v.setUint32(30, 1, true)), /compression 1/],
        'pixels past its end': [
            spoil((b, v) => v.setUint32(10, good.length - 4, true)),
            /pixels at/,
        ],
        'a zero width': [spoil((b, v) => v.setInt32(18, 0, true)), /0 x 3/],
        'twelve bytes': [good.subarray(0, 12), /12 bytes/],
    };
    for (const [name, [bytes, why]] of Object.entries(invalid)) {
        test(`refuses ${name}, saying why`, () => {
            assert.throws(() => readBitmap(bytes), why);
        });
    }
});

test('a picture written as a bitmap file reads back the same', () => {
    const picture = sample(7, 3);
    assert.equal(differences(readBitmap(bitmapBytes(picture)), picture).text, 'equal');
});

describe('the picture comparison', () => {
    test('finds equal pictures equal', () => {
        assert.deepEqual(differences(sample(4, 4), sample(4, 4)), { count: 0, text: 'equal' });
    });

    test('counts the differing pixels and names the first', () => {
        const changed = sample(4, 4);
        changed.rgb.set([1, 2, 3], (2 * 4 + 1) * 3);
        changed.rgb.set([4, 5, 6], (3 * 4 + 3) * 3);
        const found = differences(changed, sample(4, 4));
        assert.equal(found.count, 2);
        assert.match(
            found.text,
            /^2 pixels differ, the first: \(1, 2\) is rgb\(1,2,3\) instead of/,
        );
    });

    test('leaves out channels within the shade given', () => {
        const shaded = sample(4, 4);
        shaded.rgb[5] += 10; // pixel (1, 0), blue
        shaded.rgb[30] -= 11; // pixel (2, 2), red
        const cases = [
            [0, 2],
            [10, 1],
            [11, 0],
        ];
        for (const [shade, count] of cases) {
            assert.equal(
                differences(shaded, sample(4, 4), { shade }).count,
                count,
                `shade ${shade}`,
            );
        }
    });

    test('finds pictures of other sizes different', () => {
        const found = differences(sample(4, 3), sample(3, 4));
        assert.equal(found.count, Infinity);
        assert.equal(found.text, '4 x 3 instead of 3 x 4');
    });
});

test('a crop holds the pixels of its part', () => {
    const picture = sample(5, 4);
    const part = picture.crop(1, 2, 3, 2);
    assert.equal(part.width, 3);
    assert.equal(part.height, 2);
    for (let y = 0; y < 2; ++y) {
        for (let x = 0; x < 3; ++x) assert.deepEqual(part.at(x, y), picture.at(1 + x, 2 + y));
    }
});

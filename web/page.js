// The page's side of the browser build, linked into every program (--js-library): the windows'
// canvases, presenting their pictures, and the program's end. Runs on the page's own thread.
mergeInto(LibraryManager.library, {
  $korvexPage: {
    windows: {},
  },

  korvex_page_open__deps: ['$korvexPage'],
  korvex_page_open__proxy: 'sync',
  korvex_page_open: function (window, width, height, title) {
    const section = document.createElement('section');
    section.className = 'korvex-window';
    const header = document.createElement('header');
    const name = document.createElement('span');
    name.className = 'korvex-title';
    name.textContent = UTF8ToString(title);
    header.appendChild(name);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    section.appendChild(header);
    section.appendChild(canvas);
    document.getElementById('korvex-windows').appendChild(section);
    korvexPage.windows[window] = {section, canvas, context: canvas.getContext('2d')};
  },

  korvex_page_close__deps: ['$korvexPage'],
  korvex_page_close__proxy: 'sync',
  korvex_page_close: function (window) {
    const shown = korvexPage.windows[window];
    if (!shown) return;
    shown.section.remove();
    delete korvexPage.windows[window];
  },

  korvex_page_present__deps: ['$korvexPage'],
  korvex_page_present__proxy: 'sync',
  korvex_page_present: function (window, pixels, stride, left, top, right, bottom) {
    const shown = korvexPage.windows[window];
    if (!shown || right <= left || bottom <= top) return;
    const width = right - left, height = bottom - top;
    const image = shown.context.createImageData(width, height);
    const memory = new Uint8Array(wasmMemory.buffer);
    for (let y = 0; y < height; ++y) {
      let from = pixels + ((top + y) * stride + left) * 4;
      let to = y * width * 4;
      for (let x = 0; x < width; ++x, from += 4, to += 4) {
        image.data[to] = memory[from + 2];
        image.data[to + 1] = memory[from + 1];
        image.data[to + 2] = memory[from];
        image.data[to + 3] = 255;
      }
    }
    shown.context.putImageData(image, left, top);
  },
});

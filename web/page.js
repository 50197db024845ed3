// The page's side of the browser build, linked into every program (--js-library). On the page's
// own thread it keeps each window's section and canvas, turns DOM events into the window
// thread's input ring (page.h), and at each animation frame shows the front buffers the window
// threads have changed. It never waits for the program: a buffer being written is shown at the
// next frame instead. It also offers tests the `korvex` object and the program's end status.
mergeInto(LibraryManager.library, {
  $korvexPage__postset: 'if (!ENVIRONMENT_IS_PTHREAD) korvexPage.start();',
  $korvexPage__deps: ['$ENV'],
  $korvexPage: {
    // Set up by start(): the library's objects are written out as source, which keeps no Map.
    windows: null,  // index on the page -> {section, canvas, context, image, front, ring, ...}
    opened: 0,
    presentCounts: null,
    views: null,

    // ?env=NAME=VALUE becomes the program's environment (read before its constructors run);
    // ?arg=X are its arguments (the shell passes them); the status line and `korvex` follow it.
    start: function () {
      korvexPage.windows = new Map();
      korvexPage.presentCounts = [];
      const query = new URLSearchParams(location.search);
      addOnPreRun(function () {
        for (const setting of query.getAll('env')) {
          const equals = setting.indexOf('=');
          if (equals > 0) ENV[setting.slice(0, equals)] = setting.slice(equals + 1);
        }
      });
      const status = document.getElementById('korvex-status');
      globalThis.korvex = {
        exitStatus: null,
        firstFrameAt: null,
        presents: function (window) { return korvexPage.presentCounts[window] || 0; },
      };
      status.textContent = 'The program is running.';
      Module['onExit'] = function (code) {
        korvex.exitStatus = code;
        status.textContent = 'The program ended with status ' + code + '.';
      };
      Module['onAbort'] = function (reason) {
        status.textContent = 'The program stopped: ' + reason;
      };
      document.addEventListener('mousemove', function (event) { korvexPage.pointer(event, 5); });
      document.addEventListener('mouseup', function (event) { korvexPage.pointer(event, 4); });
      requestAnimationFrame(korvexPage.showFrame);
    },

    // Views of the program's memory, made again when it has grown.
    heap: function () {
      if (!korvexPage.views || korvexPage.views.buffer !== wasmMemory.buffer) {
        korvexPage.views = {
          buffer: wasmMemory.buffer,
          i32: new Int32Array(wasmMemory.buffer),
          u8: new Uint8Array(wasmMemory.buffer),
        };
      }
      return korvexPage.views;
    },

    // Appends an event to the window thread's ring (InputRing) and wakes the thread; an event
    // that finds the ring full is dropped, as the thread has stopped reading.
    send: function (shown, kind, a, b, c) {
      const heap = korvexPage.heap().i32, ring = shown.ring >> 2;
      const written = Atomics.load(heap, ring) >>> 0, read = Atomics.load(heap, ring + 1) >>> 0;
      if (((written - read) >>> 0) >= 256) return;
      const slot = ring + 3 + (written % 256) * 6;
      heap[slot] = shown.index;
      heap[slot + 1] = kind;
      heap[slot + 2] = a;
      heap[slot + 3] = b;
      heap[slot + 4] = c;
      heap[slot + 5] = Math.round(performance.now()) >>> 0;
      Atomics.store(heap, ring, (written + 1) | 0);
      Atomics.add(heap, ring + 2, 1);
      Atomics.notify(heap, ring + 2);
    },

    // Client position of a mouse event on a window's canvas.
    position: function (shown, event) {
      const box = shown.canvas.getBoundingClientRect();
      return [Math.floor(event.clientX - box.left), Math.floor(event.clientY - box.top)];
    },

    // Movements (kind 5) and releases (kind 4) go to the window under the pointer and to a window
    // a button was pressed in, wherever the pointer is.
    pointer: function (event, kind) {
      for (const shown of korvexPage.windows.values()) {
        const [x, y] = korvexPage.position(shown, event);
        const inside = x >= 0 && y >= 0 && x < shown.canvas.width && y < shown.canvas.height;
        const bit = 1 << event.button;
        if (!inside && shown.held === 0) continue;
        if (kind === 4) {
          if (!inside && !(shown.held & bit)) continue;
          shown.held &= ~bit;
          korvexPage.send(shown, kind, event.button + 1, x, y);
        } else {
          korvexPage.send(shown, kind, 0, x, y);
        }
      }
    },

    // X keysyms of the keys a browser names: the window thread's key table is X's (keys.h).
    namedKeys: {
      Backspace: 0xFF08, Tab: 0xFF09, Clear: 0xFF0B, Enter: 0xFF0D, Pause: 0xFF13,
      ScrollLock: 0xFF14, Escape: 0xFF1B, Home: 0xFF50, ArrowLeft: 0xFF51, ArrowUp: 0xFF52,
      ArrowRight: 0xFF53, ArrowDown: 0xFF54, PageUp: 0xFF55, PageDown: 0xFF56, End: 0xFF57,
      Insert: 0xFF63, ContextMenu: 0xFF67, NumLock: 0xFF7F, Delete: 0xFFFF, Shift: 0xFFE1,
      Control: 0xFFE3, CapsLock: 0xFFE5, Meta: 0xFFE7, Alt: 0xFFE9, AltGraph: 0xFE03,
    },
    keypadKeys: {
      Enter: 0xFF8D, Home: 0xFF95, ArrowLeft: 0xFF96, ArrowUp: 0xFF97, ArrowRight: 0xFF98,
      ArrowDown: 0xFF99, PageUp: 0xFF9A, PageDown: 0xFF9B, End: 0xFF9C, Clear: 0xFF9D,
      Insert: 0xFF9E, Delete: 0xFF9F, '*': 0xFFAA, '+': 0xFFAB, '-': 0xFFAD, '.': 0xFFAE,
      '/': 0xFFAF, '=': 0xFFBD,
    },

    // The keysym a key event types, as X would name it; 0 for keys X has no keysym for here.
    keysym: function (event) {
      const key = event.key;
      const keypad = event.location === 3;
      const digit = key.length === 1 && key >= '0' && key <= '9';
      if (keypad && digit) return 0xFFB0 + (key.charCodeAt(0) - 48);
      if (keypad && key in korvexPage.keypadKeys) return korvexPage.keypadKeys[key];
      if (key === 'Tab' && event.shiftKey) return 0xFE20;
      const function_ = /^F([1-9]|1[0-9]|2[0-4])$/.exec(key);
      if (function_) return 0xFFBE + Number(function_[1]) - 1;
      if (key in korvexPage.namedKeys) {
        // The right-hand modifier keys are the next keysym.
        return korvexPage.namedKeys[key] + (event.location === 2 && key !== 'AltGraph' ? 1 : 0);
      }
      const code = key.codePointAt(0);
      if (code === undefined || String.fromCodePoint(code) !== key) return 0;
      return code < 0x100 ? code : 0x1000000 + code;
    },

    // The keysym of the key unshifted, for a shifted sign whose own keysym names no key.
    baseKeysym: function (event) {
      const code = event.code;
      if (/^Key[A-Z]$/.test(code)) return code.charCodeAt(3) + 32;
      if (/^Digit[0-9]$/.test(code)) return code.charCodeAt(5);
      return code === 'Semicolon' ? 59 : 0;
    },

    key: function (shown, event, kind) {
      // Every key is the program's while its canvas has the keyboard, as on the desktop.
      event.preventDefault();
      const keysym = korvexPage.keysym(event);
      if (keysym === 0) return;
      const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 4 : 0);
      korvexPage.send(shown, kind, keysym, korvexPage.baseKeysym(event), modifiers);
    },

    listen: function (shown) {
      const canvas = shown.canvas;
      canvas.addEventListener('keydown', function (event) { korvexPage.key(shown, event, 1); });
      canvas.addEventListener('keyup', function (event) { korvexPage.key(shown, event, 2); });
      canvas.addEventListener('blur', function () { korvexPage.send(shown, 8, 0, 0, 0); });
      canvas.addEventListener('mousedown', function (event) {
        event.preventDefault();
        canvas.focus();
        const [x, y] = korvexPage.position(shown, event);
        shown.held |= 1 << event.button;
        korvexPage.send(shown, 3, event.button + 1, x, y);
      });
      canvas.addEventListener('wheel', function (event) {
        event.preventDefault();
        if (event.deltaY === 0) return;
        // The wheel's position is the screen's, and the page's viewport is the screen.
        const x = Math.floor(event.clientX), y = Math.floor(event.clientY);
        korvexPage.send(shown, 6, event.deltaY < 0 ? 120 : -120, x, y);
      }, {passive: false});
      canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
      shown.close.addEventListener('click', function () { korvexPage.send(shown, 7, 0, 0, 0); });
      shown.menu.addEventListener('click', function () { korvexPage.send(shown, 9, 0, 0, 0); });
    },

    // The open menu list, if any, and how to take it away.
    openMenu: null,
    closeMenu: function () {
      const open = korvexPage.openMenu;
      if (!open) return;
      korvexPage.openMenu = null;
      open.list.remove();
      document.removeEventListener('mousedown', open.outside, true);
      open.shown.canvas.focus();
    },

    // Shows each front buffer (FrontBuffer in page.h) that changed and is not being written.
    showFrame: function () {
      const heap = korvexPage.heap();
      for (const shown of korvexPage.windows.values()) {
        const front = shown.front >> 2;
        if (heap.i32[front + 1] === 0) continue;
        if (Atomics.compareExchange(heap.i32, front, 0, 2) !== 0) continue;
        const left = heap.i32[front + 2], top = heap.i32[front + 3];
        const right = heap.i32[front + 4], bottom = heap.i32[front + 5];
        const row = heap.i32[front + 6] * 4, pixels = heap.i32[front + 8] >>> 0;
        const changed = heap.u8.subarray(pixels + top * row, pixels + bottom * row);
        shown.image.data.set(changed, top * row);
        heap.i32[front + 1] = 0;
        Atomics.store(heap.i32, front, 0);
        shown.context.putImageData(shown.image, 0, 0, left, top, right - left, bottom - top);
        korvexPage.presentCounts[shown.index] = (korvexPage.presentCounts[shown.index] || 0) + 1;
        if (korvex.firstFrameAt === null) korvex.firstFrameAt = performance.now();
      }
      requestAnimationFrame(korvexPage.showFrame);
    },
  },

  korvex_page_open__deps: ['$korvexPage'],
  korvex_page_open__proxy: 'sync',
  korvex_page_open: function (front, ring, title) {
    const heap = korvexPage.heap().i32;
    const width = heap[(front >> 2) + 6], height = heap[(front >> 2) + 7];
    const index = korvexPage.opened++;
    const section = document.createElement('section');
    section.className = 'korvex-window';
    section.dataset.window = String(index);
    const header = document.createElement('header');
    const menu = document.createElement('button');
    menu.className = 'korvex-menu';
    menu.type = 'button';
    menu.title = 'Window menu';
    menu.textContent = '\u2630';
    const name = document.createElement('span');
    name.className = 'korvex-title';
    name.textContent = UTF8ToString(title);
    const close = document.createElement('button');
    close.className = 'korvex-close';
    close.type = 'button';
    close.title = 'Close';
    close.textContent = '\u00D7';
    header.append(menu, name, close);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    canvas.tabIndex = 0;
    section.append(header, canvas);
    document.getElementById('korvex-windows').appendChild(section);
    const context = canvas.getContext('2d', {alpha: false});
    const shown = {index, section, canvas, menu, close, context, front, ring, held: 0,
                   image: context.createImageData(Math.max(width, 1), Math.max(height, 1))};
    korvexPage.windows.set(index, shown);
    korvexPage.listen(shown);
    canvas.focus();
    return index;
  },

  korvex_page_close__deps: ['$korvexPage'],
  korvex_page_close__proxy: 'sync',
  korvex_page_close: function (index) {
    const shown = korvexPage.windows.get(index);
    if (!shown) return;
    korvexPage.windows.delete(index);
    shown.section.remove();
  },

  // A list under the window's header; choosing an entry sends its id to the window's thread.
  korvex_page_menu__deps: ['$korvexPage'],
  korvex_page_menu__proxy: 'sync',
  korvex_page_menu: function (index, items) {
    korvexPage.closeMenu();
    const shown = korvexPage.windows.get(index);
    if (!shown) return;
    const list = document.createElement('ul');
    list.className = 'korvex-menu-list';
    list.setAttribute('role', 'menu');
    for (const line of UTF8ToString(items).split('\n')) {
      if (line === '') continue;
      const entry = document.createElement('li');
      if (line === '-') {
        entry.className = 'korvex-menu-separator';
      } else {
        const tab = line.indexOf('\t');
        const id = Number(line.slice(0, tab));
        const choice = document.createElement('button');
        choice.type = 'button';
        choice.setAttribute('role', 'menuitem');
        choice.textContent = line.slice(tab + 1);
        choice.addEventListener('click', function () {
          korvexPage.closeMenu();
          korvexPage.send(shown, 10, id, 0, 0);
        });
        entry.appendChild(choice);
      }
      list.appendChild(entry);
    }
    list.addEventListener('keydown', function (event) {
      if (event.key === 'Escape') korvexPage.closeMenu();
    });
    const outside = function (event) {
      if (!list.contains(event.target)) korvexPage.closeMenu();
    };
    document.addEventListener('mousedown', outside, true);
    shown.section.appendChild(list);
    korvexPage.openMenu = {shown, list, outside};
    const first = list.querySelector('button');
    if (first) first.focus();
  },

  korvex_page_screen_size__deps: ['$korvexPage'],
  korvex_page_screen_size__proxy: 'sync',
  korvex_page_screen_size: function (width, height) {
    const heap = korvexPage.heap().i32;
    heap[width >> 2] = window.innerWidth;
    heap[height >> 2] = window.innerHeight;
  },

  korvex_page_message_box__deps: ['$korvexPage'],
  korvex_page_message_box__proxy: 'sync',
  korvex_page_message_box: function (text, caption, closed) {
    const box = document.createElement('dialog');
    box.className = 'korvex-message';
    const heading = document.createElement('h2');
    heading.textContent = UTF8ToString(caption);
    const body = document.createElement('p');
    body.textContent = UTF8ToString(text);
    const ok = document.createElement('button');
    ok.type = 'button';
    ok.textContent = 'OK';
    box.append(heading, body, ok);
    document.body.appendChild(box);
    // Escape closes the box as OK does.
    box.addEventListener('close', function () {
      box.remove();
      const heap = korvexPage.heap().i32;
      Atomics.store(heap, closed >> 2, 1);
      Atomics.notify(heap, closed >> 2);
    });
    ok.addEventListener('click', function () { box.close(); });
    box.showModal();
    ok.focus();
  },
});

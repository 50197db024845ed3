// The page's side of files in the browser build, linked into every program (--js-library):
// fetching the files shipped beside the page, handing files the program saved to the browser as
// downloads, and printing pages through the browser's print dialog.
mergeInto(LibraryManager.library, {
  $korvexPrint: {
    pages: [],
  },

  // Runs on the calling thread, a worker, where a synchronous request may wait. The bytes come
  // as one character each (the x-user-defined charset), which works on any thread.
  korvex_files_fetch__deps: ['malloc'],
  korvex_files_fetch: function (url, size) {
    try {
      const request = new XMLHttpRequest();
      request.open('GET', UTF8ToString(url), false);
      request.overrideMimeType('text/plain; charset=x-user-defined');
      request.send(null);
      if (request.status !== 200) return 0;
      const text = request.responseText;
      const bytes = _malloc(Math.max(text.length, 1));
      if (!bytes) return 0;
      const memory = new Uint8Array(wasmMemory.buffer, bytes, text.length);
      for (let i = 0; i < text.length; ++i) memory[i] = text.charCodeAt(i) & 0xff;
      new Uint32Array(wasmMemory.buffer, size, 1)[0] = text.length;
      return bytes;
    } catch (error) {
      return 0;
    }
  },

  // The in-page file system lives on the page's thread: the file is read there and offered as a
  // download named as the program named it.
  korvex_files_download__deps: ['$FS'],
  korvex_files_download__proxy: 'sync',
  korvex_files_download: function (path) {
    const name = UTF8ToString(path);
    let bytes;
    try {
      bytes = FS.readFile(name);
    } catch (error) {
      return 0;
    }
    const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name.substring(name.lastIndexOf('/') + 1);
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    // The download has its own copy once started; the address is freed a little later.
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    return 1;
  },

  // A printed page: a canvas the size of the paper, kept until the document prints.
  korvex_files_print_page__deps: ['$korvexPrint'],
  korvex_files_print_page__proxy: 'sync',
  korvex_files_print_page: function (pixels, width, height, stride, paperWidth, paperLength) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = paperWidth / 10 + 'mm';
    canvas.style.height = paperLength / 10 + 'mm';
    const context = canvas.getContext('2d');
    const image = context.createImageData(width, height);
    const memory = new Uint8Array(wasmMemory.buffer);
    for (let y = 0; y < height; ++y) {
      let from = pixels + y * stride * 4;
      let to = y * width * 4;
      for (let x = 0; x < width; ++x, from += 4, to += 4) {
        image.data[to] = memory[from + 2];
        image.data[to + 1] = memory[from + 1];
        image.data[to + 2] = memory[from];
        image.data[to + 3] = 255;
      }
    }
    context.putImageData(image, 0, 0);
    korvexPrint.pages.push(canvas);
  },

  // Prints the pages added since the last document: while the browser's print dialog is open
  // they are the only thing the page prints. window.print() returns when the dialog closes.
  korvex_files_print_document__deps: ['$korvexPrint'],
  korvex_files_print_document__proxy: 'sync',
  korvex_files_print_document: function (title) {
    const pages = korvexPrint.pages;
    korvexPrint.pages = [];
    if (pages.length === 0) return 0;
    if (!document.getElementById('korvex-print-style')) {
      const style = document.createElement('style');
      style.id = 'korvex-print-style';
      style.textContent =
        '@media screen { #korvex-print { display: none; } }\n' +
        '@media print { @page { size: A4; margin: 0; } body { margin: 0; }\n' +
        '  body > :not(#korvex-print) { display: none !important; }\n' +
        '  #korvex-print canvas { display: block; break-after: page; } }\n';
      document.head.appendChild(style);
    }
    const sheet = document.createElement('div');
    sheet.id = 'korvex-print';
    for (const page of pages) sheet.appendChild(page);
    document.body.appendChild(sheet);
    const pageTitle = document.title;
    const name = UTF8ToString(title);
    if (name) document.title = name;
    try {
      window.print();
    } finally {
      document.title = pageTitle;
      sheet.remove();
    }
    return 1;
  },

  // The Save dialog: the browser's prompt box, modal on the page.
  korvex_files_ask_save_name__deps: ['malloc'],
  korvex_files_ask_save_name__proxy: 'sync',
  korvex_files_ask_save_name: function (title, initial, fault) {
    const problem = UTF8ToString(fault);
    const message = (problem ? problem + '\n' : '') + UTF8ToString(title) +
      ': the file is saved as a download named';
    const typed = window.prompt(message, UTF8ToString(initial));
    if (typed === null) return 0;
    const size = lengthBytesUTF8(typed) + 1;
    const name = _malloc(size);
    if (name) stringToUTF8(typed, name, size);
    return name;
  },

  // The Open dialog: a panel on the page whose button opens the browser's file chooser (which
  // the browser opens only on a click). The chosen file is copied into the in-page file system,
  // in the dialog's folder; the waiting thread is woken on `state`.
  korvex_files_choose_file__deps: ['malloc', '$FS'],
  korvex_files_choose_file__proxy: 'async',
  korvex_files_choose_file: function (title, folder, accept, fault, state, chosen) {
    const where = UTF8ToString(folder);
    const panel = document.createElement('div');
    panel.className = 'korvex-dialog';
    panel.setAttribute('role', 'dialog');
    panel.style.cssText = 'position: fixed; left: 50%; top: 30%; transform: translate(-50%, 0);' +
      'background: #f4f4f4; color: #111; border: 1px solid #888; padding: 12px 16px;' +
      'font: 14px sans-serif; z-index: 10;';
    const heading = document.createElement('p');
    heading.textContent = UTF8ToString(title);
    const problem = document.createElement('p');
    problem.className = 'korvex-dialog-fault';
    problem.textContent = UTF8ToString(fault);
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = UTF8ToString(accept);
    input.style.display = 'none';
    const choose = document.createElement('button');
    choose.className = 'korvex-dialog-choose';
    choose.textContent = 'Choose a file\u2026';
    const cancel = document.createElement('button');
    cancel.className = 'korvex-dialog-cancel';
    cancel.textContent = 'Cancel';
    panel.append(heading, problem, input, choose, ' ', cancel);
    document.body.appendChild(panel);
    choose.focus();

    const finish = (path) => {
      panel.remove();
      let outcome = 2;
      if (path !== null) {
        const size = lengthBytesUTF8(path) + 1;
        const name = _malloc(size);
        if (name) {
          stringToUTF8(path, name, size);
          new Uint32Array(wasmMemory.buffer, chosen, 1)[0] = name;
          outcome = 1;
        }
      }
      const word = new Int32Array(wasmMemory.buffer, state, 1);
      Atomics.store(word, 0, outcome);
      Atomics.notify(word, 0);
    };
    choose.onclick = () => input.click();
    cancel.onclick = () => finish(null);
    input.onchange = async () => {
      const file = input.files[0];
      if (!file) return;
      const path = (where === '/' ? '' : where) + '/' + file.name;
      try {
        FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
        finish(path);
      } catch (error) {
        problem.textContent = 'The file could not be read: ' + error;
      }
    };
  },
});

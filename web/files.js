// The page's side of files in the browser build, linked into every program (--js-library):
// fetching the files shipped beside the page.
mergeInto(LibraryManager.library, {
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
});

// SPDX-License-Identifier: MIT
// The page's side: it shows the picture that the WebAssembly module keeps,
// drives the module from requestAnimationFrame on the page's own clock and
// hands it the keys. advert.html?frame=N shows frame N alone. Where the
// visitor asks for reduced motion it shows a still picture until asked to
// start.
'use strict';
var Module = (() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const width = canvas.width;
  const height = canvas.height;
  // After a pause longer than this (a machine that was asleep, say) the
  // animation goes on from where it stood rather than catching up.
  const longest_catch_up_ms = 1000;
  // The still picture for reduced motion, the bands in their steady shapes:
  // the frame of the page's icon (pack.py fills it in).
  const still_frame = @STILL_FRAME@;
  // How long the hint stands over the picture once the animation starts.
  const hint_ms = 4000;
  const hint = document.getElementById('hint');
  const start_button = document.getElementById('start');
  let advert;
  let image;
  let shown = -1;
  let origin = null;
  let last_ms = 0;
  let resume = false;
  // 'loading', then 'still' (reduced motion, until asked), 'running' or 'ended'.
  let state = 'loading';
  let hint_timer = 0;

  // The set of texts that the page speaks; the hint and the button speak it too.
  const texts_element = document.getElementById('texts');
  const texts = texts_element.querySelector(`:scope > [lang="${texts_element.dataset.lang}"]`);
  hint.lang = start_button.lang = texts.lang;

  function text(name) {
    return texts.querySelector(`[data-text="${name}"]`).textContent.trim();
  }

  // The hint's text, in view for `ms` milliseconds or for good; readers of
  // the page find it all the same.
  function show_hint(words, ms) {
    clearTimeout(hint_timer);
    hint.textContent = words;
    hint.classList.remove('aside');
    if (ms) hint_timer = setTimeout(() => hint.classList.add('aside'), ms);
  }

  // What the page needs of the browser beyond what every browser with
  // WebAssembly has: the module is gzipped, and compiled with exceptions
  // (this module of one exception tag is valid only where they are).
  function missing_features() {
    const missing = [];
    const tag_module = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 4, 1, 0x60, 0, 0, 13, 3, 1, 0, 0]);
    if (typeof WebAssembly !== 'object') missing.push('WebAssembly');
    else if (!WebAssembly.validate(tag_module)) missing.push('WebAssembly exceptions');
    if (typeof DecompressionStream !== 'function') missing.push('DecompressionStream');
    return missing;
  }

  // The picture at the largest whole multiple of its size that fits, in
  // device pixels; smaller than 640x480 it is scaled down smoothly.
  function place() {
    const ratio = window.devicePixelRatio || 1;
    const room_x = window.innerWidth * ratio;
    const room_y = window.innerHeight * ratio;
    let scale = Math.min(room_x / width, room_y / height);
    if (scale >= 1) scale = Math.floor(scale);
    canvas.classList.toggle('smooth', scale < 1);
    const w = Math.round(width * scale);
    const h = Math.round(height * scale);
    canvas.style.width = w / ratio + 'px';
    canvas.style.height = h / ratio + 'px';
    canvas.style.left = Math.floor((room_x - w) / 2) / ratio + 'px';
    canvas.style.top = Math.floor((room_y - h) / 2) / ratio + 'px';
  }

  function show_picture() {
    context.putImageData(image, 0, 0);
    const frame = advert._advert_shown_frame();
    if (frame !== shown && frame >= 0) canvas.dataset.frame = frame;
    shown = frame;
  }

  // The program's clock is the page's (performance.now(), as the callback's
  // time gives it at each display refresh), from its first frame on: the
  // module runs every frame whose retrace that time has reached, 60000/1001
  // a second whatever the display's rate. A tab that was hidden goes on
  // where it stood.
  function step(now) {
    if (origin === null || resume) origin = now - last_ms;
    resume = false;
    let ms = now - origin;
    if (ms - last_ms > longest_catch_up_ms) {
      origin = now - last_ms;
      ms = last_ms;
    }
    last_ms = ms;
    if (advert._advert_advance(ms)) show_picture();
    if (advert._advert_ended()) {
      canvas.dataset.state = 'ended';
      state = 'ended';
      show_hint(text('ended'));
      return;
    }
    requestAnimationFrame(step);
  }

  function begin() {
    delete canvas.dataset.state;
    start_button.hidden = true;
    show_hint(text('running'), hint_ms);
    origin = null;
    last_ms = 0;
    advert._advert_begin();
    state = 'running';
    requestAnimationFrame(step);
  }

  function show_still() {
    advert._advert_show_frame(still_frame);
    show_picture();
    state = 'still';
    show_hint(text('still'));
    start_button.textContent = text('start');
    start_button.hidden = false;
  }

  function toggle_full_screen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (document.documentElement.requestFullscreen)
      document.documentElement.requestFullscreen().catch(() => {});
  }

  function key_down(event) {
    if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      if (!event.repeat) toggle_full_screen();
      return;
    }
    // The browser's own shortcuts stay the browser's.
    if (event.ctrlKey || event.altKey || event.metaKey || /^F(5|11|12)$/.test(event.code)) return;
    // On the still picture Tab moves the focus, to the start button.
    if (state === 'still' && event.code === 'Tab') return;
    const code = event.code || '';
    const bytes = new TextEncoder().encode(code);
    const at = advert._advert_key_code();
    advert.memory.set(bytes.subarray(0, 32), at);
    const modifiers = (event.shiftKey ? 1 : 0) | (event.getModifierState('CapsLock') ? 8 : 0) |
                      (event.getModifierState('NumLock') ? 16 : 0);
    const is_key = advert._advert_press(Math.min(bytes.length, 32), modifiers);
    if (!is_key) return;
    event.preventDefault();
    if ((state === 'still' || state === 'ended') && !event.repeat) begin();
  }

  // A tap ends it; after the end a tap or a click starts it again.
  function pointer_down(event) {
    if (state === 'running' && event.pointerType === 'touch') advert._advert_tap();
    else if (state === 'ended') begin();
  }

  // A page that advert-export wrote with a board's text carries the
  // message's bytes (base64); the stock page leaves them out.
  function load_message() {
    const encoded = document.getElementById('message-bytes').textContent.trim();
    if (!encoded) return;
    const bytes = Uint8Array.from(atob(encoded), c => c.charCodeAt(0));
    advert.memory.set(bytes.subarray(0, advert._advert_message_capacity()), advert._advert_message());
    if (!advert._advert_load_message(bytes.length)) console.error('advert: the page\'s message bytes are not a message');
  }

  function start() {
    load_message();
    image = new ImageData(new Uint8ClampedArray(advert.memory.buffer, advert._advert_picture(), width * height * 4),
                          width, height);
    place();
    window.addEventListener('resize', place);
    const frame = new URLSearchParams(location.search).get('frame');
    if (frame !== null && /^\d{1,9}$/.test(frame)) {
      advert._advert_show_frame(Number(frame));
      show_picture();
      return;
    }
    window.addEventListener('keydown', key_down);
    window.addEventListener('pointerdown', pointer_down);
    window.addEventListener('dblclick', toggle_full_screen);
    document.addEventListener('visibilitychange', () => { resume = true; });
    start_button.addEventListener('click', () => {
      if (state === 'still') begin();
    });
    if (window.matchMedia && matchMedia('(prefers-reduced-motion: reduce)').matches) show_still();
    else begin();
  }

  // The module travels inside this page, gzipped.
  async function instantiate(imports, receive) {
    const packed = Uint8Array.from(atob('@WASM@'), c => c.charCodeAt(0));
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
    const bytes = await new Response(stream).arrayBuffer();
    const { instance } = await WebAssembly.instantiate(bytes, imports);
    const memory = Object.values(instance.exports).find(e => e instanceof WebAssembly.Memory);
    advert.memory = new Uint8Array(memory.buffer);
    receive(instance);
  }

  // Without WebAssembly the compiler's glue code stops before it asks for
  // the module: the visitor learns why from the page, not the console alone.
  const missing = missing_features();
  if (missing.length) show_hint(`${text('unsupported')} ${missing.join(', ')}.`);

  advert = {
    instantiateWasm: (imports, receive) => {
      if (missing.length) return {};
      instantiate(imports, receive).catch(error => {
        show_hint(text('failed'));
        console.error(error);
      });
      return {};
    },
    onRuntimeInitialized: start,
  };
  return advert;
})();

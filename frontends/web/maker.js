// SPDX-License-Identifier: MIT
// The maker's side: the board's text in an editor, checked as it is typed
// by the reader that --message uses and made into advert-export's files by
// the same code (the maker's module, maker_main.cpp); the preview is the
// filled page itself (advert.html with the text), run in a frame, whose
// module also gives board.png and the screen that the ANSI art is made of.
'use strict';
(() => {
  const $ = id => document.getElementById(id);
  const editor = $('text');
  const backdrop = $('backdrop');
  const problems = $('problems');
  const why = $('why');
  const lang = $('lang');
  const preview = $('preview');
  const buttons = document.querySelectorAll('[data-download]');
  const draft_key = 'advert-maker-draft';
  const ui_key = 'advert-maker-language';
  const fragment_key = 'draft=';
  // board.png: the bands in their steady shapes, the frame of the page's still picture.
  const still_frame = @STILL_FRAME@;
  const width = 640;
  const height = 480;
  // How long the typing must stop before the preview starts again.
  const settle_ms = 600;

  const texts = {
    fi: {
      title: 'Mainoksen tekijä: oman purkkisi mainos',
      ui: 'Kieli',
      intro: 'Kirjoita purkkisi teksti, katso mainos ja lataa se DOS-ohjelmana, verkkosivuna, tekstinä, kuvana tai ANSI-taiteena, jota purkit näyttävät soittajilleen. Kaikki tehdään tässä selaimessa.',
      text: 'Teksti: rivi 1 jää tyhjäksi, sen alle 29 riviä, enintään 80 merkkiä (viimeinen enintään 65)',
      place: (line, column) => `Rivi ${line} (näytön rivi ${line - 1}), sarake ${column}`,
      goto: 'Siirry virheen kohtaan',
      open: 'Avaa tekstitiedosto',
      utf8: name => `${name} luettiin UTF-8-tekstinä.`,
      cp437: name => `${name} ei ole UTF-8-tekstiä: se luettiin koodisivun 437 tekstinä, kuten vanhat purkkien tiedostot, ja tiedoston loppumerkki (1Ah) ja kaikki sen jälkeinen (SAUCE) jätettiin pois.`,
      preview: 'Esikatselu (alkaa alusta, kun kirjoittaminen pysähtyy)',
      downloads: 'Lataukset',
      lang: 'Tekstin kieli (kielikoodi, esim. fi tai en-GB; tyhjä: kuten komentorivillä)',
      bad_lang: 'Ei kielikoodi: anna esimerkiksi fi, en-GB tai sv-FI.',
      why: 'Mitään ei voi ladata, ennen kuin tekstin virhe on korjattu.',
      why_lang: 'Sivua ei voi ladata, ennen kuin kielikoodi on korjattu.',
      too_big: 'Tällä tekstillä sivu kasvaisi yli kokorajansa.',
      loops: 'Silmukat videona tai animaationa tekee vain advert-export: tallenna board.txt ja aja',
      copy: 'Kopioi komennot',
      copied: 'Kopioitu.',
      commands: 'Komennot',
      draft: 'Luonnos',
      kept: 'Luonnos säilyy tässä selaimessa, vaikka sivu suljetaan.',
      link: 'Linkki tähän luonnokseen',
      'link-out': 'Linkki (lähetä se toiselle):',
      failed: 'Tekijää ei voitu käynnistää: tämä selain ei tue WebAssemblyä tai DecompressionStreamia.',
    },
    en: {
      title: 'The advert maker: your board\'s own advertisement',
      ui: 'Language',
      intro: 'Type your board\'s text, watch the advertisement and download it as a DOS program, a web page, a text, a picture or the ANSI art that boards show their callers. It is all made here, in this browser.',
      text: 'Text: line 1 stays blank, then 29 lines of at most 80 characters (the last at most 65)',
      place: (line, column) => `Line ${line} (screen row ${line - 1}), column ${column}`,
      goto: 'Go to the problem',
      open: 'Open a text file',
      utf8: name => `${name} was read as UTF-8 text.`,
      cp437: name => `${name} is not UTF-8 text: it was read as code page 437, as old board files are, and its end-of-file mark (1Ah) and everything after it (SAUCE) left out.`,
      preview: 'Preview (starts again when the typing stops)',
      downloads: 'Downloads',
      lang: 'The text\'s language (a language tag such as fi or en-GB; empty: as the command line does)',
      bad_lang: 'Not a language tag: give one such as fi, en-GB or sv-FI.',
      why: 'Nothing can be downloaded while the text has a problem.',
      why_lang: 'The page cannot be downloaded while the language tag is wrong.',
      too_big: 'With this text the page would grow over its size limit.',
      loops: 'Loops as videos or animations only advert-export makes: save board.txt and run',
      copy: 'Copy the commands',
      copied: 'Copied.',
      commands: 'Commands',
      draft: 'Draft',
      kept: 'The draft is kept in this browser, even when the page is closed.',
      link: 'Link to this draft',
      'link-out': 'The link (send it to someone):',
      failed: 'The maker could not start: this browser lacks WebAssembly or DecompressionStream.',
    },
  };
  let words = texts.en;

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  let maker;
  let advert_page;
  // The text as the reader took it (board.txt), or null while it is refused.
  let board_text = null;
  // The program's own text, as the reader takes it.
  let stock_text;
  // The file last opened, while the reader took it: its text and when it was last changed.
  let opened = null;
  let problem = null;
  let lang_ok = true;
  let preview_timer = 0;

  async function gunzip(encoded) {
    const packed = Uint8Array.from(atob(encoded), c => c.charCodeAt(0));
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  function put(bytes) {
    const at = maker.maker_input(bytes.length);
    new Uint8Array(maker.memory.buffer, at, bytes.length).set(bytes);
  }

  function output() {
    return new Uint8Array(maker.memory.buffer, maker.maker_output(), maker.maker_output_length()).slice();
  }

  function speak(language) {
    words = texts[language];
    document.documentElement.lang = language;
    $('ui').value = language;
    document.title = words.title;
    for (const element of document.querySelectorAll('[data-text]')) element.textContent = words[element.dataset.text];
    show_place();
    show_state();
  }

  // Where the cursor stands: its line and column as the reader counts them.
  function show_place() {
    const before = editor.value.slice(0, editor.selectionStart);
    const line_start = before.lastIndexOf('\n') + 1;
    const line = before.split('\n').length;
    $('place').textContent = words.place(line, [...before.slice(line_start)].length + 1);
  }

  // The text's index of LINE:COLUMN, both counted from 1.
  function index_of(line, column) {
    const lines = editor.value.split('\n');
    let at = 0;
    for (let n = 1; n < line && n <= lines.length; ++n) at += lines[n - 1].length + 1;
    const row = [...(lines[line - 1] || '')];
    return Math.min(at + row.slice(0, column - 1).join('').length, editor.value.length);
  }

  // The problem's place, marked behind the editor.
  function mark() {
    backdrop.textContent = '';
    if (!problem) return;
    const at = index_of(problem.line, problem.column);
    const value = editor.value;
    const end = at < value.length && value[at] !== '\n' ? at + [...value.slice(at, at + 2)][0].length : at;
    const marked = document.createElement('mark');
    marked.textContent = end > at ? value.slice(at, end) : ' ';
    backdrop.append(value.slice(0, at), marked, value.slice(end) + '\n');
    backdrop.scrollTop = editor.scrollTop;
    backdrop.scrollLeft = editor.scrollLeft;
  }

  function show_state() {
    const blocked = board_text === null;
    for (const button of buttons)
      button.disabled = blocked || (button.dataset.download === 'html' && !lang_ok);
    why.textContent = blocked ? words.why : lang_ok ? '' : words.why_lang;
    $('lang-note').textContent = lang_ok ? '' : words.bad_lang;
    $('goto').hidden = !problem;
  }

  // Reads the bytes as the reader does; what it takes is the text from now on.
  function check_bytes(bytes, cp437) {
    put(bytes);
    const taken = maker.maker_check(cp437 ? 1 : 0);
    const said = decoder.decode(output());
    board_text = taken ? said : null;
    const place = taken ? null : /^(\d+):(\d+): /.exec(said);
    problem = place ? { line: Number(place[1]), column: Number(place[2]) } : null;
    // Unchanged words are not announced again.
    const shown = taken ? '' : said;
    if (problems.textContent !== shown) problems.textContent = shown;
    return taken;
  }

  function check() {
    check_bytes(encoder.encode(editor.value), false);
    mark();
    show_state();
    clearTimeout(preview_timer);
    if (board_text !== null) preview_timer = setTimeout(show_preview, settle_ms);
  }

  function check_lang() {
    const tag = lang.value.trim();
    put(encoder.encode(tag));
    lang_ok = !tag || maker.maker_is_language_tag() === 1;
    show_state();
  }

  // advert.html with the text and the language, as advert-export writes it; null when it cannot be.
  function board_page() {
    const tag = encoder.encode(lang_ok ? lang.value.trim() : '');
    const input = new Uint8Array(advert_page.length + tag.length);
    input.set(advert_page);
    input.set(tag, advert_page.length);
    put(input);
    return maker.maker_page(tag.length) ? output() : null;
  }

  function show_preview() {
    const page = board_page();
    if (page) preview.srcdoc = decoder.decode(page);
  }

  function save(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // The filled page's own module, started in a frame of its own: `use` gets
  // it once the page has started, and the frame goes when it is done.
  function with_page_module(page, use) {
    return new Promise((resolve, reject) => {
      const frame = document.createElement('iframe');
      frame.tabIndex = -1;
      frame.setAttribute('aria-hidden', 'true');
      frame.style.cssText = `position: fixed; left: -${2 * width}px; top: 0; width: ${width}px; height: ${height}px`;
      const started = Date.now();
      const wait = () => {
        const window = frame.contentWindow;
        const canvas = window && window.document.getElementById('screen');
        const module = window && window.Module;
        // The page has started once it has placed its picture, with the text loaded.
        if (canvas && canvas.style.width && module && module.memory) {
          try {
            resolve(use(module));
          } catch (error) {
            reject(error);
          }
          frame.remove();
        } else if (Date.now() - started > 20000) {
          frame.remove();
          reject(new Error('the page did not start'));
        } else {
          setTimeout(wait, 20);
        }
      };
      frame.srcdoc = decoder.decode(page);
      document.body.append(frame);
      setTimeout(wait, 20);
    });
  }

  // The still frame of the filled page's module.
  function still_picture(page) {
    return with_page_module(page, module => {
      module._advert_show_frame(still_frame);
      const at = module._advert_picture();
      const pixels = new Uint8ClampedArray(module.memory.buffer.slice(at, at + width * height * 4));
      const canvas_2d = document.createElement('canvas');
      canvas_2d.width = width;
      canvas_2d.height = height;
      canvas_2d.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
      return new Promise(resolve => canvas_2d.toBlob(resolve, 'image/png'));
    });
  }

  // CCYYMMDD, as SAUCE dates a file, of a time in this browser's local time.
  function sauce_date(time) {
    const date = new Date(time);
    return String(date.getFullYear()).padStart(4, '0') + String(date.getMonth() + 1).padStart(2, '0') +
      String(date.getDate()).padStart(2, '0');
  }

  // The .ans's date, as advert-export dates the text: the opened file's while
  // its text stands as it was read, the build's (empty) for the program's own
  // text, else today's, the date of a board.txt saved now.
  function text_date() {
    if (opened && board_text === opened.text) return sauce_date(opened.time);
    return board_text === stock_text ? '' : sauce_date(Date.now());
  }

  // BOARD.ANS or board.utf8ans of the still frame: the filled page's module
  // runs it, and the maker's module makes the file of its screen.
  function ansi_art(page, kind) {
    return with_page_module(page, module => {
      const size = maker.maker_screen_size();
      const screen = new Uint8Array(module.memory.buffer, module._advert_screen(still_frame), size);
      new Uint8Array(maker.memory.buffer, maker.maker_screen(), size).set(screen);
      if (kind === 'ans') {
        put(encoder.encode(text_date()));
        maker.maker_ans();
      } else {
        maker.maker_utf8ans();
      }
      return output();
    });
  }

  async function download(kind) {
    if (board_text === null) return;
    if (kind === 'com') {
      maker.maker_program();
      save('BOARD.COM', output(), 'application/octet-stream');
    } else if (kind === 'txt') {
      save('board.txt', encoder.encode(board_text), 'text/plain');
    } else {
      const page = board_page();
      if (!page) {
        why.textContent = words.too_big;
        return;
      }
      if (kind === 'html') save('board.html', page, 'text/html');
      else if (kind === 'png') save('board.png', await still_picture(page), 'image/png');
      else if (kind === 'ans') save('BOARD.ANS', await ansi_art(page, kind), 'application/octet-stream');
      else save('board.utf8ans', await ansi_art(page, kind), 'text/plain');
    }
  }

  // A file opened or dropped: UTF-8 as the reader reads it; any other is an
  // old board's, in code page 437.
  async function open_file(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    put(bytes);
    const cp437 = maker.maker_likely_cp437() === 1;
    let shown;
    opened = null;
    if (check_bytes(bytes, cp437)) {
      shown = board_text;
      opened = { text: board_text, time: file.lastModified };
    } else {
      put(bytes);
      maker.maker_decoded(cp437 ? 1 : 0);
      shown = decoder.decode(output());
    }
    editor.value = shown.replace(/\r\n?/g, '\n');
    $('opened').textContent = (cp437 ? words.cp437 : words.utf8)(file.name);
    keep();
    check();
  }

  function keep() {
    // A link in the address stands for the draft as it was: edited, the kept draft is the newer.
    if (location.hash.startsWith('#' + fragment_key)) history.replaceState(null, '', location.href.split('#')[0]);
    try {
      localStorage.setItem(draft_key, editor.value);
    } catch (error) {
      // A browser that keeps nothing (private windows, file:// in some) still makes adverts.
    }
  }

  function to_base64url(bytes) {
    let binary = '';
    for (const byte of bytes) binary += String.fromCharCode(byte);
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function from_base64url(text) {
    return Uint8Array.from(atob(text.replace(/-/g, '+').replace(/_/g, '/')), c => c.charCodeAt(0));
  }

  // The draft: the one in the address, else the one kept, else the program's own text.
  function first_draft() {
    const fragment = location.hash.slice(1);
    if (fragment.startsWith(fragment_key)) {
      try {
        return new TextDecoder('utf-8', { fatal: true }).decode(from_base64url(fragment.slice(fragment_key.length)));
      } catch (error) {
        // Not a draft: the kept one, or the stock text.
      }
    }
    let kept = null;
    try {
      kept = localStorage.getItem(draft_key);
    } catch (error) {
      // Nothing kept.
    }
    if (kept !== null) return kept;
    return stock_text;
  }

  function link() {
    const address = location.href.split('#')[0] + '#' + fragment_key + to_base64url(encoder.encode(editor.value));
    history.replaceState(null, '', address);
    $('link-out').value = address;
    $('link-out').select();
  }

  function show_commands() {
    $('commands').textContent = ['mp4', 'webm', 'gif', 'webp']
      .map(extension => `advert-export --message board.txt --loop -o board.${extension}`).join('\n');
  }

  function go_to_problem() {
    if (!problem) return;
    const at = index_of(problem.line, problem.column);
    editor.focus();
    editor.setSelectionRange(at, at);
    show_place();
  }

  function language_asked() {
    try {
      const kept = localStorage.getItem(ui_key);
      if (kept in texts) return kept;
    } catch (error) {
      // Nothing kept.
    }
    const asked = (navigator.languages || [navigator.language || '']).find(l => /^(fi|en)\b/i.test(l)) || 'en';
    return asked.slice(0, 2).toLowerCase();
  }

  async function start() {
    speak(language_asked());
    if (typeof WebAssembly !== 'object' || typeof DecompressionStream !== 'function') {
      problems.textContent = words.failed;
      return;
    }
    const module_bytes = await gunzip('@WASM@');
    advert_page = await gunzip('@PAGE@');
    const { instance } = await WebAssembly.instantiate(module_bytes, {
      wasi_snapshot_preview1: { proc_exit: code => { throw new Error(`the maker's module ended (${code})`); } },
    });
    maker = instance.exports;
    if (maker._initialize) maker._initialize();
    maker.maker_stock_text();
    stock_text = decoder.decode(output());

    editor.value = first_draft();
    show_commands();
    editor.addEventListener('input', () => {
      keep();
      check();
      show_place();
    });
    for (const event of ['keyup', 'click', 'select', 'focus']) editor.addEventListener(event, show_place);
    editor.addEventListener('scroll', () => {
      backdrop.scrollTop = editor.scrollTop;
      backdrop.scrollLeft = editor.scrollLeft;
    });
    lang.addEventListener('input', () => {
      check_lang();
      clearTimeout(preview_timer);
      if (board_text !== null) preview_timer = setTimeout(show_preview, settle_ms);
    });
    $('ui').addEventListener('change', () => {
      try {
        localStorage.setItem(ui_key, $('ui').value);
      } catch (error) {
        // The choice holds for this visit.
      }
      speak($('ui').value);
    });
    for (const button of buttons) button.addEventListener('click', () => download(button.dataset.download));
    $('goto').addEventListener('click', go_to_problem);
    $('link').addEventListener('click', link);
    $('copy').addEventListener('click', () => {
      // Where the page may not write the clipboard, the commands stand selected, to copy by hand.
      const range = document.createRange();
      range.selectNodeContents($('commands'));
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      if (navigator.clipboard)
        navigator.clipboard.writeText($('commands').textContent).then(() => { why.textContent = words.copied; }, () => {});
    });
    $('open').addEventListener('change', () => {
      const file = $('open').files[0];
      if (file) open_file(file);
    });
    const edit = $('edit');
    edit.addEventListener('dragover', event => {
      event.preventDefault();
      edit.classList.add('drop');
    });
    edit.addEventListener('dragleave', () => edit.classList.remove('drop'));
    edit.addEventListener('drop', event => {
      event.preventDefault();
      edit.classList.remove('drop');
      const file = event.dataTransfer.files[0];
      if (file) open_file(file);
    });
    check_lang();
    check();
    show_place();
    document.body.dataset.ready = 'true';
  }

  start().catch(error => {
    problems.textContent = words.failed;
    console.error(error);
  });
})();

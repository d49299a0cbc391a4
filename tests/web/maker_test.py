#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""maker.html in headless Chromium, one case a run, against this build's advert-export.

usage: maker_test.py CASE --maker maker.html --page advert.html --export advert-export
                     --picture-frame N [--screenshot PICTURE.png]

Cases: downloads (the files of a typed text equal advert-export's, board.png and the ANSI art their frame N;
--screenshot keeps a picture of the maker), ansi (the stock text's ANSI art), refusals (the reader's words for bad texts, and no download), open (files
through #open: UTF-8 with a byte order mark and CR LF, code page 437 with an end-of-file mark and
SAUCE), keyboard (every control labelled and reached by Tab), draft (kept over a reload, and the link to it in a fresh profile; advert.html ignores the
address's fragment), requests (nothing but itself), size. Exits 77 (skipped) when the pages have not
been built.
"""
import argparse
import base64
import io
import os
import pathlib
import subprocess
import sys
import tempfile
import time
from datetime import date, datetime

from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from web_page_test import SKIPPED, browser, check, fail, page_url, png_rgb, requests_of, wait_for

LIMIT = 96 * 1024
READY = "return document.body.dataset.ready === 'true'"
LAST_LINE = "\n" * 29
PREVIEW_RUNNING = """const f = document.getElementById('preview').contentDocument;
                     const c = f && f.getElementById('screen');
                     return c && Number(c.dataset.frame) >= 30"""
KINDS = {"com": "BOARD.COM", "html": "board.html", "txt": "board.txt", "png": "board.png", "ans": "BOARD.ANS",
         "utf8ans": "board.utf8ans"}
# Where a .ans's SAUCE record (its last 128 bytes) has its date: after
# "SAUCE00", the title, the author and the group.
SAUCE_DATE = slice(-128 + 7 + 35 + 20 + 20, -128 + 7 + 35 + 20 + 20 + 8)

# Box drawing, shades, Greek and a row of the full 80 columns.
BOARD = "\n".join([
    "",
    "╔" + "═" * 78 + "╗",
    ("║ ░▒▓█ Punainen Kaista BBS ▓▒░  αßΓπΣσµτΦΘΩδ"
     " ∞ ± ½ °  Työtä & <b>tovereille</b>").ljust(79) + "║",
    "╚" + "═" * 78 + "╝",
    "",
    "  ┌──┬──┐  ▄▄▀▀  Node 1: 09-123 4567   Node 2: 09-123 4568",
    "  └──┴──┘  PC / Amiga / C-64 / Atari ST / MSX",
]) + "\n"
assert len(BOARD.split("\n")[2]) == 80


def start(driver, url):
    driver.get(url)
    wait_for(driver, READY, "the maker to start")


def set_text(driver, text):
    driver.execute_script("""const t = document.getElementById('text');
                             t.value = arguments[0];
                             t.dispatchEvent(new Event('input'));""", text)


def state(driver):
    return driver.execute_script("""return {
        problems: document.getElementById('problems').textContent,
        disabled: [...document.querySelectorAll('[data-download]')].filter(b => b.disabled).map(b => b.dataset.download),
        why: document.getElementById('why').textContent,
        marked: (document.querySelector('#backdrop mark') || {}).textContent || null};""")


def export(args, *arguments):
    subprocess.run([args.export, *arguments], check=True)


def exported_message(args, path, encoding=None):
    """What advert-export says of the text file at `path`, without the name it gives it."""
    options = ["--message-encoding", encoding] if encoding else []
    result = subprocess.run([args.export, "--message", path, *options, "-o", path + ".com"], capture_output=True,
                            text=True)
    if result.returncode == 0:
        return None
    said = result.stderr.strip()
    if not said.startswith(path + ":"):
        fail(f"advert-export's refusal does not name the file: {said!r}")
    return said[len(path) + 1:]


def allow_downloads(driver, folder):
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder})


def download(driver, folder, kind):
    """Clicks the button of `kind` and returns the bytes of the file that it saves."""
    path = pathlib.Path(folder, KINDS[kind])
    if path.exists():
        path.unlink()
    driver.find_element("css selector", f'[data-download="{kind}"]').click()
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if path.exists() and not any(name.endswith(".crdownload") for name in os.listdir(folder)):
            time.sleep(0.1)
            return path.read_bytes()
        time.sleep(0.05)
    fail(f"no {path.name} was saved ({os.listdir(folder)})")


def sauce_date(ans):
    """The date of a .ans's SAUCE record."""
    check(ans[-128:-121] == b"SAUCE00", "the .ans ends with a SAUCE record")
    return datetime.strptime(ans[SAUCE_DATE].decode("ascii"), "%Y%m%d").date()


def download_ansi(args, driver, folder, options, typed):
    """BOARD.ANS and board.utf8ans equal what advert-export writes of frame N
    with `options`. A typed text is dated the day it is downloaded (the file
    named in `options` is given that day); another, by its file."""
    reference = pathlib.Path(folder, "reference")
    before = date.today()
    ans = download(driver, folder, "ans")
    if typed:
        day = sauce_date(ans)
        check(day in (before, date.today()), f"a typed text's BOARD.ANS is dated the day it is made ({day})")
        noon = datetime(day.year, day.month, day.day, 12).timestamp()
        os.utime(options[options.index("--message") + 1], (noon, noon))
    frame = ["--frame", str(args.picture_frame)]
    export(args, *options, *frame, "-o", str(reference / "BOARD.ANS"))
    export(args, *options, *frame, "-o", str(reference / "board.utf8ans"))
    check(ans == (reference / "BOARD.ANS").read_bytes(), "BOARD.ANS is advert-export's, byte for byte")
    check(download(driver, folder, "utf8ans") == (reference / "board.utf8ans").read_bytes(),
          "board.utf8ans is advert-export's, byte for byte")


def equal_downloads(args, driver, folder, source, lang, encoding=None, typed=True):
    """The downloads equal what advert-export writes from `source`."""
    options = ["--message", source] + (["--message-encoding", encoding] if encoding else [])
    reference = pathlib.Path(folder, "reference")
    reference.mkdir(exist_ok=True)
    export(args, *options, "-o", str(reference / "BOARD.COM"))
    export(args, *options, *(["--lang", lang] if lang else []), "-o", str(reference / "board.html"))
    export(args, *options, "--frame", str(args.picture_frame), "-o", str(reference / "board.png"))
    said = f"(--lang {lang})" if lang else "(no --lang)"
    for kind in ("com", "html"):
        got = download(driver, folder, kind)
        check(got == (reference / KINDS[kind]).read_bytes(), f"{KINDS[kind]} is advert-export's, byte for byte {said}")
    text = download(driver, folder, "txt")
    (reference / "board.txt").write_bytes(text)
    export(args, "--message", str(reference / "board.txt"), "-o", str(reference / "again.com"))
    check((reference / "again.com").read_bytes() == (reference / "BOARD.COM").read_bytes(),
          "board.txt reads back to the same program")
    check(text.endswith(b"\n") and b"\r" not in text and text.decode("utf-8").split("\n")[0] == "",
          "board.txt is UTF-8 rows with LF, row 0 blank")
    with Image.open(io.BytesIO(download(driver, folder, "png"))) as picture:
        check(picture.format == "PNG" and picture.getextrema()[-1] == (255, 255) if picture.mode == "RGBA" else True,
              f"board.png is a PNG, opaque ({picture.mode})")
        size, pixels = picture.size, picture.convert("RGB").tobytes()
    expected_size, expected = png_rgb(str(reference / "board.png"))
    wrong = sum(1 for i in range(0, len(expected), 3) if pixels[i:i + 3] != expected[i:i + 3])
    check(size == expected_size and wrong == 0, f"board.png is frame {args.picture_frame}, pixel for pixel ({wrong} differ)")
    download_ansi(args, driver, folder, options, typed)
    return text


def case_downloads(args):
    with tempfile.TemporaryDirectory(prefix="advert-maker-") as folder, browser() as driver:
        allow_downloads(driver, folder)
        start(driver, page_url(args.maker))
        source = os.path.join(folder, "typed.txt")
        # Most of it set, the last row typed key by key.
        typed = "  Soita nyt!"
        set_text(driver, BOARD)
        editor = driver.find_element("id", "text")
        editor.click()
        driver.execute_script("const t = arguments[0]; t.setSelectionRange(t.value.length, t.value.length);", editor)
        editor.send_keys(typed)
        check(driver.execute_script("return document.getElementById('text').value") == BOARD + typed,
              "the text typed stands in the editor")
        pathlib.Path(source).write_text(BOARD + typed, encoding="utf-8")
        place = driver.find_element("id", "place").text
        check("8" in place and str(len(typed) + 1) in place, f"the cursor's place is shown ({place!r})")
        check(state(driver)["problems"] == "" and not state(driver)["disabled"], "a good text: no problem, downloads on")
        for lang in ("", "fi", "en-GB"):
            lang_field = driver.find_element("id", "lang")
            lang_field.clear()
            if lang:
                lang_field.send_keys(lang)
            equal_downloads(args, driver, folder, source, lang)
        wait_for(driver, PREVIEW_RUNNING, "the preview to run")
        if args.screenshot:
            driver.set_window_size(1500, 1150)
            driver.execute_script("document.activeElement.blur(); window.scrollTo(0, 0)")
            time.sleep(0.5)
            driver.save_screenshot(args.screenshot)
        commands = driver.find_element("id", "commands").text.split("\n")
        check([c.split()[-1] for c in commands] == ["board.mp4", "board.webm", "board.gif", "board.webp"] and
              all(c.startswith("advert-export --message board.txt --loop -o ") for c in commands),
              f"the loops' command lines stand ready ({commands})")

        # Finnish: the page, its labels and its reasons.
        driver.execute_script("const s = document.getElementById('ui'); s.value = 'fi'; s.dispatchEvent(new Event('change'))")
        lang_of, label = driver.execute_script(
            "return [document.documentElement.lang, document.querySelector('label[for=open]').textContent]")
        check(lang_of == "fi" and label == "Avaa tekstitiedosto", f"in Finnish: <html lang={lang_of}>, {label!r}")
        set_text(driver, "\nA$B")
        check(state(driver)["why"].startswith("Mitään ei voi ladata"), f"the reason in Finnish ({state(driver)['why']!r})")
        driver.execute_script("const s = document.getElementById('ui'); s.value = 'en'; s.dispatchEvent(new Event('change'))")
        check(driver.execute_script("return document.documentElement.lang") == "en", "and back in English")


# Texts that the reader refuses, as the command line's tests have them (the
# cases that an editor can hold: no NUL, no lone CR, no invalid UTF-8).
BAD = [
    "\n Price 5$ a month\n",
    LAST_LINE + "   $",
    "\n 5 \u20AC\n",
    "\n a\tb\n",
    "\n \x1B[31mred\n",
    "\n a\x1A",
    "\n a\x7F\n",
    "\n \u2302\n",
    "\n \u0085\n",
    "\n \u263A\n",
    "\n \uFEFF\n",
    "Toverit!\n",
    "   x\n",
    "\n" + "x" * 81 + "\n",
    "\n" + "\u00E4" * 81,
    LAST_LINE + "x" * 66,
    LAST_LINE + "\n\n",
    LAST_LINE + "x\nx",
]


def case_ansi(args):
    """The stock text's ANSI art, as the maker starts, equals advert-export's
    without --message: both dated by their builds (the web build's may be
    another day's), the rest byte for byte."""
    with tempfile.TemporaryDirectory(prefix="advert-maker-") as folder, browser() as driver:
        allow_downloads(driver, folder)
        start(driver, page_url(args.maker))
        frame = ["--frame", str(args.picture_frame)]
        export(args, *frame, "-o", os.path.join(folder, "stock.ans"))
        export(args, *frame, "-o", os.path.join(folder, "stock.utf8ans"))
        expected = pathlib.Path(folder, "stock.ans").read_bytes()
        for language in ("fi", "en"):
            driver.execute_script("const s = document.getElementById('ui'); s.value = arguments[0];"
                                  "s.dispatchEvent(new Event('change'))", language)
            ans = download(driver, folder, "ans")
            day = sauce_date(ans)
            check(day <= date.today(), f"the stock BOARD.ANS has the build's date ({day})")
            check(ans[:SAUCE_DATE.start] + expected[SAUCE_DATE] + ans[SAUCE_DATE.stop:] == expected,
                  f"the stock BOARD.ANS is advert-export's, but for the build's date (in {language})")
            check(download(driver, folder, "utf8ans") == pathlib.Path(folder, "stock.utf8ans").read_bytes(),
                  f"the stock board.utf8ans is advert-export's, byte for byte (in {language})")


def case_refusals(args):
    with tempfile.TemporaryDirectory(prefix="advert-maker-") as folder, browser() as driver:
        start(driver, page_url(args.maker))
        path = os.path.join(folder, "bad.txt")
        for text in BAD:
            pathlib.Path(path).write_text(text, encoding="utf-8")
            expected = exported_message(args, path)
            if expected is None:
                fail(f"advert-export takes {text!r}")
            set_text(driver, text)
            seen = state(driver)
            check(seen["problems"] == expected, f"{expected[:60]!r}...: the page says what advert-export says")
            check(sorted(seen["disabled"]) == sorted(KINDS) and seen["why"],
                  f"nothing can be downloaded, and the page says why ({seen['why']!r})")
            check(seen["marked"] is not None, f"the place is marked in the editor ({seen['marked']!r})")
        live = driver.execute_script("const p = document.getElementById('problems');"
                                     "return [p.tagName, p.getAttribute('aria-live')]")
        check(live == ["OUTPUT", "polite"], f"the problems are an <output> read out politely ({live})")
        set_text(driver, "\n Hei!\n")
        seen = state(driver)
        check(seen["problems"] == "" and not seen["disabled"] and seen["marked"] is None,
              "a good text after a bad one clears them")
        set_text(driver, "\nok")
        lang_field = driver.find_element("id", "lang")
        lang_field.send_keys("not a tag")
        check(state(driver)["disabled"] == ["html"], "a wrong language tag holds back the page alone")


SAUCE = b"SAUCE00" + b"Punainen Kaista".ljust(35) + b" " * 20 + b" " * 20 + b"19940101" + bytes(22)


def case_open(args):
    with tempfile.TemporaryDirectory(prefix="advert-maker-") as folder, browser() as driver:
        allow_downloads(driver, folder)
        start(driver, page_url(args.maker))
        opener = driver.find_element("id", "open")

        utf8 = os.path.join(folder, "utf8.txt")
        pathlib.Path(utf8).write_bytes(b"\xef\xbb\xbf" + BOARD.replace("\n", "\r\n").encode("utf-8"))
        opener.send_keys(utf8)
        wait_for(driver, "return document.getElementById('opened').textContent !== ''", "the file to open")
        value = driver.execute_script("return document.getElementById('text').value")
        check(value.rstrip("\n") == BOARD.rstrip("\n"), "a UTF-8 file with a BOM and CR LF shows as its rows")
        check(state(driver)["problems"] == "", "and the reader takes it")

        # Dropped on the editor.
        driver.execute_script("""document.getElementById('opened').textContent = '';
            const bytes = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0));
            const files = new DataTransfer();
            files.items.add(new File([bytes], 'dropped.txt'));
            document.getElementById('edit').dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true}));""",
                              base64.b64encode("\n Pudotettu \u2593\n".encode("utf-8")).decode("ascii"))
        wait_for(driver, "return document.getElementById('opened').textContent !== ''", "the dropped file to open")
        value = driver.execute_script("return document.getElementById('text').value")
        check(value == "\n Pudotettu \u2593\n", f"a file dropped on the editor opens ({value!r})")

        # The board in code page 437's bytes, as an old board's file, with an
        # end-of-file mark and a SAUCE record after it.
        cp437 = os.path.join(folder, "cp437.ans")
        pathlib.Path(cp437).write_bytes(BOARD.encode("cp437") + b"\x1a" + SAUCE)
        # Changed on a day long past: its BOARD.ANS has that day, not the day it is opened.
        old = datetime(1994, 5, 1, 12).timestamp()
        os.utime(cp437, (old, old))
        driver.execute_script("document.getElementById('opened').textContent = ''")
        opener.send_keys(cp437)
        wait_for(driver, "return document.getElementById('opened').textContent !== ''", "the file to open")
        said = driver.find_element("id", "opened").text
        check("437" in said and "1Ah" in said, f"the page says it read code page 437 ({said!r})")
        value = driver.execute_script("return document.getElementById('text').value")
        check(value.rstrip("\n") == BOARD.rstrip("\n"), "its text shows as Unicode, without the SAUCE record")
        equal_downloads(args, driver, folder, cp437, "", encoding="cp437", typed=False)
        check(sauce_date(download(driver, folder, "ans")) == date(1994, 5, 1), "BOARD.ANS has the file's date")

        # A code page 437 file that the reader refuses: its text shows all the same, with the problem.
        refused = os.path.join(folder, "refused.ans")
        pathlib.Path(refused).write_bytes(b"\n Hinta 5$ kuussa, \x84\x94\x1a" + SAUCE)
        driver.execute_script("document.getElementById('opened').textContent = ''")
        opener.send_keys(refused)
        wait_for(driver, "return document.getElementById('opened').textContent !== ''", "the file to open")
        value = driver.execute_script("return document.getElementById('text').value")
        expected = exported_message(args, refused, encoding="cp437")
        check(value == "\n Hinta 5$ kuussa, \u00e4\u00f6", f"a refused file shows as read ({value!r})")
        check(state(driver)["problems"] == expected and state(driver)["disabled"],
              f"with advert-export's words, and no download ({expected!r})")


def case_draft(args):
    text = "\n Luonnos: ╔═╗ αß ░▒▓\n"
    with browser() as driver:
        start(driver, page_url(args.maker))
        set_text(driver, text)
        driver.refresh()
        wait_for(driver, READY, "the maker to start again")
        check(driver.execute_script("return document.getElementById('text').value") == text, "a reload keeps the draft")
        driver.find_element("id", "link").click()
        link = driver.find_element("id", "link-out").get_attribute("value")
        check("#draft=" in link, f"the link carries the draft in its fragment ({link[:80]}...)")
    with browser() as driver:
        start(driver, link)
        check(driver.execute_script("return document.getElementById('text').value") == text,
              "the link opens the same draft in a fresh profile")
        set_text(driver, text + " Muokattu\n")
        driver.refresh()
        wait_for(driver, READY, "the maker to start again")
        check(driver.execute_script("return document.getElementById('text').value") == text + " Muokattu\n",
              "edited after the link, a reload keeps the edited draft")
        fragment = link.split("#", 1)[1]
        driver.get(page_url(args.page) + "#" + fragment)
        wait_for(driver, "return Number(document.getElementById('screen').dataset.frame) >= 1", "advert.html to run")
        stock = driver.execute_script("return document.getElementById('message').textContent")
        check("Luonnos" not in stock and "Toverit" in stock, "advert.html ignores the fragment: it shows its own text")


def case_keyboard(args):
    """Every control is reached by Tab alone and has a name that a screen reader reads."""
    with browser() as driver:
        start(driver, page_url(args.maker))
        controls = driver.execute_script("""
            return [...document.querySelectorAll('button:not([hidden]), input, select, textarea')].map(c => {
              const label = c.id && document.querySelector(`label[for="${c.id}"]`);
              return [c.id || c.dataset.download, ((label && label.textContent) || c.textContent).trim()];
            });""")
        check(len(controls) >= 10 and all(name for _, name in controls), f"each control has a label {controls}")
        driver.execute_script("document.activeElement.blur()")
        reached = []
        for _ in range(40):
            ActionChains(driver).send_keys(Keys.TAB).perform()
            focused = driver.execute_script(
                "const a = document.activeElement; return a.id || (a.dataset && a.dataset.download) || a.tagName")
            if focused not in reached:
                reached.append(focused)
        missing = [c for c, _ in controls if c not in reached]
        check(not missing, f"Tab reaches every control ({missing} not)")
        check("preview" not in reached, "the preview takes no focus from the keyboard")


def case_requests(args):
    with browser(performance_log=True) as driver:
        url = page_url(args.maker)
        requests_of(driver, ())
        start(driver, url)
        wait_for(driver, PREVIEW_RUNNING, "the preview to run")
        set_text(driver, "\n Hei!\n")
        time.sleep(1.5)
        urls = requests_of(driver, (url, "about:srcdoc"))
        check(url in urls, f"{url} is requested")
        others = [u for u in urls if u != url and not u.startswith("data:")]
        check(not others, f"the maker requests nothing but itself {others}")


def case_size(args):
    size = os.path.getsize(args.maker)
    check(size <= LIMIT, f"maker.html is {size} bytes, at most {LIMIT}")
    site = pathlib.Path(args.maker).parent / "site" / "maker.html"
    check(site.read_bytes() == pathlib.Path(args.maker).read_bytes(), f"{site} is the maker")


CASES = {
    "downloads": case_downloads,
    "ansi": case_ansi,
    "refusals": case_refusals,
    "open": case_open,
    "draft": case_draft,
    "keyboard": case_keyboard,
    "requests": case_requests,
    "size": case_size,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--maker", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--export", required=True)
    parser.add_argument("--picture-frame", type=int, required=True)
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    for page in (args.maker, args.page):
        if not os.path.exists(page):
            print(f"skipped: {page} has not been built (cmake --preset web && cmake --build --preset web)")
            sys.exit(SKIPPED)
    CASES[args.case](args)


if __name__ == "__main__":
    main()

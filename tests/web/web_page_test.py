#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""advert.html in headless Chromium, one case a run.

usage: web_page_test.py CASE --page advert.html --export advert-export --message-bytes message_bytes
                         --picture-frame N [--board-text BOARD.txt]

Cases: frames, live-timing, keys, requests, text, hidden, tap, layout, board (the page that
advert-export writes with the board's text of BOARD.txt), reduced-motion, hint, unsupported,
icon. Exits 77 (skipped) when the page has not been built.
"""
import argparse
import base64
import contextlib
import functools
import http.server
import io
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

SKIPPED = 77
WIDTH, HEIGHT = 640, 480
RETRACES_PER_MS = 60000 / 1001 / 1000


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)
    print("ok: " + message)


@contextlib.contextmanager
def browser(performance_log=False, extra_arguments=()):
    profile = tempfile.mkdtemp(prefix="advert-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    arguments = [
        "--headless=new", "--disable-gpu", "--window-size=1400,1100", "--user-data-dir=" + profile,
        # Nothing of its own on the network, so that every request seen is the page's.
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--no-first-run", "--disable-quic", "--no-default-browser-check",
        "--disable-features=Translate,OptimizationHints,MediaRouter",
    ]
    if os.geteuid() == 0:
        arguments.append("--no-sandbox")  # Chromium refuses to run as root otherwise
    arguments += extra_arguments
    for argument in arguments:
        options.add_argument(argument)
    if performance_log:
        options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                              options=options)
    try:
        driver.set_page_load_timeout(30)
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def wait_for(driver, script, what, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.05)
    fail("timed out waiting for " + what)


def canvas_attribute(driver, name):
    return driver.execute_script(f"return document.getElementById('screen').getAttribute('{name}')")


def canvas_rgb(driver):
    """The canvas's pixels, RGB, row by row."""
    encoded = driver.execute_script("""
        const c = document.getElementById('screen');
        const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let s = '';
        for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        return btoa(s);""")
    rgba = base64.b64decode(encoded)
    if len(rgba) != WIDTH * HEIGHT * 4:
        fail(f"canvas holds {len(rgba)} bytes, not 640x480 RGBA")
    rgb = bytearray(WIDTH * HEIGHT * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = rgba[0::4], rgba[1::4], rgba[2::4]
    return bytes(rgb)


def png_rgb(path):
    """Size and pixels (bytes R, G, B) of an 8-bit RGB PNG (a file, or its bytes)."""
    with Image.open(io.BytesIO(path) if isinstance(path, bytes) else path) as picture:
        if picture.format != "PNG" or picture.mode != "RGB":
            fail(f"{'the icon' if isinstance(path, bytes) else path}: not an 8-bit RGB PNG")
        return picture.size, picture.tobytes()


def page_url(page, query=""):
    return pathlib.Path(page).resolve().as_uri() + query


def export_rgb(args, frame):
    """advert-export's picture of `frame`, RGB."""
    with tempfile.TemporaryDirectory(prefix="advert-frame-") as scratch:
        png = os.path.join(scratch, f"{frame}.png")
        subprocess.run([args.export, "--frame", str(frame), "-o", png], check=True)
        size, rgb = png_rgb(png)
    if size != (WIDTH, HEIGHT):
        fail(f"advert-export's frame {frame} is {size}")
    return rgb


HINT = """const h = document.getElementById('hint');
          const r = h.getBoundingClientRect();
          return {text: h.textContent, lang: h.lang, seen: r.width > 1 && r.height > 1 && getComputedStyle(h).display !== 'none',
                  rect: [r.left, r.top, r.width, r.height]};"""


def page_text(driver, name):
    """One of the texts that the page says to its visitor, from the set that it speaks."""
    return driver.execute_script(
        "const t = document.getElementById('texts');"
        f"return t.querySelector(`:scope > [lang='${{t.dataset.lang}}'] [data-text=\"{name}\"]`).textContent.trim()")


# The page's hints as a reader would know them, independent of the page: the
# Finnish of the stock page, the English of a page in another language.
RUNNING_HINT = {"fi": "Mikä tahansa näppäin tai napautus lopettaa.", "en": "Any key or a tap ends it."}
NO_SCRIPT = {"fi": "Mainos tarvitsee JavaScriptin.", "en": "The advertisement needs JavaScript."}


# Frames of the start-up, of the transient while the bands leave the initial
# pattern, and of the steady loop (which starts at frame 220).
REFERENCE_FRAMES = [0, 1, 2, 57, 219, 220, 1500]


def case_frames(args):
    scratch = tempfile.mkdtemp(prefix="advert-frames-")
    try:
        with browser() as driver:
            for frame in REFERENCE_FRAMES:
                png = os.path.join(scratch, f"{frame}.png")
                subprocess.run([args.export, "--frame", str(frame), "-o", png], check=True)
                size, expected = png_rgb(png)
                if size != (WIDTH, HEIGHT):
                    fail(f"advert-export's frame {frame} is {size}")
                driver.get(page_url(args.page, f"?frame={frame}"))
                wait_for(driver, f"return document.getElementById('screen').dataset.frame === '{frame}'",
                         f"data-frame={frame}")
                actual = canvas_rgb(driver)
                wrong = sum(1 for i in range(0, len(expected), 3) if actual[i:i + 3] != expected[i:i + 3])
                check(wrong == 0, f"?frame={frame}: the canvas equals advert-export's PNG ({wrong} pixels differ)")
                hint = driver.execute_script(HINT)
                check(not hint["seen"] and not hint["text"], f"?frame={frame}: no hint stands over the picture")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


# Records, after each animation frame callback of the page, the callback's
# time and the frame the canvas shows.
RECORD_ANIMATION_FRAMES = """
  window.__advert_samples = [];
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = callback => request(time => {
    callback(time);
    const canvas = document.getElementById('screen');
    if (canvas && canvas.dataset.frame !== undefined) window.__advert_samples.push([time, Number(canvas.dataset.frame)]);
  });
"""


def case_live_timing(args):
    seconds = 5
    with browser() as driver:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": RECORD_ANIMATION_FRAMES})
        driver.get(page_url(args.page))
        wait_for(driver, "return Number(document.getElementById('screen').dataset.frame) >= 30", "frame 30")
        driver.execute_script("window.__advert_samples = [];")
        time.sleep(seconds)
        samples = driver.execute_script("return window.__advert_samples;")
    check(len(samples) >= seconds * 20, f"{len(samples)} animation frames in {seconds} s")
    (t0, f0), (t1, f1) = samples[0], samples[-1]
    rate = (f1 - f0) / (t1 - t0) * 1000
    check(abs(rate / 59.94 - 1) < 0.01, f"{rate:.3f} steps a second, 59.94 within 1%")
    # The frame shown at time t is the last whose retrace has begun: t times
    # the rate, less a constant. So frame - rate * t stays within a window
    # one frame wide, unless a retrace was missed or one too many stepped.
    residuals = [f - t * RETRACES_PER_MS for t, f in samples]
    spread = max(residuals) - min(residuals)
    check(spread < 1 + 1e-6, f"every animation frame shows the frame its time asks for (spread {spread:.4f} < 1)")
    steps = [b[1] - a[1] for a, b in zip(samples, samples[1:])]
    check(min(steps) >= 0, "the frames never go back")


def case_keys(args):
    state = "return document.getElementById('screen').dataset.state || ''"
    frame = "return Number(document.getElementById('screen').dataset.frame)"
    with browser() as driver:
        driver.get(page_url(args.page))
        wait_for(driver, frame + " >= 10", "frame 10")
        actions = ActionChains(driver)
        for modifier in (Keys.SHIFT, Keys.CONTROL, Keys.ALT):
            actions.key_down(modifier).pause(0.05).key_up(modifier).pause(0.05)
        actions.perform()
        before = driver.execute_script(frame)
        time.sleep(0.5)
        check(driver.execute_script(state) == "", "Shift, Ctrl and Alt alone do not end it")
        check(driver.execute_script(frame) > before, "the animation goes on after them")

        ActionChains(driver).send_keys("a").perform()
        wait_for(driver, state + " === 'ended'", "data-state=ended after a key", timeout=5)
        check(True, "a key ends it")
        picture = canvas_rgb(driver)
        check(picture == bytes(len(picture)), "after the end the canvas shows the empty text screen (black)")

        # The ending key, held on, repeats: that starts nothing.
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyDown", "code": "KeyA", "key": "a", "text": "a",
                                                          "windowsVirtualKeyCode": 65, "autoRepeat": True})
        time.sleep(0.3)
        check(driver.execute_script(state) == "ended", "a key's repeat after the end does not start it again")

        ActionChains(driver).send_keys(" ").perform()
        wait_for(driver, state + " === ''", "a new start after a key", timeout=5)
        wait_for(driver, frame + " >= 5", "frames after the new start")
        check(True, "a key after the end starts it again")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def requests_of(driver, documents):
    """URLs that the documents `documents` asked for since the last call."""
    urls = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent" and message["params"].get("documentURL") in documents:
            urls.append(message["params"]["request"]["url"])
    return urls


def case_requests(args):
    scratch = tempfile.mkdtemp(prefix="advert-site-")
    page_name = os.path.basename(args.page)
    # The folder that the README serves holds the page and the maker alone.
    site = pathlib.Path(args.page).parent / "site"
    check(sorted(os.listdir(site)) == sorted([page_name, "maker.html"]),
          f"{site} holds {page_name} and maker.html alone ({sorted(os.listdir(site))})")
    check((site / page_name).read_bytes() == pathlib.Path(args.page).read_bytes(), f"{site / page_name} is the page")
    shutil.copy(args.page, os.path.join(scratch, page_name))
    pathlib.Path(scratch, "embed.html").write_text(
        f'<!doctype html><title>embed</title><link rel="icon" href="data:,"><iframe src="{page_name}" width="320" height="240" '
        'allow="fullscreen"></iframe>\n')
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=scratch))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/"
    running = "return Number(document.getElementById('screen').dataset.frame) >= 30"
    try:
        with browser(performance_log=True) as driver:
            for url in (page_url(args.page), base + page_name):
                requests_of(driver, ())
                driver.get(url)
                wait_for(driver, running, f"frames from {url}")
                time.sleep(0.5)
                urls = requests_of(driver, (url,))
                check(url in urls, f"{url} is requested")
                others = [u for u in urls if u != url and not u.startswith("data:")]
                check(not others, f"from {url} the page requests nothing but itself {others}")

            requests_of(driver, ())
            driver.get(base + "embed.html")
            driver.switch_to.frame(driver.find_element("tag name", "iframe"))
            wait_for(driver, running, "frames inside an iframe")
            size = driver.execute_script("const s = document.getElementById('screen').style; return [s.width, s.height]")
            driver.switch_to.default_content()
            time.sleep(0.5)
            urls = requests_of(driver, (base + "embed.html", base + page_name))
            check(base + page_name in urls, "the iframe requests the page")
            others = [u for u in urls if u not in (base + "embed.html", base + page_name) and not u.startswith("data:")]
            check(not others, f"inside an iframe it requests nothing but itself {others}")
            check(size == ["320px", "240px"], f"inside a 320x240 iframe the picture fits it ({size})")
    finally:
        server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)


def case_text(args):
    message = subprocess.run([args.message_bytes], check=True, capture_output=True).stdout
    check(len(message) == 2307, "the message is 2,307 bytes")
    # As the console lays it out: CR LF, then rows of 80 characters.
    decoded = message.decode("cp437")
    check(decoded.startswith("\r\n"), "the message opens with CR LF")
    body = decoded[2:]
    rows = [body[i:i + 80].rstrip(" ") for i in range(0, len(body), 80)]
    expected = "\n".join(rows)
    with browser() as driver:
        driver.get(page_url(args.page))
        text, lang, rect, title, description = driver.execute_script("""
            const m = document.getElementById('message');
            const r = m.getBoundingClientRect();
            const d = document.querySelector('meta[name=description]');
            return [m.textContent, m.lang, [r.width, r.height], document.title, d && d.content];""")
    check(text == expected, "the hidden text is the message, row by row")
    check(lang == "fi", "it is marked as Finnish")
    check(rect[0] <= 1 and rect[1] <= 1, f"it takes no room on the screen ({rect})")
    check(bool(title) and bool(description), "the page has a title and a description")


def case_hidden(args):
    frame = "return Number(document.getElementById('screen').dataset.frame)"
    with browser() as driver:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.__advert_hidden = 0;
            document.addEventListener('visibilitychange', () => {
              if (document.visibilityState === 'hidden') ++window.__advert_hidden;
            });"""})
        driver.get(page_url(args.page))
        wait_for(driver, frame + " >= 30", "frame 30")
        page = driver.current_window_handle
        before = driver.execute_script(frame)
        driver.switch_to.new_window("tab")
        time.sleep(4)
        driver.close()
        driver.switch_to.window(page)
        after = driver.execute_script(frame)
        check(driver.execute_script("return window.__advert_hidden") >= 1, "the page was hidden")
        # Four seconds hidden are 240 frames on the clock; the rest is the
        # time it was in view while the tabs were switched.
        check(after - before < 180, f"hidden, it computed next to nothing ({after - before} frames)")
        wait_for(driver, f"{frame} >= {after + 30}", "frames back in view")
        check(True, "back in view the animation goes on")


def case_tap(args):
    state = "return document.getElementById('screen').dataset.state || ''"
    frame = "return Number(document.getElementById('screen').dataset.frame)"

    def tap():
        for kind, points in (("touchStart", [{"x": 200, "y": 200}]), ("touchEnd", [])):
            driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    with browser() as driver:
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        driver.get(page_url(args.page))
        wait_for(driver, frame + " >= 10", "frame 10")
        ActionChains(driver).move_to_element(driver.find_element("id", "screen")).click().perform()
        time.sleep(0.3)
        check(driver.execute_script(state) == "", "a click of the mouse does not end it")
        tap()
        wait_for(driver, state + " === 'ended'", "data-state=ended after a tap", timeout=5)
        check(True, "a tap ends it")
        tap()
        wait_for(driver, state + " === ''", "a new start after a tap", timeout=5)
        check(True, "a tap after the end starts it again")


# Viewports in CSS pixels with their device pixel ratio, and where the picture
# stands in device pixels: left, top, width, height.
LAYOUTS = [
    ((1400, 1000, 1), (60, 20, 1280, 960)),     # twice 640x480
    ((1400, 1000, 2), (120, 40, 2560, 1920)),   # four times, in device pixels
    ((1000, 700, 1.5), (110, 45, 1280, 960)),   # twice, at a fractional ratio
    ((640, 480, 1), (0, 0, 640, 480)),          # exactly once
    ((639, 480, 1), (0, 0, 639, 479)),          # too small: scaled down to fit
]


def case_layout(args):
    with browser() as driver:
        driver.get(page_url(args.page))
        for (width, height, ratio), expected in LAYOUTS:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})
            script = """const r = document.getElementById('screen').getBoundingClientRect();
                        return [r.left, r.top, r.width, r.height].map(v => v * devicePixelRatio);"""
            deadline = time.monotonic() + 5
            while True:
                placed = driver.execute_script(script)
                # Layout keeps 1/64 of a CSS pixel; painting snaps to device pixels.
                close = all(abs(a - b) <= ratio / 64 for a, b in zip(placed, expected))
                if close or time.monotonic() > deadline:
                    break
                time.sleep(0.05)
            check(close, f"in {width}x{height} at ratio {ratio} the picture stands at {placed} device pixels")


# Counts what the page's text would run were it taken as markup.
RECORD_ALERTS = """
  window.__advert_alerts = 0;
  window.alert = () => { ++window.__advert_alerts; };
"""


def case_board(args):
    """advert-export --message BOARD.txt -o NAME.html: the picture of the hosted program with that
    text, and the text for screen readers as text, in the language given or in none."""
    lines = [line.rstrip(" ") for line in pathlib.Path(args.board_text).read_text(encoding="utf-8").split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    while lines and not lines[0]:
        lines.pop(0)
    expected_text = "\n".join(lines)
    check("<script>alert(1)</script>" in expected_text, "the board's text has a row with a script element in it")
    limit = 65536
    scratch = tempfile.mkdtemp(prefix="advert-board-")
    try:
        pages = {}
        for lang in (None, "en-GB"):
            page = os.path.join(scratch, f"board-{lang or 'none'}.html")
            command = [args.export, "--message", args.board_text, "-o", page] + (["--lang", lang] if lang else [])
            subprocess.run(command, check=True)
            size = os.path.getsize(page)
            check(size <= limit, f"the page {os.path.basename(page)} is {size} bytes, at most {limit}")
            pages[lang] = page
        frame = 300
        board_png, stock_png = os.path.join(scratch, "board.png"), os.path.join(scratch, "stock.png")
        subprocess.run([args.export, "--message", args.board_text, "--frame", str(frame), "-o", board_png], check=True)
        subprocess.run([args.export, "--frame", str(frame), "-o", stock_png], check=True)
        _, expected = png_rgb(board_png)
        check(expected != png_rgb(stock_png)[1], "the board's text changes the picture")

        with browser() as driver:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": RECORD_ALERTS})
            driver.get(page_url(pages[None], f"?frame={frame}"))
            wait_for(driver, f"return document.getElementById('screen').dataset.frame === '{frame}'",
                     f"data-frame={frame}")
            actual = canvas_rgb(driver)
            wrong = sum(1 for i in range(0, len(expected), 3) if actual[i:i + 3] != expected[i:i + 3])
            check(wrong == 0, f"?frame={frame}: the canvas equals advert-export --message's PNG ({wrong} pixels differ)")

            for lang, page in pages.items():
                driver.get(page_url(page))
                wait_for(driver, "return Number(document.getElementById('screen').dataset.frame) >= 10", "frame 10")
                text, message_lang, children, alerts = driver.execute_script("""
                    const m = document.getElementById('message');
                    return [m.textContent, m.getAttribute('lang'), m.childElementCount, window.__advert_alerts];""")
                check(text == expected_text, f"{os.path.basename(page)}: the hidden text is the board's text, row by row")
                check(children == 0 and alerts == 0, "its markup-like rows are text: no element, nothing ran")
                check(message_lang == (lang or ""), f"its language is {lang or 'none given'} ({message_lang!r})")
                hint = driver.execute_script(HINT)
                page_lang = driver.execute_script("return document.documentElement.lang")
                check(hint["text"] == RUNNING_HINT["en"] and hint["lang"] == "en" and page_lang == "en",
                      f"its hint and the page are in English ({hint['text']!r}, {hint['lang']!r}, <html lang={page_lang!r}>)")

        fi_page = os.path.join(scratch, "board-fi.html")
        subprocess.run([args.export, "--message", args.board_text, "--lang", "fi-FI", "-o", fi_page], check=True)
        with browser() as driver:
            driver.get(page_url(fi_page))
            wait_for(driver, "return document.getElementById('hint').textContent !== ''", "the hint")
            hint = driver.execute_script(HINT)
            check(hint["text"] == RUNNING_HINT["fi"] and hint["lang"] == "fi",
                  f"with --lang fi-FI the hint stays Finnish ({hint['text']!r}, {hint['lang']!r})")
            driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
            for lang, page in ((None, pages[None]), ("fi-FI", fi_page)):
                driver.get(page_url(page))
                shown = [p.text for p in driver.find_elements("css selector", "noscript p") if p.is_displayed()]
                expected = NO_SCRIPT["fi" if lang else "en"]
                check(shown == [expected], f"{os.path.basename(page)}: without JavaScript it says so once, {shown}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def case_reduced_motion(args):
    frame = "return document.getElementById('screen').dataset.frame"
    state = "return document.getElementById('screen').dataset.state || ''"
    button = """const b = document.getElementById('start');
                const r = b.getBoundingClientRect();
                return {seen: !b.hidden && r.width > 1 && r.height > 1, focused: document.activeElement === b,
                        text: b.textContent};"""
    still_frame = args.picture_frame
    still = export_rgb(args, still_frame)

    def tab_and_enter(driver):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        check(driver.execute_script(button)["focused"], "Tab reaches the start button")
        ActionChains(driver).send_keys(Keys.ENTER).perform()

    def key(driver):
        ActionChains(driver).send_keys("a").perform()

    def click_button(driver):
        ActionChains(driver).move_to_element(driver.find_element("id", "start")).click().perform()

    # The ways a visitor asks for the animation.
    asks = [("Tab to the button and Enter", tab_and_enter), ("a key", key), ("a click on the button", click_button)]
    with browser(extra_arguments=["--force-prefers-reduced-motion"]) as driver:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": RECORD_ANIMATION_FRAMES})
        for ask, act in asks:
            driver.get(page_url(args.page))
            wait_for(driver, frame + f" === '{still_frame}'", "the still picture")
            time.sleep(1.5)
            check(driver.execute_script(frame) == str(still_frame) and driver.execute_script(state) == "",
                  f"with reduced motion asked for, the picture stands at frame {still_frame}")
            samples = driver.execute_script("return window.__advert_samples")
            check(all(f == still_frame for _, f in samples), f"no frame advanced ({len(samples)} animation frames seen)")
            check(canvas_rgb(driver) == still, f"the still picture is advert-export's frame {still_frame}")
            shown = driver.execute_script(button)
            check(shown["seen"] and shown["text"] == page_text(driver, "start"), "a start button is in view")
            hint = driver.execute_script(HINT)
            check(hint["seen"] and hint["text"] == page_text(driver, "still") and hint["lang"] == "fi",
                  f"the hint says how to start it, in Finnish ({hint['text']})")
            act(driver)
            number = "return Number(document.getElementById('screen').dataset.frame)"
            wait_for(driver, number + f" < {still_frame}", f"the animation after {ask}", timeout=5)
            wait_for(driver, number + " >= 30", f"frames after {ask}")
            check(not driver.execute_script(button)["seen"], f"{ask} starts the animation; the button is gone")


def case_hint(args):
    frame = "return Number(document.getElementById('screen').dataset.frame)"
    state = "return document.getElementById('screen').dataset.state || ''"
    with browser() as driver:
        driver.get(page_url(args.page))
        wait_for(driver, frame + " >= 1", "the first frame")
        hint = driver.execute_script(HINT)
        check(hint["seen"] and hint["text"] == RUNNING_HINT["fi"] and hint["lang"] == "fi",
              f"at first a hint says what ends it, in Finnish ({hint['text']})")
        wait_for(driver, "const r = document.getElementById('hint').getBoundingClientRect(); "
                 "return r.width <= 1 && r.height <= 1", "the hint to leave the picture", timeout=10)
        check(driver.execute_script(HINT)["text"] == page_text(driver, "running"),
              "then it leaves the picture, its text still in the page")
        ActionChains(driver).send_keys("a").perform()
        wait_for(driver, state + " === 'ended'", "data-state=ended after a key", timeout=5)
        hint = driver.execute_script(HINT)
        check(hint["seen"] and hint["text"] == page_text(driver, "ended"),
              f"after the end it says how to watch again ({hint['text']})")
        ActionChains(driver).move_to_element(driver.find_element("id", "screen")).click().perform()
        wait_for(driver, state + " === ''", "a new start after a click", timeout=5)
        wait_for(driver, frame + " >= 5", "frames after the click")
        check(True, "a click after the end starts it again")


# What a browser may lack, and how the test takes it away before the page runs.
MISSING_FEATURES = [
    ("DecompressionStream", "delete window.DecompressionStream;"),
    ("WebAssembly", "delete window.WebAssembly;"),
    ("WebAssembly exceptions", "WebAssembly.validate = () => false;"),
]


def case_unsupported(args):
    with browser() as driver:
        for feature, removal in MISSING_FEATURES:
            added = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": removal})
            driver.get(page_url(args.page))
            wait_for(driver, f"return document.getElementById('hint').textContent.includes('{feature}')",
                     f"a message naming {feature}", timeout=10)
            hint = driver.execute_script(HINT)
            check(hint["seen"] and hint["text"].startswith(page_text(driver, "unsupported")),
                  f"without {feature} the page says so ({hint['text']})")
            check(hint["rect"][3] < 40, f"on one line ({hint['rect'][3]} pixels high)")
            check(canvas_attribute(driver, "data-frame") is None, "and shows no frame")
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", added)

        driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        driver.get(page_url(args.page))
        shown = [p.text for p in driver.find_elements("css selector", "noscript p") if p.is_displayed()]
        check(shown == [NO_SCRIPT["fi"]], f"without JavaScript the page says so, in Finnish alone ({shown})")


def case_icon(args):
    with browser() as driver:
        driver.get(page_url(args.page))
        href = driver.execute_script("return document.querySelector('link[rel=icon]').href")
    prefix = "data:image/png;base64,"
    check(href.startswith(prefix), "the icon is a PNG inside the page")
    (width, height), icon = png_rgb(base64.b64decode(href[len(prefix):]))
    check(width == height and HEIGHT % width == 0, f"it is square, a whole fraction of 480 ({width}x{height})")
    # The centred square of the picture, each icon pixel the mean of what it covers.
    picture, cell, left = export_rgb(args, args.picture_frame), HEIGHT // width, (WIDTH - HEIGHT) // 2
    worst = 0
    for y in range(width):
        for x in range(width):
            for c in range(3):
                total = sum(picture[(row * WIDTH + left + x * cell + column) * 3 + c]
                            for row in range(y * cell, (y + 1) * cell) for column in range(cell))
                worst = max(worst, abs(icon[(y * width + x) * 3 + c] - total / cell / cell))
    check(worst <= 0.5, f"it is frame {args.picture_frame} at {width}x{width} (worst difference {worst:.2f})")


CASES = {
    "frames": case_frames,
    "live-timing": case_live_timing,
    "keys": case_keys,
    "requests": case_requests,
    "text": case_text,
    "hidden": case_hidden,
    "tap": case_tap,
    "layout": case_layout,
    "board": case_board,
    "reduced-motion": case_reduced_motion,
    "hint": case_hint,
    "unsupported": case_unsupported,
    "icon": case_icon,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--page", required=True)
    parser.add_argument("--export", required=True)
    parser.add_argument("--message-bytes", required=True)
    parser.add_argument("--board-text")
    parser.add_argument("--picture-frame", type=int, required=True,
                        help="the frame of the page's icon and still picture")
    args = parser.parse_args()
    if not os.path.exists(args.page):
        print(f"skipped: {args.page} has not been built (cmake --preset web && cmake --build --preset web)")
        sys.exit(SKIPPED)
    CASES[args.case](args)


if __name__ == "__main__":
    main()

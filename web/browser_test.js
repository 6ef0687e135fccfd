// The browser build in Debian's chromium, as a child uses it: title, index, part 1 of surah 112
// (its first two verses heard on the page's audio output, their completions in the trace), the
// tafsir track and a seek on it, and back to the index. The title and the index are compared
// with the desktop program's screenshots of the same moments.
//
// A scripted run in the page (index.html?script=NAME) writes the same trace lines as the headless
// program does for the same script, tick numbers aside (the page runs on real time).
//
//   LUMISA_SITE=build-web/site LUMISA=build/app/lumisa LUMISA_PACK=build/pack \
//     LUMISA_SCRIPT=build/tests/journeys/parts/part_112_1.lumisa node --test web/browser_test.js
//
// Screenshots are left in LUMISA_SHOTS (default: a temporary folder, printed). The tests' own
// files (scripts, a promotion server) are served from a folder of their own beside the site,
// which stays as a parent would publish it.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert");
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { serve, serveCounted } = require("./serve");
const { launch, traceOf, comparePngs, openPage } = require("./browser");

const site = process.env.LUMISA_SITE;
const lumisa = process.env.LUMISA;
const pack = process.env.LUMISA_PACK;
const scriptFile = process.env.LUMISA_SCRIPT;
const shots = process.env.LUMISA_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), "lumisa-shots-"));
fs.mkdirSync(shots, { recursive: true });
const fixtures = fs.mkdtempSync(path.join(os.tmpdir(), "lumisa-fixtures-"));
const served = [site, fixtures];

// A pixel differs when a channel is off by more than this; the budget is the share of pixels
// that may differ. Text is shaped by Pango on the desktop and by Canvas 2D in the browser, and
// the two filter scaled artwork slightly differently: their edges are what the budget allows.
const kChannelThreshold = 48;
const kPixelBudget = 0.02;
// The index's drag hint (a hand sliding over the strip's lower edge) moves on real time, so its
// corner is left out of the index's comparison.
const kIndexHint = { x: 430, y: 370, w: 240, h: 110 };
// The parental gate's question line. Text is all that is there, so more of it differs between
// Pango and Canvas than elsewhere (2.9 % measured in the same order); its words in the other
// order differ in 9.5 % of it.
const kGateQuestion = { x: 215, y: 160, w: 420, h: 40 };
const kQuestionBudget = 0.05;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// `promise`, or a failure saying what did not come within `ms`.
const within = (promise, ms, what) => Promise.race([promise, sleep(ms).then(() => {
  throw new Error(`${what} did not come within ${ms} ms`);
})]);

// The desktop program's screenshots at the moments the browser's are taken.
function desktopShots() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "lumisa-desktop-"));
  const script = path.join(dir, "shots.lumisa");
  fs.writeFileSync(script, [
    "wait 2", `screenshot ${shots}/desktop-title.png`, "tap button_Start", "wait 30",
    `screenshot ${shots}/desktop-index.png`, ""].join("\n"));
  const gate = path.join(dir, "gate.lumisa");
  fs.writeFileSync(gate, ["wait 2", "tap ourApps1", "wait 2",
                          `screenshot ${shots}/desktop-gate-ar.png`, ""].join("\n"));
  for (const [file, extra] of [[script, []], [gate, ["--lang", "ar"]]]) {
    execFileSync(lumisa, ["--script", file, "--assets", pack, "--seed", "1",
                          "--data-dir", path.join(dir, "data"), ...extra],
                 { env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" },
                   timeout: 60000 });
  }
  return script;
}

// The desktop's script, as the page must be given it: from beside the page, its screenshots
// into the page's own file system.
function desktopScriptBesidePage(script) {
  fs.mkdirSync(path.join(fixtures, "scripts"), { recursive: true });
  const text = fs.readFileSync(script, "utf8").replaceAll(`${shots}/desktop-`, "/");
  fs.writeFileSync(path.join(fixtures, "scripts", "shots.lumisa"), text);
}

async function tap(page, x, y) {
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.up();
}

// As the journeys drag: a press, four moves on the spot (the fourth starts a drag), a move to the
// end and the release there.
async function drag(page, x1, y1, x2, y2) {
  await page.mouse.move(x1, y1);
  await page.mouse.down();
  for (let i = 0; i < 4; i++) {
    await page.mouse.move(x1, y1);
    await sleep(20);
  }
  await page.mouse.move(x2, y2, { steps: 4 });
  await sleep(20);
  await page.mouse.up();
  await sleep(50);
}

// The loudest sample on the page's output since the last call, read from its analyser.
function peak(page) {
  return page.evaluate(() => {
    const analyser = window.Module && window.Module.lumisaAnalyser;
    if (!analyser) return 0;
    const data = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(data);
    return data.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
  });
}

// The share of pixels of two PNG files that differ (in `only`, a rectangle, when given).
async function differingShare(page, a, b, ignore = [], only = null) {
  const leftOut = only ? [{ x: 0, y: 0, w: 850, h: only.y }, { x: 0, y: only.y, w: only.x, h: 480 },
                          { x: only.x + only.w, y: only.y, w: 850, h: 480 },
                          { x: 0, y: only.y + only.h, w: 850, h: 480 }] : [];
  const { differing, compared, error } = await comparePngs(page, a, b, kChannelThreshold,
                                                           [...ignore, ...leftOut]);
  assert.ifError(error);
  return { share: differing / compared, differing, compared };
}

async function expectLikeDesktop(page, name, ignore, only = null, file = null) {
  if (!file) {
    file = path.join(shots, `browser-${name}.png`);
    await page.screenshot({ path: file });
  }
  const { share, differing, compared } = await differingShare(
      page, file, path.join(shots, `desktop-${name}.png`), ignore, only);
  console.log(`${name}: ${differing} of ${compared} pixels differ (${(share * 100).toFixed(2)} %, ` +
              `budget ${kPixelBudget * 100} %)`);
  assert.ok(share <= kPixelBudget, `${name} differs from the desktop's in ${differing} pixels`);
}

before(() => {
  assert.ok(site && lumisa && pack, "LUMISA_SITE, LUMISA and LUMISA_PACK must be set");
  desktopScriptBesidePage(desktopShots());
});

// The site is still what a parent publishes: nothing of the tests was left in it.
after(() => {
  const left = fs.readdirSync(site, { recursive: true })
    .filter((f) => f.endsWith(".lumisa") || f.split(path.sep)[0] === "promo-test");
  fs.rmSync(fixtures, { recursive: true, force: true });
  assert.deepStrictEqual(left, [], "test fixtures in the site folder");
});

test("title, index, surah 112, tafsir seek and back, in chromium", { timeout: 240000 }, async () => {
  assert.ok(site && lumisa && pack, "LUMISA_SITE, LUMISA and LUMISA_PACK must be set");
  console.log(`screenshots in ${shots}`);
  const server = await new Promise((resolve) => serve(served, 0, (s, port) => resolve({ s, port })));
  const browser = await launch();
  try {
    const { page, errors, trace } = await openPage(browser);
    // At the design's size and one pixel a unit, so that both programs draw the same pixels.
    await page.setViewport({ width: 850, height: 480, deviceScaleFactor: 1 });
    await page.goto(`http://127.0.0.1:${server.port}/index.html?seed=1&trace&no-offline`);

    await trace.waitFor("enter TitleScreen title", 30000);
    await sleep(1500);  // the banners' pictures, as the desktop's two ticks and its first frames
    await expectLikeDesktop(page, "title", []);

    await tap(page, 425, 300);  // button_Start
    await trace.waitFor("enter IndexScreen index", 5000);
    await sleep(1000);
    await expectLikeDesktop(page, "index", [kIndexHint]);

    // The strip from -90 to 915 (as the journeys drag it), then surah 112's button.
    await drag(page, 25, 255, 825, 255);
    await drag(page, 25, 255, 230, 255);
    const before = trace.lines.length;
    await tap(page, 235, 325);  // mainBtn35/btn1sub0
    await trace.waitFor("enter SurahScreen surah-112", 5000, before);
    await trace.waitFor("sound-play _001001 0", 5000, before);
    // Heard: the output's samples while the two verses play.
    let loudest = 0;
    const listening = (async () => {
      for (let i = 0; i < 200 && !trace.lines.includes("sound-complete _112001"); i++) {
        loudest = Math.max(loudest, await peak(page));
        await sleep(50);
      }
    })();
    await trace.waitFor("sound-complete _001001", 20000, before);
    await trace.waitFor("sound-play _112001 0", 2000, before);
    await trace.waitFor("sound-complete _112001", 20000, before);
    await listening;
    console.log(`loudest sample while the verses played: ${loudest.toFixed(3)}`);
    assert.ok(loudest > 0.05, `the verses were not heard (loudest sample ${loudest})`);
    await page.screenshot({ path: path.join(shots, "browser-surah-112.png") });

    const atTafsir = trace.lines.length;
    await tap(page, 802, 305);  // B_Tafser
    await trace.waitFor("sound-play T_112_01 0", 5000, atTafsir);
    await sleep(300);
    // Taken on the track at 128 and let go at 500, as in a headless run where the knob, one tick
    // into the 28.4 s track, is taken and the seek lands at 17887.16 ms. The knob keeps its offset
    // from the finger: taken where it starts (the track still being decoded), the seek lands one
    // tick earlier, at 17853.83 ms; taken later on real time, later by that much (about 1 s of
    // the track a second).
    await drag(page, 128, 80, 500, 80);
    await trace.waitFor("sound-stop T_112_01", 5000, atTafsir);
    const seek = await trace.waitFor(/^sound-play T_112_01 [1-9]/, 5000, atTafsir);
    const ms = Number(seek.split(" ")[2]);
    assert.ok(ms >= 17853.8 && ms < 17887.16 + 2500, `the seek went to ${ms} ms`);
    await page.screenshot({ path: path.join(shots, "browser-tafsir.png") });

    const atReturn = trace.lines.length;
    await tap(page, 48, 205);  // button_Return3
    await trace.waitFor("enter IndexScreen index", 5000, atReturn);
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
    server.s.close();
  }
});

test("a script in the page writes the headless program's trace lines", { timeout: 120000 },
     async () => {
  assert.ok(site && lumisa && pack && scriptFile, "LUMISA_SCRIPT must be set too");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "lumisa-script-"));
  const traceFile = path.join(dir, "trace.txt");
  execFileSync(lumisa, ["--headless", "--script", scriptFile, "--trace", traceFile, "--seed", "1",
                        "--assets", pack], { timeout: 60000 });
  const expected = fs.readFileSync(traceFile, "utf8").split("\n").filter((l) => l)
                     .map((l) => l.replace(/^\d+ /, ""));
  fs.rmSync(dir, { recursive: true, force: true });
  assert.ok(expected.includes("enter SurahScreen surah-112"), "the script must reach surah 112");

  // Served beside the page, as a script must be.
  fs.mkdirSync(path.join(fixtures, "scripts"), { recursive: true });
  fs.copyFileSync(scriptFile, path.join(fixtures, "scripts", "journey.lumisa"));
  const server = await new Promise((resolve) => serve(served, 0, (s, port) => resolve({ s, port })));
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const trace = traceOf(page);
    const ended = new Promise((resolve) => page.on("console", (m) => {
      if (m.text().startsWith("lumisa: the script ended")) resolve([trace.lines.length, m.text()]);
    }));
    await page.goto(`http://127.0.0.1:${server.port}/index.html?script=scripts/journey.lumisa` +
                    "&seed=1&no-offline");
    const [count, message] = await ended;
    assert.strictEqual(message, "lumisa: the script ended with status 0");
    assert.deepStrictEqual(trace.lines.slice(0, count), expected);
  } finally {
    await browser.close();
    server.s.close();
  }
});

test("a script's screenshots in the page are the desktop's", { timeout: 60000 }, async () => {
  const server = await new Promise((resolve) => serve(served, 0, (s, port) => resolve({ s, port })));
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 850, height: 480, deviceScaleFactor: 1 });
    const ended = new Promise((resolve) => page.on("console", (m) => {
      if (m.text().startsWith("lumisa: the script ended")) resolve(m.text());
    }));
    await page.goto(`http://127.0.0.1:${server.port}/index.html?script=scripts/shots.lumisa` +
                    "&seed=1&no-offline");
    assert.strictEqual(await ended, "lumisa: the script ended with status 0");
    for (const [name, ignore] of [["title", []], ["index", [kIndexHint]]]) {
      const png = await page.evaluate((f) => window.Module.lumisaScreenshots[f], `/${name}.png`);
      assert.ok(png, `no screenshot /${name}.png in the page`);
      const file = path.join(shots, `script-${name}.png`);
      fs.writeFileSync(file, Buffer.from(png, "base64"));
      await expectLikeDesktop(page, name, ignore, null, file);
    }
  } finally {
    await browser.close();
    server.s.close();
  }
});

// The gate's question as the page last drew it, and the sum that answers it.
async function gateAnswer(page) {
  const texts = await page.evaluate(() => window.lumisaTexts);
  const question = texts.filter((t) => /\d+\D+\d+/.test(t) && t.includes("+")).pop();
  assert.ok(question, `no question of the gate drawn; texts drawn: ${texts.join(" | ")}`);
  const [, a, b] = question.match(/(\d+)\D+(\d+)/);
  return String(Number(a) + Number(b));
}

// The gate's keypad: 1 to 5 on its first row, 6 to 9 and 0 on its second.
function gateKey(digit) {
  const i = (Number(digit) + 9) % 10;
  return [277 + 74 * (i % 5), i < 5 ? 275 : 349];
}

test("a first visit and a reload: the pack fetched once, the store kept; touch, Arabic, links " +
     "and downloads", { timeout: 120000 }, async () => {
  // The promotion server beside the page: slot 1 links to a page of this server, slot 2 to an
  // address that is no web address.
  const promo = path.join(fixtures, "promo-test", "drive");
  fs.mkdirSync(promo, { recursive: true });
  const server = await serveCounted(served);
  const requests = server.requests;
  const origin = `http://127.0.0.1:${server.port}`;
  const landing = `${origin}/promo-test/landing.html`;
  fs.writeFileSync(path.join(promo, "1.txt"), landing);
  fs.writeFileSync(path.join(promo, "2.txt"), "javascript:alert(1)");
  fs.copyFileSync(path.join(__dirname, "..", "assets", "promo-sample", "drive", "1.jpg"),
                  path.join(promo, "1.jpg"));
  fs.writeFileSync(path.join(fixtures, "promo-test", "landing.html"), "<title>landing</title>\n");
  const browser = await launch();
  try {
    const { page, errors, trace } = await openPage(browser);
    // Every text the page lays out, for the gate's question.
    await page.evaluateOnNewDocument(() => {
      window.lumisaTexts = [];
      let lumisa;
      Object.defineProperty(window, "Module", { configurable: true, get: () => this.__m, set: (m) => {
        this.__m = m;
        Object.defineProperty(m, "lumisa", { configurable: true, get: () => lumisa, set: (l) => {
          const draw = l.drawText;
          l.drawText = (json, ...rest) => {
            window.lumisaTexts.push(JSON.parse(json).runs.map((r) => r.text).join(""));
            return draw(json, ...rest);
          };
          lumisa = l;
        } });
      } });
    });
    await page.setViewport({ width: 850, height: 480, deviceScaleFactor: 1, hasTouch: true });
    const url = `${origin}/index.html?seed=1&trace&lang=ar&promo-base=promo-test/`;
    await page.goto(url);
    await trace.waitFor("enter TitleScreen title", 30000);
    await sleep(1500);

    // A finger, not the mouse: the developer page's button asks the gate, in Arabic.
    await page.touchscreen.tap(600, 310);  // ourApps1
    await trace.waitFor("log parental gate: asked", 5000);
    await sleep(500);
    const gateShot = path.join(shots, "browser-gate-ar.png");
    await page.screenshot({ path: gateShot });
    // Right to left as on the desktop: the line's first word rightmost, its numbers in order.
    const asked = await differingShare(page, gateShot, path.join(shots, "desktop-gate-ar.png"), [],
                                       kGateQuestion);
    console.log(`gate question: ${asked.differing} of ${asked.compared} pixels differ`);
    assert.ok(asked.share <= kQuestionBudget,
              `the Arabic question is not laid out as on the desktop (${asked.differing} pixels)`);
    const question = (await page.evaluate(() => window.lumisaTexts))
      .filter((t) => t.includes("+")).pop() || "";
    assert.match(question, /^[\u0600-\u06ff].* \d+ \+ \d+/, "the question is not the Arabic one");
    await page.touchscreen.tap(621, 124);  // gateClose
    await trace.waitFor("log parental gate: closed", 5000);

    // The index by touch; the exit panel's downloads through the page's fetch.
    await page.touchscreen.tap(425, 300);  // button_Start
    await trace.waitFor("enter IndexScreen index", 5000);
    await trace.waitFor(`http-get ${origin}/promo-test/drive/1.jpg`, 5000);
    await sleep(1000);
    const before = path.join(shots, "visit-index-before.png");
    await page.screenshot({ path: before });
    const atDrag = trace.lines.length;
    await drag(page, 25, 255, 500, 255);
    const moved = await trace.waitFor(/^store-write repe3_ BL_Quran /, 5000, atDrag);
    await sleep(1000);
    const after = path.join(shots, "visit-index-after.png");
    await page.screenshot({ path: after });
    const dragged = await differingShare(page, before, after, [kIndexHint]);
    assert.ok(dragged.share > 0.1, `the strip did not move (${dragged.differing} pixels)`);

    await page.keyboard.press("Escape");  // the exit panel, mirrored in Arabic
    await trace.waitFor("add image1Ax promo_image_1 550 308", 10000, 0);
    await sleep(500);  // the panel's opening
    // Slot 1: past the gate, a new page at the slot's address.
    const opened = new Promise((resolve) => browser.once("targetcreated", resolve));
    await page.touchscreen.tap(625, 355);  // demo1Ax (its corner at 550 308, read from the right)
    await trace.waitFor("log parental gate: asked", 5000, trace.lines.length - 1);
    await sleep(300);
    for (const digit of await gateAnswer(page)) await page.touchscreen.tap(...gateKey(digit));
    await trace.waitFor(`url ${landing}`, 5000);
    const target = await within(opened, 5000, "a new page");
    assert.strictEqual(target.url(), landing);
    // Back to the app's page (a page behind another takes no touches).
    await (await target.page())?.close();
    await page.bringToFront();
    // Slot 2: refused, and no page opens.
    let another = null;
    browser.once("targetcreated", (t) => { another = t.url(); });
    const atSlot2 = trace.lines.length;
    await page.touchscreen.tap(425, 355);  // demo2Ax
    await trace.waitFor("url-refused javascript:alert(1)", 5000, atSlot2);
    await sleep(500);
    assert.strictEqual(another, null, `a page opened at ${another}`);
    // Refused at once: no gate for an address that could not be opened anyway.
    assert.ok(!trace.lines.slice(atSlot2).includes("log parental gate: asked"));
    await page.touchscreen.tap(470, 178);  // button_No, on the right in Arabic

    // Kept: the pack in the worker's cache, the store in IndexedDB (written every 2 s).
    await within(page.evaluate(async () => {
      for (;;) {
        const names = await caches.keys();
        const cache = names.length ? await caches.open(names[0]) : null;
        if (cache && await cache.match("lumisa.data")) return;
        await new Promise((r) => setTimeout(r, 100));
      }
    }), 10000, "the pack in the cache");
    await sleep(2500);
    const atReload = trace.lines.length;
    await page.reload();
    await trace.waitFor("enter TitleScreen title", 30000, atReload);
    await page.touchscreen.tap(425, 300);  // button_Start
    await trace.waitFor("enter IndexScreen index", 5000, atReload);
    await sleep(1000);
    const reloaded = path.join(shots, "visit-index-reloaded.png");
    await page.screenshot({ path: reloaded });
    // The strip alone (the banner's promotion is drawn anew by each visit).
    const kept = await differingShare(page, after, reloaded, [], { x: 0, y: 110, w: 850, h: 280 });
    assert.ok(kept.share <= kPixelBudget,
              `the strip was not kept at ${moved} (${kept.differing} pixels differ)`);
    assert.strictEqual(requests["/lumisa.data"], 1, "the pack was fetched more than once");
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
    server.s.close();
  }
});

// Addresses a person may type or a link may carry, with values the option parser refuses: the
// page starts all the same, leaves the value out (a language tag: its language) and says so on
// the console. `language` is the store's line for a language asked for, or null when none is.
test("an address with a refused value starts the page, with a warning", { timeout: 120000 },
     async () => {
  const server = await new Promise((resolve) => serve(served, 0, (s, port) => resolve({ s, port })));
  const origin = `http://127.0.0.1:${server.port}`;
  const cases = [
    { query: "lang=en-US", warning: /--lang: "en-US".*taking en/, language: 0 },
    { query: "lang=ar-EG", warning: /--lang: "ar-EG".*taking ar/, language: 1 },
    { query: "lang=FR", warning: /--lang: "FR".*taking fr/, language: 2 },
    { query: "lang=zz", warning: /--lang: "zz".*starting without it/, language: null },
    { query: "seed=-1", warning: /--seed: "-1".*starting without it/, language: null },
    // The user part leaves the origin as it is, so the same-origin check alone let it through.
    { query: `promo-base=${encodeURIComponent(`http://u@127.0.0.1:${server.port}/promo-test/`)}`,
      warning: /promo-base left out/, language: null },
    { query: "script=http://[", warning: /script left out/, language: null },
  ];
  const browser = await launch();
  try {
    for (const c of cases) {
      const { page, errors, trace } = await openPage(browser);
      const warnings = [];
      page.on("console", (m) => { if (m.type() === "warn") warnings.push(m.text()); });
      await page.goto(`${origin}/index.html?${c.query}&trace&no-offline`);
      await trace.waitFor("enter TitleScreen title", 30000);
      assert.ok(warnings.some((w) => c.warning.test(w)),
                `${c.query}: no warning ${c.warning}; warnings: ${warnings.join(" | ")}`);
      const stored = trace.lines.filter((l) => l.startsWith("store-write preferences language"));
      assert.deepStrictEqual(stored, c.language === null ? [] :
                             [`store-write preferences language ${c.language}`], c.query);
      assert.ok(!trace.lines.some((l) => l.startsWith("http-get")), `${c.query}: a request went out`);
      assert.deepStrictEqual(errors, [], c.query);
      await page.close();
    }
  } finally {
    await browser.close();
    server.s.close();
  }
});

// Held upright, a picture over the page asks to turn the tablet; turned, the app is seen again.
test("held upright, the page asks to turn the tablet", { timeout: 60000 }, async () => {
  const server = await new Promise((resolve) => serve(served, 0, (s, port) => resolve({ s, port })));
  const browser = await launch();
  try {
    const { page, errors, trace } = await openPage(browser);
    await page.setViewport({ width: 480, height: 850, deviceScaleFactor: 1, hasTouch: true,
                             isMobile: true });
    await page.goto(`http://127.0.0.1:${server.port}/index.html?trace&no-offline`);
    await trace.waitFor("enter TitleScreen title", 30000);
    const shown = () => page.evaluate(async () => {
      const turn = document.getElementById("turn");
      const picture = turn.querySelector("img");
      await picture.decode();
      const box = picture.getBoundingClientRect();
      return { display: getComputedStyle(turn).display, width: picture.naturalWidth,
               box: { x: box.x, y: box.y, w: box.width, h: box.height } };
    });
    const upright = await shown();
    assert.strictEqual(upright.display, "flex", "the picture is not shown held upright");
    assert.ok(upright.width > 0, "the picture did not load");
    assert.ok(upright.box.w >= 300, `the picture is ${upright.box.w} px wide on a 480 px screen`);
    const file = path.join(shots, "browser-portrait.png");
    await page.screenshot({ path: file });
    // The picture is drawn, in its colours: the arrow's pink and the sky's blue are there.
    const colours = await page.evaluate(async (b64, box) => {
      const image = new Image();
      image.src = "data:image/png;base64," + b64;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const ctx = canvas.getContext("2d");
      ctx.drawImage(image, 0, 0);
      const data = ctx.getImageData(box.x, box.y, box.w, box.h).data;
      let pink = 0, blue = 0;
      for (let i = 0; i < data.length; i += 4) {
        const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
        if (r > 200 && g < 140 && b > 80 && b < 170) pink++;
        if (b > 200 && r < 170 && g > 170) blue++;
      }
      return { pink: pink / (data.length / 4), blue: blue / (data.length / 4) };
    }, fs.readFileSync(file).toString("base64"), upright.box);
    console.log(`portrait picture: ${(colours.pink * 100).toFixed(1)} % pink, ` +
                `${(colours.blue * 100).toFixed(1)} % blue`);
    assert.ok(colours.pink > 0.01 && colours.blue > 0.03, "the picture is not drawn");

    await page.setViewport({ width: 850, height: 480, deviceScaleFactor: 1, hasTouch: true,
                             isMobile: true });
    const turned = await shown();
    assert.strictEqual(turned.display, "none", "the picture stays when the tablet is turned");
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
    server.s.close();
  }
});

// The site as built, copied where a test may change it, and its worker written again as the
// build writes it.
const workerScript = path.join(__dirname, "..", "platform", "web", "service_worker.cmake");
const workerTemplate = path.join(__dirname, "..", "platform", "web", "site", "sw.js.in");
function copySite() {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), "lumisa-site-"));
  fs.cpSync(site, copy, { recursive: true });
  return copy;
}
function writeWorker(dir) {
  execFileSync("cmake", [`-DSITE=${dir}`, `-DTEMPLATE=${workerTemplate}`, "-P", workerScript],
               { timeout: 60000 });
  return fs.readFileSync(path.join(dir, "sw.js"), "utf8");
}
const cacheName = (worker) => worker.match(/const CACHE = "(lumisa-[0-9a-f]+)"/)?.[1];

test("the worker's cache is named after the site's files", { timeout: 60000 }, () => {
  const built = cacheName(fs.readFileSync(path.join(site, "sw.js"), "utf8"));
  assert.ok(built, "no cache name in the built worker");
  const copy = copySite();
  try {
    // A link of the same sources: emscripten writes a new random id of the pack into the loader.
    const loader = path.join(copy, "lumisa.js");
    const text = fs.readFileSync(loader, "utf8");
    assert.match(text, /"package_uuid": *"/);
    fs.writeFileSync(loader, text.replace(/"package_uuid": *"[^"]*"/,
                                          '"package_uuid": "0f1e2d3c-4b5a-4697-8877-665544332211"'));
    assert.strictEqual(cacheName(writeWorker(copy)), built, "the same site, another name");
    // One byte of a font, a file the page fetches itself: a new name.
    const font = path.join(copy, "fonts", "DejaVuSans.ttf");
    const bytes = fs.readFileSync(font);
    bytes[bytes.length - 1] ^= 1;
    fs.writeFileSync(font, bytes);
    const changed = cacheName(writeWorker(copy));
    assert.ok(changed && changed !== built, "a changed font kept the name");
    // A new file: a new name, and the worker keeps it for offline use.
    fs.writeFileSync(path.join(copy, "icons", "extra.png"), "not much");
    const added = writeWorker(copy);
    assert.ok(![built, changed].includes(cacheName(added)), "a new file kept the name");
    // Kept for offline use when the worker installs: every file but the pack (kept when the
    // page first fetches it) and the worker.
    const kept = JSON.parse(added.match(/const FILES = (\[.*\]);/)[1]);
    for (const name of ["./", "index.html", "lumisa.wasm", "turn.svg", "icons/extra.png"])
      assert.ok(kept.includes(name), `${name} is not kept`);
    assert.ok(!kept.includes("lumisa.data") && !kept.includes("sw.js"), kept.join(" "));
  } finally {
    fs.rmSync(copy, { recursive: true, force: true });
  }
});

// A device that visited a site takes its changed files at its next visits: the visit after the
// change finds the new worker, which fetches the new files and drops the old cache; the one
// after runs on them.
test("a changed site reaches a device that visited it", { timeout: 120000 }, async () => {
  const copy = copySite();
  const server = await serveCounted(copy);
  const origin = `http://127.0.0.1:${server.port}`;
  const browser = await launch();
  try {
    const { page, errors, trace } = await openPage(browser);
    await page.setViewport({ width: 850, height: 480, deviceScaleFactor: 1 });
    await page.goto(`${origin}/index.html?trace`);
    await trace.waitFor("enter TitleScreen title", 30000);
    const cachesNow = () => page.evaluate(async () => {
      const names = await caches.keys();
      const held = await Promise.all(names.map(async (n) =>
        Boolean(await (await caches.open(n)).match("lumisa.data"))));
      return { names, held };
    });
    const first = cacheName(fs.readFileSync(path.join(copy, "sw.js"), "utf8"));
    await within((async () => {
      while (!(await cachesNow()).held.includes(true)) await sleep(100);
    })(), 10000, "the pack in the cache");
    assert.deepStrictEqual((await cachesNow()).names, [first]);

    // The site changes: its page gains a line.
    const marker = '<meta name="lumisa-test-edition" content="2">';
    const html = path.join(copy, "index.html");
    fs.writeFileSync(html, fs.readFileSync(html, "utf8").replace("<head>", `<head>\n${marker}`));
    const second = cacheName(writeWorker(copy));
    assert.notStrictEqual(second, first);

    const atSecond = trace.lines.length;
    await page.reload();
    await trace.waitFor("enter TitleScreen title", 30000, atSecond);
    await within((async () => {
      for (;;) {
        const { names } = await cachesNow();
        if (names.length === 1 && names[0] === second) return;
        await sleep(100);
      }
    })(), 20000, `the cache ${second} alone`);

    const atThird = trace.lines.length;
    await page.reload();
    await trace.waitFor("enter TitleScreen title", 30000, atThird);
    assert.ok(await page.evaluate(() =>
      document.querySelector('meta[name="lumisa-test-edition"]') !== null), "the old page again");
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null));
    // The pack was the same: taken over from the old cache, not fetched again.
    assert.deepStrictEqual(await cachesNow(), { names: [second], held: [true] });
    assert.strictEqual(server.requests["/lumisa.data"], 1, "the same pack was fetched again");

    // A changed pack (one byte near its end, in a sound) is fetched again, by the visit after
    // the one that finds it.
    const data = path.join(copy, "lumisa.data");
    const bytes = fs.readFileSync(data);
    bytes[bytes.length - 100] ^= 1;
    fs.writeFileSync(data, bytes);
    const third = cacheName(writeWorker(copy));
    const atFourth = trace.lines.length;
    await page.reload();
    await trace.waitFor("enter TitleScreen title", 30000, atFourth);
    await within((async () => {
      for (;;) {
        const { names } = await cachesNow();
        if (names.length === 1 && names[0] === third) return;
        await sleep(100);
      }
    })(), 20000, `the cache ${third} alone`);
    const atFifth = trace.lines.length;
    await page.reload();
    await trace.waitFor("enter TitleScreen title", 30000, atFifth);
    assert.strictEqual(server.requests["/lumisa.data"], 2, "the changed pack was not fetched");
    await within((async () => {
      while (!(await cachesNow()).held.includes(true)) await sleep(100);
    })(), 10000, "the changed pack in the cache");
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
    server.s.close();
    fs.rmSync(copy, { recursive: true, force: true });
  }
});

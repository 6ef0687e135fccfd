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
// Screenshots are left in LUMISA_SHOTS (default: a temporary folder, printed).
"use strict";
const { test, before } = require("node:test");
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
function desktopScriptInSite(script) {
  fs.mkdirSync(path.join(site, "scripts"), { recursive: true });
  const text = fs.readFileSync(script, "utf8").replaceAll(`${shots}/desktop-`, "/");
  fs.writeFileSync(path.join(site, "scripts", "shots.lumisa"), text);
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
  desktopScriptInSite(desktopShots());
});

test("title, index, surah 112, tafsir seek and back, in chromium", { timeout: 240000 }, async () => {
  assert.ok(site && lumisa && pack, "LUMISA_SITE, LUMISA and LUMISA_PACK must be set");
  console.log(`screenshots in ${shots}`);
  const server = await new Promise((resolve) => serve(site, 0, (s, port) => resolve({ s, port })));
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
  fs.mkdirSync(path.join(site, "scripts"), { recursive: true });
  fs.copyFileSync(scriptFile, path.join(site, "scripts", "journey.lumisa"));
  const server = await new Promise((resolve) => serve(site, 0, (s, port) => resolve({ s, port })));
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
  const server = await new Promise((resolve) => serve(site, 0, (s, port) => resolve({ s, port })));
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
  const promo = path.join(site, "promo-test", "drive");
  fs.mkdirSync(promo, { recursive: true });
  const server = await serveCounted(site);
  const requests = server.requests;
  const origin = `http://127.0.0.1:${server.port}`;
  const landing = `${origin}/promo-test/landing.html`;
  fs.writeFileSync(path.join(promo, "1.txt"), landing);
  fs.writeFileSync(path.join(promo, "2.txt"), "javascript:alert(1)");
  fs.copyFileSync(path.join(__dirname, "..", "assets", "promo-sample", "drive", "1.jpg"),
                  path.join(promo, "1.jpg"));
  fs.writeFileSync(path.join(site, "promo-test", "landing.html"), "<title>landing</title>\n");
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

    await page.keyboard.press("Escape");  // the exit panel
    await trace.waitFor("add image1Ax promo_image_1 150 308", 10000, 0);
    await sleep(500);  // the panel's opening
    // Slot 1: past the gate, a new page at the slot's address.
    const opened = new Promise((resolve) => browser.once("targetcreated", resolve));
    await page.touchscreen.tap(225, 355);  // demo1Ax (its corner at 150 308)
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
    await page.touchscreen.tap(380, 178);  // button_No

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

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
const { test } = require("node:test");
const assert = require("node:assert");
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { serve } = require("./serve");
const { launch, traceOf, comparePngs } = require("./browser");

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

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The desktop program's screenshots at the moments the browser's are taken.
function desktopShots() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "lumisa-desktop-"));
  const script = path.join(dir, "shots.lumisa");
  fs.writeFileSync(script, [
    "wait 2", `screenshot ${shots}/desktop-title.png`, "tap button_Start", "wait 30",
    `screenshot ${shots}/desktop-index.png`, ""].join("\n"));
  execFileSync(lumisa, ["--script", script, "--assets", pack, "--seed", "1",
                        "--data-dir", path.join(dir, "data")],
               { env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" },
                 timeout: 60000 });
  fs.rmSync(dir, { recursive: true, force: true });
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

async function expectLikeDesktop(page, name, ignore) {
  const file = path.join(shots, `browser-${name}.png`);
  await page.screenshot({ path: file });
  const { differing, compared, error } = await comparePngs(
      page, file, path.join(shots, `desktop-${name}.png`), kChannelThreshold, ignore);
  assert.ifError(error);
  const share = differing / compared;
  console.log(`${name}: ${differing} of ${compared} pixels differ (${(share * 100).toFixed(2)} %, ` +
              `budget ${kPixelBudget * 100} %)`);
  assert.ok(share <= kPixelBudget, `${name} differs from the desktop's in ${differing} pixels`);
}

test("title, index, surah 112, tafsir seek and back, in chromium", { timeout: 240000 }, async () => {
  assert.ok(site && lumisa && pack, "LUMISA_SITE, LUMISA and LUMISA_PACK must be set");
  console.log(`screenshots in ${shots}`);
  desktopShots();
  const server = await new Promise((resolve) => serve(site, 0, (s, port) => resolve({ s, port })));
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    const trace = traceOf(page);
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

// Figures of the browser build in Debian's headless chromium; prints them, never fails on them.
//
//   LUMISA_SITE=build-web/site node web/page_bench.js
//   (LUMISA_BENCH_TAPS=N: taps of the second figure, default 10; LUMISA_BENCH_LOADS=N: cached
//   loads of the first, default 3; LUMISA_BENCH_PARTS=0: without the memory after all parts,
//   which takes about three minutes)
//
// - the program's size (wasm and script), raw and gzip -9, and the pack's;
// - the first frame of a page whose files are cached (second load, through the service worker),
//   and how often the pack was fetched over the network in the two loads;
// - taps on surahs' buttons to their first verse on the page's output (a person's run), in stages;
// - the page's memory (wasm heap and JS heap) after all 85 parts, one after another;
// - the page at rest (the title, then the index, each still for a while) beside an empty page:
//   the CPU of all the browser's processes, the page's own script time, and the animation
//   frames it asks for a second.
// LUMISA_BENCH_ONLY=idle,taps (any of sizes, first, taps, parts, idle) runs only those.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { serveCounted } = require("./serve");
const { launch, traceOf } = require("./browser");

const site = process.env.LUMISA_SITE;
// The benchmark's script is served beside the page from a folder of its own, not the site's.
const fixtures = fs.mkdtempSync(path.join(os.tmpdir(), "lumisa-bench-"));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const mb = (bytes) => (bytes / 1048576).toFixed(2) + " MB";

function sizes() {
  let raw = 0, packed = 0;
  for (const name of ["lumisa.wasm", "lumisa.js"]) {
    const bytes = fs.readFileSync(path.join(site, name));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    console.log(`${name}: ${mb(bytes.length)}, gzip -9 ${mb(gz)}`);
    raw += bytes.length;
    packed += gz;
  }
  console.log(`program (wasm + script): ${mb(raw)}, gzip -9 ${mb(packed)} (at most 3 MB asked)`);
  const data = fs.readFileSync(path.join(site, "lumisa.data"));
  console.log(`pack (lumisa.data): ${mb(data.length)}, gzip -9 ` +
              `${mb(zlib.gzipSync(data, { level: 9 }).length)}`);
}

async function firstFrameAndCache(browser, port, requests) {
  const page = await browser.newPage();
  await page.setViewport({ width: 850, height: 480, deviceScaleFactor: 1 });
  let trace = traceOf(page);
  await page.goto(`http://127.0.0.1:${port}/index.html?trace`);
  await trace.waitFor("enter TitleScreen title", 60000);
  // Until the service worker has cached every file.
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    for (;;) {
      const names = await caches.keys();
      const cache = names.length ? await caches.open(names[0]) : null;
      if (cache && await cache.match("lumisa.data")) return;
      await new Promise((r) => setTimeout(r, 100));
    }
  });
  const loads = [];
  const count = Number(process.env.LUMISA_BENCH_LOADS || 3);
  for (let i = 0; i < count; i++) {
    const again = await browser.newPage();
    await again.setViewport({ width: 850, height: 480, deviceScaleFactor: 1 });
    trace = traceOf(again);
    // The frame after the title's set-up ran, in the page's own time since its navigation began.
    const seen = new Promise((resolve) => again.on("console", async (m) => {
      if (m.text().endsWith("enter TitleScreen title"))
        resolve(await again.evaluate(() => new Promise((r) =>
          requestAnimationFrame(() => r(performance.now())))));
    }));
    await again.goto(`http://127.0.0.1:${port}/index.html?trace`);
    loads.push(await seen);
    await again.close();
  }
  console.log(`first frame of a cached page: ${loads.map((ms) => ms.toFixed(0)).join(", ")} ms ` +
              "(at most 1500 ms asked)");
  console.log(`lumisa.data fetched over the network: ${requests["/lumisa.data"] || 0} time(s) ` +
              `in ${count + 1} loads`);
  await page.close();
}

// Taps on the buttons of surahs 112, 111, 113, 114 and 110 in turn, back to the index after
// each: every tap enters a surah whose verses were not decoded yet, as a child's taps do. No
// interface sounds (they would be heard first). The page times each stage itself: the release;
// the trace's `sound-play _001001 0`; the first block our mixer fills with sound; the first loud
// block on the analyser between the output and the speakers.
async function tapToSound(browser, port) {
  const page = await browser.newPage();
  await page.setViewport({ width: 850, height: 480, deviceScaleFactor: 1 });
  const trace = traceOf(page);
  await page.goto(`http://127.0.0.1:${port}/index.html?trace&no-offline&no-effects`);
  await trace.waitFor("enter TitleScreen title", 60000);
  await page.mouse.click(425, 300);
  await trace.waitFor("enter IndexScreen index", 5000);
  await sleep(500);
  for (const [from, to] of [[25, 825], [25, 230]]) {
    await page.mouse.move(from, 255);
    await page.mouse.down();
    for (let i = 0; i < 4; i++) await page.mouse.move(from, 255);
    await page.mouse.move(to, 255, { steps: 4 });
    await page.mouse.up();
  }
  await sleep(500);
  const buffer = await page.evaluate(() => {
    const bench = window.lumisaBench = { taps: [] };
    const print = console.log.bind(console);
    console.log = (text) => {
      const tap = bench.taps[bench.taps.length - 1];
      if (tap && tap.play === undefined && String(text).endsWith(" sound-play _001001 0"))
        tap.play = performance.now();
      print(text);
    };
    let frames = 0, last = 0;
    bench.blocks = 0;
    bench.late = 0;
    const mix = Module._lumisa_web_mix;
    Module._lumisa_web_mix = (device, out, n) => {
      mix(device, out, n);
      // A block asked for more than two blocks' time after the one before came too late: the
      // output had nothing to play meanwhile.
      const now = performance.now();
      if (last && now - last > 2 * n * 1000 / 48000) bench.late++;
      bench.blocks++;
      last = now;
      frames = n;
      const tap = bench.taps[bench.taps.length - 1];
      if (!tap || tap.play === undefined || tap.mixed !== undefined) return;
      if (HEAP16.subarray(out >> 1, (out >> 1) + 2 * n).some((v) => Math.abs(v) > 300))
        tap.mixed = performance.now();
    };
    document.addEventListener("mouseup", () => { bench.taps.push({ up: performance.now() }); },
                              { capture: true });
    const analyser = Module.lumisaAnalyser;
    const data = new Float32Array(analyser.fftSize);
    const poll = () => {
      analyser.getFloatTimeDomainData(data);
      const tap = bench.taps[bench.taps.length - 1];
      if (tap && tap.mixed !== undefined && tap.heard === undefined &&
          data.some((v) => Math.abs(v) > 0.01))
        tap.heard = performance.now();
      setTimeout(poll, 1);
    };
    poll();
    return new Promise((resolve) => setTimeout(() => resolve(frames), 200));
  });
  const buttons = [[235, 325], [235, 185], [145, 185], [145, 325], [325, 325]];
  const runs = Number(process.env.LUMISA_BENCH_TAPS || 10);
  for (let i = 0; i < runs; i++) {
    const from = trace.lines.length;
    await page.mouse.click(...buttons[i % buttons.length]);
    await trace.waitFor("sound-play _001001 0", 5000, from);
    await sleep(1000);
    await page.mouse.click(48, 205);  // button_Return3 (a release the page times too)
    await trace.waitFor("enter IndexScreen index", 5000, from);
    await sleep(600 + 37 * i);  // the next tap at another moment of the tick
  }
  const { blocks, late } = await page.evaluate(() => window.lumisaBench);
  const taps = (await page.evaluate(() => window.lumisaBench.taps)).filter((t, i) => i % 2 === 0);
  const stats = (name, f) => {
    const v = taps.map(f).filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
    console.log(`  ${name.padEnd(44)} min ${v[0].toFixed(1).padStart(6)}  median ` +
                `${v[v.length >> 1].toFixed(1).padStart(6)}  max ${v[v.length - 1].toFixed(1).padStart(6)} ` +
                `ms  (n=${v.length})`);
  };
  const latency = await page.evaluate(() =>
    (Module.lumisaAudio.baseLatency || 0) + (Module.lumisaAudio.outputLatency || 0));
  console.log(`tap on a surah's button to its first verse (${runs} taps, each into a surah not ` +
              `decoded yet; one buffer of the page's output: ${(buffer * 1000 / 48000).toFixed(1)} ` +
              `ms; the context reports ${(latency * 1000).toFixed(1)} ms of latency after it)`);
  stats("release to the trace's sound-play", (t) => t.play - t.up);
  stats("sound-play to its first block mixed", (t) => t.mixed - t.play);
  stats("first block mixed to heard on the analyser", (t) => t.heard - t.mixed);
  stats("release to heard on the analyser", (t) => t.heard - t.up);
  const first = taps[0];
  console.log(`  the first tap of the page: ${(first.heard - first.up).toFixed(1)} ms; ${late} of ` +
              `${blocks} blocks of the output asked for too late (a gap in the sound)`);
  await page.close();
}

// One script that takes every part of every surah from the index in turn, hears it for a second,
// and goes back to the index (button_Return3), the strip dragged each time to where the part's
// button is on the stage (tests/journeys/parts.table).
function allPartsScript() {
  const table = fs.readFileSync(path.join(__dirname, "..", "tests", "journeys", "parts.table"), "utf8");
  const rows = table.split("\n").filter((l) => l.startsWith("mainBtn")).map((l) => l.split(/\s+/));
  const lines = ["wait 2", "tap button_Start", "wait 12"];
  let strip = -90;
  for (const [clip, , part, parts, , target] of rows) {
    let left = Number(target) - strip;
    while (left !== 0) {
      const step = Math.max(-800, Math.min(800, left));
      const from = step > 0 ? 25 : 825;
      lines.push(`press ${from} 255`, ...Array(4).fill(`move ${from} 255`),
                 `move ${from + step} 255`, `release ${from + step} 255`);
      left -= step;
    }
    strip = Number(target);
    lines.push(`tap ${clip}/btn1sub0`, "wait 9");
    if (parts !== "1") lines.push(`tap ${clip}/btn1sub${part}`, "wait 11");
    lines.push("wait 30", "tap 48 205", "wait 12");  // button_Return3
  }
  return { script: lines.join("\n") + "\n", parts: rows.length };
}

async function memoryAfterParts(browser, port) {
  const { script, parts } = allPartsScript();
  fs.mkdirSync(path.join(fixtures, "scripts"), { recursive: true });
  fs.writeFileSync(path.join(fixtures, "scripts", "all-parts.lumisa"), script);
  // A store of its own: the runs before left the strip elsewhere.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 850, height: 480, deviceScaleFactor: 1 });
  const trace = traceOf(page);
  const ended = new Promise((resolve) => page.on("console", (m) => {
    if (m.text().startsWith("lumisa: the script ended")) resolve(m.text());
  }));
  const started = Date.now();
  await page.goto(`http://127.0.0.1:${port}/index.html?script=scripts/all-parts.lumisa&no-offline`);
  const result = await ended;
  const entered = trace.lines.filter((l) => l.startsWith("enter SurahScreen surah-")).length;
  console.log(`${parts} parts in one page: ${result}; ${entered} surah screens entered in ` +
              `${((Date.now() - started) / 1000).toFixed(0)} s`);
  const wasm = await page.evaluate(() => window.Module.HEAP8.length);
  const metrics = await page.metrics();
  console.log(`memory after them: wasm heap ${mb(wasm)}, JS heap in use ` +
              `${mb(metrics.JSHeapUsedSize)} of ${mb(metrics.JSHeapTotalSize)} ` +
              "(at most 300 MB asked for the page)");
  await context.close();
}

// CPU seconds of every process of the browser (the page's, the GPU's, the browser's own).
async function browserCpu(browser) {
  const session = await browser.target().createCDPSession();
  const { processInfo } = await session.send("SystemInfo.getProcessInfo");
  await session.detach();
  return processInfo.reduce((sum, p) => sum + p.cpuTime, 0);
}

// The share of one CPU the browser uses over `seconds` with `page` showing, the page's own
// script and task time, and the animation frames it asked for a second.
async function atRest(browser, page, seconds) {
  const cpu0 = await browserCpu(browser);
  const m0 = await page.metrics();
  const frames0 = await page.evaluate(() => window.lumisaFramesAsked || 0);
  const t0 = Date.now();
  await sleep(seconds * 1000);
  const wall = (Date.now() - t0) / 1000;
  const cpu1 = await browserCpu(browser);
  const m1 = await page.metrics();
  const frames1 = await page.evaluate(() => window.lumisaFramesAsked || 0);
  return { cpu: (cpu1 - cpu0) / wall * 100, task: (m1.TaskDuration - m0.TaskDuration) / wall * 100,
           frames: (frames1 - frames0) / wall };
}

async function idleCost(browser, port) {
  const seconds = Number(process.env.LUMISA_BENCH_REST_S || 10);
  const show = (what, r) => console.log(`  ${what.padEnd(30)} CPU ${r.cpu.toFixed(1).padStart(5)} % ` +
    `(page's tasks ${r.task.toFixed(1).padStart(5)} %), ${r.frames.toFixed(1).padStart(5)} frames ` +
    "asked a second");
  console.log(`the page at rest, ${seconds} s each (all the browser's processes; at most 1 point ` +
              "over the empty page asked):");
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 850, height: 480, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(() => {
    const ask = window.requestAnimationFrame.bind(window);
    window.lumisaFramesAsked = 0;
    window.requestAnimationFrame = (f) => { window.lumisaFramesAsked++; return ask(f); };
  });
  await page.goto(`http://127.0.0.1:${port}/manifest.webmanifest`);
  await sleep(3000);  // past the browser's own work after its start
  show("an empty page", await atRest(browser, page, seconds));
  const trace = traceOf(page);
  await page.goto(`http://127.0.0.1:${port}/index.html?trace&no-offline`);
  await trace.waitFor("enter TitleScreen title", 60000);
  await sleep(3000);
  show("the title", await atRest(browser, page, seconds));
  await page.mouse.click(425, 300);
  await trace.waitFor("enter IndexScreen index", 5000);
  await sleep(3000);
  show("the index, 3 s in", await atRest(browser, page, seconds));
  await sleep(10000);
  show(`the index, ${13 + seconds} s in`, await atRest(browser, page, seconds));
  await context.close();
}

(async () => {
  if (!site) {
    console.error("usage: LUMISA_SITE=build-web/site node web/page_bench.js");
    process.exit(2);
  }
  const only = process.env.LUMISA_BENCH_ONLY ? process.env.LUMISA_BENCH_ONLY.split(",") : null;
  const runs = (name) => !only || only.includes(name);
  if (runs("sizes")) sizes();
  const server = await serveCounted([site, fixtures]);
  const requests = server.requests;
  const browser = await launch();
  try {
    if (runs("first")) await firstFrameAndCache(browser, server.port, requests);
    if (runs("taps")) await tapToSound(browser, server.port);
    if (runs("idle")) await idleCost(browser, server.port);
    if (runs("parts") && process.env.LUMISA_BENCH_PARTS !== "0")
      await memoryAfterParts(browser, server.port);
  } finally {
    await browser.close();
    server.s.close();
    fs.rmSync(fixtures, { recursive: true, force: true });
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

// Debian's chromium driven by puppeteer-core, for the browser build's tests and benchmarks.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

// LUMISA_CHROMIUM, else chromium (or chromium-browser) on the PATH.
function findChromium() {
  if (process.env.LUMISA_CHROMIUM) return process.env.LUMISA_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch (e) {
        // not here
      }
    }
  }
  throw new Error("no chromium on the PATH; install Debian's chromium or set LUMISA_CHROMIUM");
}

// A fresh profile each time, nothing of the browser's own traffic, WebGL on SwiftShader (no GPU
// here); the sandbox is turned off only where it cannot run, as root.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "lumisa-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The page's trace lines ("trace: 12 enter IndexScreen index" on the console), without their
// ticks, and a way to wait for one.
function traceOf(page) {
  const lines = [];
  const waiters = [];
  page.on("console", (message) => {
    const text = message.text();
    if (!text.startsWith("trace: ")) return;
    const line = text.slice("trace: ".length).replace(/^\d+ /, "");
    lines.push(line);
    for (const w of waiters.slice()) {
      if (w.test(line)) {
        waiters.splice(waiters.indexOf(w), 1);
        w.resolve(line);
      }
    }
  });
  // Resolves with the first line from now on (or already seen after `from`) that `test` accepts.
  function waitFor(test, ms, from = lines.length) {
    const match = typeof test === "string" ? (l) => l === test : (l) => test.test(l);
    const seen = lines.slice(from).find(match);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const w = { test: match, resolve };
      waiters.push(w);
      setTimeout(() => {
        if (waiters.includes(w)) {
          waiters.splice(waiters.indexOf(w), 1);
          reject(new Error(`no trace line ${test} within ${ms} ms; the trace so far:\n  ` +
                           lines.join("\n  ")));
        }
      }, ms);
    });
  }
  return { lines, waitFor };
}

// Pixels of two PNGs of one size that differ by more than `threshold` in any channel, decoded by
// the browser itself; a rectangle in `ignore` ({x, y, w, h}) is left out.
async function comparePngs(page, a, b, threshold, ignore = []) {
  return page.evaluate(async (a64, b64, threshold, ignore) => {
    async function pixels(b64) {
      const image = new Image();
      image.src = "data:image/png;base64," + b64;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const ctx = canvas.getContext("2d");
      ctx.drawImage(image, 0, 0);
      return ctx.getImageData(0, 0, image.width, image.height);
    }
    const pa = await pixels(a64), pb = await pixels(b64);
    if (pa.width !== pb.width || pa.height !== pb.height)
      return { error: `sizes differ: ${pa.width}x${pa.height} and ${pb.width}x${pb.height}` };
    let differing = 0, compared = 0;
    for (let y = 0; y < pa.height; y++) {
      for (let x = 0; x < pa.width; x++) {
        if (ignore.some((r) => x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)) continue;
        compared++;
        const i = (y * pa.width + x) * 4;
        for (let c = 0; c < 3; c++) {
          if (Math.abs(pa.data[i + c] - pb.data[i + c]) > threshold) {
            differing++;
            break;
          }
        }
      }
    }
    return { differing, compared };
  }, fs.readFileSync(a).toString("base64"), fs.readFileSync(b).toString("base64"), threshold,
  ignore);
}

// A new page of `browser` with its trace and the errors its scripts threw.
async function openPage(browser) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  return { page, errors, trace: traceOf(page) };
}

module.exports = { launch, traceOf, comparePngs, findChromium, openPage };

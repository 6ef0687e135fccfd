// The page's side of the browser backend (given to emcc as --pre-js): text laid out with
// Canvas 2D and the fonts shipped beside the page, sounds decoded by the browser, the
// Web Audio output that our mixer fills, the store's folder kept in IndexedDB.
Module["lumisa"] = (function () {
  "use strict";
  var audio = null;     // AudioContext, made with the first sound decoded or the output
  var textCanvas = null;
  var families = { sans: "LumisaSans, sans-serif", arabic: "LumisaArabic, serif" };

  function context() {
    if (!audio) {
      var Context = window.AudioContext || window.webkitAudioContext;
      audio = new Context({ sampleRate: 48000, latencyHint: "interactive" });
    }
    return audio;
  }

  // Browsers start audio only after a gesture: the first touch, click or key resumes it.
  function unlockOnGesture() {
    var unlock = function () {
      if (audio && audio.state !== "running") audio.resume();
    };
    ["pointerdown", "touchstart", "touchend", "mousedown", "keydown"].forEach(function (type) {
      document.addEventListener(type, unlock, { capture: true, passive: true });
    });
  }

  function font(run, family) {
    return (run.italic ? "italic " : "") + (run.bold ? "bold " : "") + run.size + "px " + family;
  }

  // Words and spaces of every run, each with its run, broken into lines no wider than `width`
  // (a word wider than the line is broken between its characters, as Pango's word-char wrap).
  function layout(ctx, runs, family, width) {
    var lines = [[]], widths = [0];
    function place(text, run) {
      ctx.font = font(run, family);
      var w = ctx.measureText(text).width;
      var line = lines.length - 1;
      if (widths[line] + w > width && widths[line] > 0 && text.trim() !== "") {
        lines.push([]);
        widths.push(0);
        line++;
      }
      if (widths[line] === 0 && text.trim() === "") return;  // no space at a line's start
      if (w > width && text.length > 1) {
        for (var i = 0; i < text.length; i++) place(text[i], run);
        return;
      }
      lines[line].push({ text: text, run: run, width: w });
      widths[line] += w;
    }
    runs.forEach(function (run) {
      var parts = run.text.split("\n");
      parts.forEach(function (part, index) {
        if (index > 0) {
          lines.push([]);
          widths.push(0);
        }
        (part.match(/\s+|[^\s]+/g) || []).forEach(function (piece) { place(piece, run); });
      });
    });
    return { lines: lines, widths: widths };
  }

  function drawText(requestJson, w, h, out) {
    var request = JSON.parse(requestJson);
    if (!textCanvas) textCanvas = document.createElement("canvas");
    textCanvas.width = w;
    textCanvas.height = h;
    var ctx = textCanvas.getContext("2d", { willReadFrequently: true });
    ctx.clearRect(0, 0, w, h);
    if (request.background) {
      var r = Math.min(12 * request.scale, w / 2, h / 2);
      ctx.fillStyle = request.background;
      ctx.beginPath();
      ctx.moveTo(r, 0);
      ctx.arcTo(w, 0, w, h, r);
      ctx.arcTo(w, h, 0, h, r);
      ctx.arcTo(0, h, 0, 0, r);
      ctx.arcTo(0, 0, w, 0, r);
      ctx.closePath();
      ctx.fill();
    }
    var family = families[request.font] || families.sans;
    // As on the desktop: right to left in the Arabic face, or where the field says so.
    var rtl = request.rtl || request.font === "arabic";
    var laid = layout(ctx, request.runs, family, w);
    ctx.textBaseline = "alphabetic";
    ctx.direction = rtl ? "rtl" : "ltr";
    var y = 0;
    laid.lines.forEach(function (line, index) {
      var ascent = 0, descent = 0;
      var sizes = line.length ? line : [{ run: request.runs[0] || { size: 16 } }];
      sizes.forEach(function (piece) {
        ctx.font = font(piece.run, family);
        var m = ctx.measureText("Hg");
        ascent = Math.max(ascent, m.fontBoundingBoxAscent || piece.run.size * 0.93);
        descent = Math.max(descent, m.fontBoundingBoxDescent || piece.run.size * 0.24);
      });
      var free = w - laid.widths[index];
      var x = request.align === "center" ? free / 2 : request.align === "right" ? free : 0;
      // Right to left, a line of one run is given to Canvas whole, whose bidirectional ordering
      // keeps numbers and Latin words inside it in their own order; across runs, the line's
      // first word is its rightmost.
      if (rtl && line.length && line.every(function (piece) { return piece.run === line[0].run; })) {
        var run = line[0].run;
        ctx.font = font(run, family);
        ctx.fillStyle = run.colour;
        ctx.textAlign = "left";
        ctx.fillText(line.map(function (piece) { return piece.text; }).join("").trimEnd(), x,
                     y + ascent);
        if (run.underline)
          ctx.fillRect(x, y + ascent + Math.max(1, run.size * 0.08), laid.widths[index],
                       Math.max(1, run.size * 0.06));
        y += ascent + descent;
        return;
      }
      var pieces = rtl ? line.slice().reverse() : line;
      pieces.forEach(function (piece) {
        ctx.font = font(piece.run, family);
        ctx.fillStyle = piece.run.colour;
        ctx.textAlign = "left";
        ctx.fillText(piece.text, x, y + ascent);
        if (piece.run.underline)
          ctx.fillRect(x, y + ascent + Math.max(1, piece.run.size * 0.08), piece.width,
                       Math.max(1, piece.run.size * 0.06));
        x += piece.width;
      });
      y += ascent + descent;
    });
    var pixels = ctx.getImageData(0, 0, w, h).data;
    HEAPU8.set(pixels, out);
    return 1;
  }

  function decodeSound(loader, request, bytes) {
    context().decodeAudioData(bytes)
      .then(function (buffer) {
        var channels = Math.min(2, buffer.numberOfChannels);
        var frames = buffer.length;
        var ptr = _malloc(frames * channels * 2);
        var samples = HEAP16.subarray(ptr >> 1, (ptr >> 1) + frames * channels);
        for (var c = 0; c < channels; c++) {
          var data = buffer.getChannelData(c);
          for (var i = 0; i < frames; i++) {
            var v = Math.max(-1, Math.min(1, data[i]));
            samples[i * channels + c] = v < 0 ? v * 32768 : v * 32767;
          }
        }
        Module["_lumisa_web_sound_decoded"](loader, request, channels, frames, ptr);
        _free(ptr);
      })
      .catch(function (error) {
        var why = allocateUTF8(String(error && error.message ? error.message : error));
        Module["_lumisa_web_sound_failed"](loader, request, why);
        _free(why);
      });
  }

  // Our mixer fills a script processor's buffers on the page's thread; an analyser sits between
  // it and the speakers, for the page's tests to hear what plays. The mix only copies what is
  // decoded; the decoding that tops up its rings runs once each buffer is handed over (as the
  // desktop's decoder thread does), so that a long track goes on in a hidden page, whose main loop
  // stops.
  function openAudio(device) {
    var ctx = context();
    var frames = 1024;
    var node = ctx.createScriptProcessor(frames, 0, 2);
    var ptr = _malloc(frames * 4);
    var decodeAhead = function () { Module["_lumisa_web_decode_ahead"](device); };
    node.onaudioprocess = function (event) {
      var out = event.outputBuffer;
      var n = out.length;
      Module["_lumisa_web_mix"](device, ptr, n);
      var mixed = HEAP16.subarray(ptr >> 1, (ptr >> 1) + n * 2);
      var left = out.getChannelData(0), right = out.getChannelData(1);
      for (var i = 0; i < n; i++) {
        left[i] = mixed[2 * i] / 32768;
        right[i] = mixed[2 * i + 1] / 32768;
      }
      queueMicrotask(decodeAhead);
    };
    var analyser = ctx.createAnalyser();
    analyser.fftSize = 2048;
    node.connect(analyser);
    analyser.connect(ctx.destination);
    Module["lumisaAnalyser"] = analyser;
    Module["lumisaAudio"] = ctx;
    unlockOnGesture();
  }

  // The canvas as a PNG, written to `file` in the page's file system and kept by its name in
  // Module.lumisaScreenshots (base64), where the page's tests read it. Returns "" or why not.
  var screenshotError = 0;
  function screenshot(file) {
    var url = Module["canvas"].toDataURL("image/png");
    var base64 = url.slice(url.indexOf(",") + 1);
    var why = "";
    try {
      var text = atob(base64), bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      FS.writeFile(file, bytes);
      (Module["lumisaScreenshots"] = Module["lumisaScreenshots"] || {})[file] = base64;
    } catch (error) {
      why = "cannot be written: " + (error && error.code ? error.code : String(error));
    }
    if (screenshotError) _free(screenshotError);
    screenshotError = allocateUTF8(why);
    return screenshotError;
  }

  function audioRunning() {
    return audio && audio.state === "running" ? 1 : 0;
  }

  return { drawText: drawText, decodeSound: decodeSound, openAudio: openAudio,
           audioRunning: audioRunning, screenshot: screenshot };
})();

// Before main(): the fonts, and the store's folder from IndexedDB. Written back every few
// seconds and when the page is hidden (a tablet closes pages without warning).
Module["preRun"] = (Module["preRun"] || []).concat([function () {
  addRunDependency("lumisa-fonts");
  var faces = [
    new FontFace("LumisaSans", "url(fonts/DejaVuSans.ttf)"),
    new FontFace("LumisaSans", "url(fonts/DejaVuSans-Bold.ttf)", { weight: "bold" }),
    new FontFace("LumisaArabic", "url(fonts/Amiri-Regular.ttf)"),
    new FontFace("LumisaArabic", "url(fonts/Amiri-Bold.ttf)", { weight: "bold" }),
  ];
  Promise.all(faces.map(function (face) {
    return face.load().then(function (loaded) { document.fonts.add(loaded); });
  })).catch(function (error) { console.error("lumisa: fonts: " + error); })
    .then(function () { removeRunDependency("lumisa-fonts"); });

  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("lumisa-store");
  FS.syncfs(true, function (error) {
    if (error) console.error("lumisa: the store could not be read: " + error);
    removeRunDependency("lumisa-store");
  });
  var save = function () { FS.syncfs(false, function () {}); };
  setInterval(save, 2000);
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") save();
  });
}]);

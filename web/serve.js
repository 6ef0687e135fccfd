// Serves a folder on 127.0.0.1 only, for the browser build (scripts/run.sh --web) and its tests.
//   node web/serve.js FOLDER [PORT]    (port 0: any free one; the address is printed)
// The tests give a list of folders, the site first and their fixtures after it: a path is
// answered from the first folder that holds it, so that nothing of theirs is written into the site.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json", ".json": "application/json",
  ".png": "image/png", ".svg": "image/svg+xml", ".ttf": "font/ttf", ".lumisa": "text/plain; charset=utf-8",
};

// The file of `base` (a real path) at the address's path, or null.
function fileIn(base, name) {
  try {
    const real = fs.realpathSync(path.join(base, name.endsWith("/") ? name + "index.html" : name));
    // Nothing outside the folder, whatever the path says.
    if (real !== base && !real.startsWith(base + path.sep)) return null;
    return fs.statSync(real).isFile() ? real : null;
  } catch (e) {
    return null;
  }
}

function serve(roots, port, onListening) {
  const bases = [].concat(roots).map((root) => fs.realpathSync(root));
  const server = http.createServer((req, res) => {
    let file = null;
    try {
      const name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
      for (const base of bases) if (!file) file = fileIn(base, name);
    } catch (e) {
      file = null;  // an address that does not decode
    }
    if (!file) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found\n");
      return;
    }
    res.writeHead(200, {
      "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-cache",
    });
    fs.createReadStream(file).pipe(res);
  });
  server.listen(port, "127.0.0.1", () => onListening(server, server.address().port));
  return server;
}

// The folders on a free port, for the tests and the benchmark: resolves to { s, port, requests },
// where requests counts the requests for each path.
function serveCounted(roots) {
  return new Promise((resolve) => {
    const requests = {};
    const s = serve(roots, 0, (srv, port) => resolve({ s: srv, port, requests }));
    s.on("request", (req) => {
      const p = new URL(req.url, "http://127.0.0.1").pathname;
      requests[p] = (requests[p] || 0) + 1;
    });
  });
}

module.exports = { serve, serveCounted };

if (require.main === module) {
  const [root, port] = process.argv.slice(2);
  if (!root) {
    console.error("usage: node web/serve.js FOLDER [PORT]");
    process.exit(2);
  }
  serve(root, Number(port || 8850), (_server, p) => {
    console.log(`Lumisa is served from ${path.resolve(root)} at http://127.0.0.1:${p}/index.html ` +
                "(to this computer only)");
  });
}

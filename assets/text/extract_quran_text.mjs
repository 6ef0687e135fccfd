#!/usr/bin/env node
// Extracts the surahs the app teaches (1 and 78..114) from an installed copy of
// the quran-json package into assets/text/surahs.json.
//
//   npm install --prefix /tmp/qj quran-json@3.1.2
//   node assets/text/extract_quran_text.mjs /tmp/qj/node_modules/quran-json
//
// The output is committed so that the build never downloads anything. The
// Arabic is kept exactly as the package has it (the pack builder maps the open
// tanween marks itself before shaping), one verse per line so that diffs stay
// readable. No dependencies beyond Node's standard library.

import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const EXPECTED_VERSION = '3.1.2';
const SURAHS = [1, ...Array.from({ length: 37 }, (_, i) => 78 + i)];
const EXPECTED_VERSES = 571;

function fail(message) {
  console.error(`extract_quran_text: ${message}`);
  process.exit(1);
}

function readJson(path) {
  try {
    return JSON.parse(readFileSync(path, 'utf8'));
  } catch (err) {
    fail(`${path}: ${err.message}`);
  }
}

function requireString(value, where) {
  if (typeof value !== 'string' || value.trim() === '') fail(`${where}: missing text`);
  return value.trim();
}

const [pkgDir, outArg] = process.argv.slice(2);
if (!pkgDir) fail('usage: extract_quran_text.mjs PACKAGE_DIR [OUT_FILE]');
const here = dirname(fileURLToPath(import.meta.url));
const outFile = outArg ?? join(here, 'surahs.json');

const pkg = readJson(join(pkgDir, 'package.json'));
if (pkg.name !== 'quran-json' || pkg.version !== EXPECTED_VERSION) {
  fail(`expected quran-json ${EXPECTED_VERSION}, found ${pkg.name} ${pkg.version}`);
}

let total = 0;
const surahs = SURAHS.map((number) => {
  const file = join(pkgDir, 'dist', 'chapters', 'en', `${number}.json`);
  const chapter = readJson(file);
  if (chapter.id !== number) fail(`${file}: holds surah ${chapter.id}`);
  const verses = chapter.verses.map((v, i) => {
    if (v.id !== i + 1) fail(`${file}: verse ${i + 1} is numbered ${v.id}`);
    const where = `${file}: verse ${v.id}`;
    return {
      number: v.id,
      arabic: requireString(v.text, where),
      transliteration: requireString(v.transliteration, where),
      english: requireString(v.translation, where),
    };
  });
  if (verses.length !== chapter.total_verses) {
    fail(`${file}: ${verses.length} verses, total_verses says ${chapter.total_verses}`);
  }
  total += verses.length;
  return {
    number,
    name_arabic: requireString(chapter.name, file),
    name_transliteration: requireString(chapter.transliteration, file),
    name_english: requireString(chapter.translation, file),
    verse_count: verses.length,
    verses,
  };
});
if (total !== EXPECTED_VERSES) fail(`expected ${EXPECTED_VERSES} verses, found ${total}`);

// Hand-rolled layout: one surah header line, then one verse per line.
const j = (v) => JSON.stringify(v);
const lines = [];
lines.push('{');
lines.push(`  "source": ${j({ package: 'quran-json', version: EXPECTED_VERSION, license: 'CC BY-SA 4.0' })},`);
lines.push('  "surahs": [');
surahs.forEach((s, si) => {
  lines.push(
    `    {"number": ${s.number}, "name_arabic": ${j(s.name_arabic)}, ` +
      `"name_transliteration": ${j(s.name_transliteration)}, "name_english": ${j(s.name_english)}, ` +
      `"verse_count": ${s.verse_count}, "verses": [`,
  );
  s.verses.forEach((v, vi) => {
    const comma = vi + 1 < s.verses.length ? ',' : '';
    lines.push(`      ${j(v)}${comma}`);
  });
  lines.push(`    ]}${si + 1 < surahs.length ? ',' : ''}`);
});
lines.push('  ]');
lines.push('}');
const text = lines.join('\n') + '\n';
JSON.parse(text); // never commit a file we could not read back
writeFileSync(outFile, text);
console.log(`extract_quran_text: ${surahs.length} surahs, ${total} verses -> ${outFile}`);

#!/usr/bin/env node
// Times DuckDB or Polars on one settings file in this fresh process: the first import, RUNS
// more imports, then RUNS exports.
//
// usage: engines.js duckdb|polars THREADS FILE COLUMNS RUNS
//        engines.js duckdb|polars THREADS FILE COLUMNS normalize OUTPUT
// Lines: version, name; first, bytes, seconds; memory, file bytes, baseline KiB, peak KiB;
//        import, bytes, seconds; export, bytes written, seconds. With normalize: no lines, the
//        file read once and written to OUTPUT, as a command line tool would, to be timed whole.
//
// Both engines get COLUMNS text columns, the width of the file's widest row, with no header and
// no type inference: left to guess, they take the first row's width and cut or drop the rest.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");

const [engine, threads, file, columnsArg, runsArg] = process.argv.slice(2);
const columns = Array.from({ length: Number(columnsArg) }, (_, i) => `c${i + 1}`);
const runs = Number(runsArg);

function seconds(start) {
  return Number(process.hrtime.bigint() - start) / 1e9;
}

async function timed(step) {
  const start = process.hrtime.bigint();
  await step();
  return seconds(start);
}

function sqlText(text) {
  return `'${text.replace(/'/g, "''")}'`;
}

async function duckdb() {
  const { DuckDBInstance } = require("@duckdb/node-api");
  const instance = await DuckDBInstance.create(":memory:", { threads });
  const db = await instance.connect();
  const version = (await db.runAndReadAll("SELECT version()")).getRows()[0][0];
  const schema = columns.map((c) => `${c}: 'VARCHAR'`).join(", ");
  const read =
    `CREATE TABLE settings AS SELECT * FROM read_csv(${sqlText(file)}, ` +
    `columns = {${schema}}, header = false, auto_detect = false, delim = ',', quote = '"', ` +
    `escape = '"', null_padding = true)`;
  return {
    version: `DuckDB ${version}`,
    clear: () => db.run("DROP TABLE IF EXISTS settings"),
    read: () => db.run(read),
    write: (out) => db.run(`COPY settings TO ${sqlText(out)} (FORMAT csv, HEADER false)`),
  };
}

async function polars() {
  // Read by the native thread pool when it starts.
  process.env.POLARS_MAX_THREADS = threads;
  const pl = require("nodejs-polars");
  const version = require("nodejs-polars/package.json").version;
  const schema = Object.fromEntries(columns.map((c) => [c, pl.Utf8]));
  let frame;
  return {
    version: `nodejs-polars ${version}`,
    clear: () => {
      frame = undefined;
    },
    read: () => {
      frame = pl.readCSV(file, { hasHeader: false, schema, quoteChar: '"', sep: "," });
    },
    write: (out) => frame.writeCSV(out, { includeHeader: false, lineTerminator: "\r\n" }),
  };
}

async function main() {
  const peer = engine === "duckdb" ? await duckdb() : await polars();
  if (runsArg === "normalize") {
    await peer.read();
    await peer.write(process.argv[7]);
    return;
  }
  const bytes = fs.statSync(file).size;
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "teabrew-peer-"));
  const out = path.join(folder, "export.csv");
  try {
    console.log(`version\t${peer.version}`);
    const baseline = process.resourceUsage().maxRSS;
    const first = await timed(peer.read);
    const peak = process.resourceUsage().maxRSS;
    console.log(`first\t${bytes}\t${first.toFixed(6)}`);
    console.log(`memory\t${bytes}\t${baseline}\t${peak}`);
    for (let run = 0; run < runs; ++run) {
      // Freeing the previous result is not part of an import.
      await peer.clear();
      console.log(`import\t${bytes}\t${(await timed(peer.read)).toFixed(6)}`);
    }
    for (let run = 0; run < runs; ++run) {
      const time = await timed(() => peer.write(out));
      console.log(`export\t${fs.statSync(out).size}\t${time.toFixed(6)}`);
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`engines.js: ${error.message}`);
  process.exit(1);
});

#!/usr/bin/env node
// Times DuckDB or Polars on one settings file in this fresh process: the first import, RUNS
// more imports, then RUNS exports.
//
// usage: engines.js duckdb|polars THREADS FILE COLUMNS RUNS
//        engines.js duckdb|polars THREADS FILE COLUMNS normalize OUTPUT
//        engines.js duckdb THREADS FILE COLUMNS check
// Lines: version, name; first, bytes, seconds; memory, file bytes, baseline KiB, peak KiB;
//        import, bytes, seconds; export, bytes written, seconds. With normalize: no lines, the
//        file read once and written to OUTPUT, as a command line tool would, to be timed whole.
//        With check: the file read once and its settings rows judged by the brewing rules, as a
//        validator written with the engine would; one line, failing, rows that fail a rule.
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
    check: async () => {
      // A number as the rules read one: trimmed, a decimal (exponents, NaN, Infinity too) or a
      // hexadecimal integer; none for anything else. The settings rows lie between the four
      // rows that open the file and the row that closes it, in file order.
      const number = (c) =>
        `coalesce(try_cast(trim(${c}) AS DOUBLE), try_cast(try_cast(trim(${c}) AS BIGINT) AS DOUBLE))`;
      const within = (value, low, high) => `coalesce(${value} BETWEEN ${low} AND ${high}, false)`;
      const query =
        `WITH n AS (SELECT rowid AS r, ${number("c1")} AS water, ${number("c2")} AS soaking, ` +
        `${number("c3")} AS total, ${number("c4")} AS rest1, ${number("c5")} AS stir1, ` +
        `${number("c6")} AS rest2, ${number("c7")} AS stir2 FROM settings) ` +
        `SELECT count(*) FROM n WHERE r >= 4 AND r < (SELECT max(rowid) FROM settings) AND NOT (` +
        `${within("water", 80, 99)} AND ${within("soaking", 1, 3000)} AND ` +
        `${within("total", 100, 5000)} AND ` +
        `coalesce(soaking >= rest1 + rest2 + stir2 + stir1, false))`;
      return (await db.runAndReadAll(query)).getRows()[0][0];
    },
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
  if (runsArg === "check") {
    await peer.read();
    console.log(`failing\t${await peer.check()}`);
    return;
  }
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

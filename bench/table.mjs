// The speed table: every figure measured in one run, each beside its goal, with the ratio.
//   node bench/table.mjs [build dir] [web dir]      (defaults: build/release, web-build)
// `make bench` runs it. bench/README.md says how each figure is measured. The machine is shared and
// noisy: compare ratios taken in one run, not figures taken on different days.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(fileURLToPath(new URL('..', import.meta.url)));
const buildDir = resolve(process.argv[2] || join(root, 'build/release'));
const webDir = resolve(process.argv[3] || join(root, 'web-build'));
const game = join(buildDir, 'app/game');
const scratch = mkdtempSync(join(tmpdir(), 'dt-bench-'));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const log = (s) => process.stderr.write(`bench: ${s}\n`);

function run(cmd, args, { env = {}, stdio = ['ignore', 'pipe', 'pipe'] } = {}) {
  return new Promise((done) => {
    const start = process.hrtime.bigint();
    const child = spawn(cmd, args, { env: { ...process.env, ...env }, stdio });
    let out = '';
    child.stdout?.on('data', (d) => (out += d));
    child.stderr?.on('data', () => {});
    child.on('close', (code) => done({ code, out, seconds: Number(process.hrtime.bigint() - start) / 1e9 }));
  });
}

// ---- the in-process figures (bench_figures)
async function inProcess() {
  const file = join(scratch, 'figures.jsonl');
  const r = await run(join(buildDir, 'bench/bench_figures'), [file], { env: { LP_NUM_THREADS: '2' } });
  if (r.code !== 0 || !existsSync(file)) return {};
  const figures = {};
  for (const line of readFileSync(file, 'utf8').split('\n'))
    if (line.trim()) {
      const f = JSON.parse(line);
      figures[f.figure] = f;
    }
  return figures;
}

// ---- the headless bot, --autoplay 3 --seed 1: game seconds per wall second
async function botSpeed(saveDir) {
  const samples = [];
  for (let i = 0; i < 3; ++i) {
    rmSync(saveDir, { recursive: true, force: true });
    const r = await run(game, ['--headless', '--autoplay', '3', '--seed', '1', '--progress', '--save-dir', saveDir]);
    const m = /ran (\d+) frames \(([\d.]+) s of game time\)/.exec(r.out);
    if (r.code !== 0 || !m) return { error: `the bot run failed (exit ${r.code})` };
    samples.push(Number(m[2]) / r.seconds);
  }
  return { value: median(samples) };
}

// ---- the window figures, on a virtual X screen
async function startX() {
  for (let n = 90 + (process.pid % 50); n < 200; ++n) {
    if (existsSync(`/tmp/.X${n}-lock`)) continue;
    const x = spawn('Xvfb', [`:${n}`, '-screen', '0', '720x1280x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    await sleep(700);
    if (x.exitCode === null) return { display: `:${n}`, stop: () => x.kill() };
  }
  return null;
}

// Spawns the windowed game with its trace in a file; resolves at the "first_frame" event (the file
// is polled every 5 ms, well under the figure's size).
let windowRuns = 0;
function windowGame(display, saveDir) {
  const trace = join(scratch, `trace-${++windowRuns}.jsonl`);
  const start = process.hrtime.bigint();
  const child = spawn(game, ['--save-dir', saveDir, '--trace', trace], {
    env: { ...process.env, DISPLAY: display },
    stdio: 'ignore',
  });
  let closed = false;
  child.on('close', () => (closed = true));
  const firstFrame = (async () => {
    while (!closed) {
      if (existsSync(trace) && readFileSync(trace, 'utf8').includes('"event":"first_frame"'))
        return Number(process.hrtime.bigint() - start) / 1e9;
      await sleep(5);
    }
    return null;
  })();
  return { child, firstFrame };
}

function cpuSeconds(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime + stime, in clock ticks of 1/100 s
}

async function windowFigures(display, saveDir) {
  const starts = [];
  for (let i = 0; i < 5; ++i) {
    const g = windowGame(display, saveDir);
    const s = await g.firstFrame;
    g.child.kill();
    await new Promise((d) => (g.child.exitCode !== null ? d() : g.child.on('close', d)));
    if (s === null) return { error: 'the window did not show a frame' };
    starts.push(s);
  }
  // The home screen left alone: the process's CPU time over five seconds, after three to settle.
  const g = windowGame(display, saveDir);
  await g.firstFrame;
  await sleep(3000);
  const c0 = cpuSeconds(g.child.pid);
  const t0 = Date.now();
  await sleep(5000);
  const c1 = cpuSeconds(g.child.pid);
  const idle = (100 * (c1 - c0)) / ((Date.now() - t0) / 1000);
  g.child.kill();
  return { coldStart: median(starts), idle };
}

// ---- the phone page, headless Chromium
async function webFigures() {
  if (!existsSync(join(webDir, 'game.wasm'))) return { error: `no web build in ${webDir} (make web)` };
  const { startServer } = await import(join(root, 'tests/web/server.mjs'));
  const { launch, newProfileDir, openGame, state } = await import(join(root, 'tests/web/browser.mjs'));
  const server = await startServer({ root: webDir, port: 9100 + (process.pid % 800) });
  try {
    const frames = [];
    let transfer = 0;
    for (let i = 0; i < 3; ++i) {
      const context = await launch(newProfileDir());
      try {
        const page = await openGame(context, server.url);
        frames.push((await state(page)).firstFrameMs / 1000);
        transfer = [...server.sent.values()].reduce((a, b) => a + b, 0);
      } finally {
        await context.close();
      }
    }
    return { start: median(frames), transfer: transfer / 1e6 };
  } finally {
    await server.close();
  }
}

// ---- the table
const rows = [];
const lowerIsBetter = (name, unit, value, goal, note = '') => rows.push({ name, unit, value, goal, ratio: value / goal, note });
const higherIsBetter = (name, unit, value, goal, note = '') => rows.push({ name, unit, value, goal, ratio: value / goal, note, atLeast: true });
const missing = (name, why) => rows.push({ name, error: why });

log('in-process figures (step, growth, driving frame, next level)');
const f = await inProcess();
const fig = (k) => f[k] && f[k].value;
if (fig('next_level_ms')) lowerIsBetter('next level ready after a win (to its first frame painted)', 'ms', fig('next_level_ms'), 16.7,
  `headless ${fig('next_level_headless_ms').toFixed(1)} ms`);
else missing('next level ready after a win', f.next_level_ms?.error || 'not measured');
if (fig('step_us')) lowerIsBetter('game step, densest level (level 13, driving)', 'us', fig('step_us'), 100,
  `${f.step_us.objects} active objects, ${f.step_us.colliders} colliders`);
else missing('game step, densest level', f.step_us?.error || 'not measured');
if (fig('step_growth')) {
  const g = f.step_growth;
  lowerIsBetter('step growth with 3 levels on (time ratio)', 'x', g.value, 1.1 * g.objectRatio,
    `for x${g.objectRatio.toFixed(2)} objects (${f.step_us.objects} -> ${g.objects}); goal 1.1 x the object ratio`);
} else missing('step growth', 'not measured');

log('headless bot');
const saveDir = join(scratch, 'save');
const bot = await botSpeed(saveDir);
if (bot.value) higherIsBetter('headless bot speed, --autoplay 3 --seed 1', 'x real time', bot.value, 300);
else missing('headless bot speed', bot.error);

if (fig('driving_frame_ms')) lowerIsBetter('driving frame 720x1280, llvmpipe LP_NUM_THREADS=2', 'ms', fig('driving_frame_ms'), 16.7);
else missing('driving frame', 'no offscreen painting');

log('window figures (Xvfb)');
const x = await startX();
if (!x) {
  missing('home screen idle in a window', 'Xvfb did not start');
  missing('cold start to the home screen', 'Xvfb did not start');
} else {
  try {
    const w = await windowFigures(x.display, saveDir);
    if (w.error) {
      missing('home screen idle in a window', w.error);
      missing('cold start to the home screen', w.error);
    } else {
      lowerIsBetter('home screen idle in a window (after the bot run)', '% of a core', w.idle, 2);
      lowerIsBetter('cold start to the home screen shown, window', 's', w.coldStart, 0.25);
    }
  } finally {
    x.stop();
  }
}

log('phone page (headless Chromium)');
const web = await webFigures().catch((e) => ({ error: String(e.message || e) }));
if (web.error) {
  missing('phone page: navigation to first interactive frame', web.error);
  missing('phone page transfer, gzip', web.error);
} else {
  lowerIsBetter('phone page: navigation to first interactive frame', 's', web.start, 0.5);
  lowerIsBetter('phone page transfer, gzip', 'MB', web.transfer, 1.2);
}
rmSync(scratch, { recursive: true, force: true });

const fmt = (v) => (v >= 100 ? v.toFixed(0) : v >= 10 ? v.toFixed(1) : v.toFixed(2));
const width = Math.max(...rows.map((r) => r.name.length));
console.log(`${'figure'.padEnd(width)} | ${'now'.padStart(18)} | ${'goal'.padStart(14)} | now/goal | met`);
console.log(`${'-'.repeat(width)}-|-${'-'.repeat(18)}-|-${'-'.repeat(14)}-|----------|----`);
for (const r of rows) {
  if (r.error) {
    console.log(`${r.name.padEnd(width)} | ${'not measured'.padStart(18)} | ${''.padStart(14)} |          |     (${r.error})`);
    continue;
  }
  const goal = `${r.atLeast ? '>=' : '<='} ${fmt(r.goal)}`;
  const ratio = fmt(r.ratio);
  const met = r.atLeast ? r.ratio >= 1 : r.ratio <= 1;
  console.log(`${r.name.padEnd(width)} | ${`${fmt(r.value)} ${r.unit}`.padStart(18)} | ${goal.padStart(14)} | ${ratio.padStart(8)} | ${met ? 'yes' : 'no '}${r.note ? `  (${r.note})` : ''}`);
}

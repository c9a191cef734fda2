#!/usr/bin/env python3
"""balance: the coin economy over many in-game days, as the autoplay bot plays it.

    balance.py --game build/release/app/game [--days 10] [--seeds 10] [--out docs/balance.html]
               [--title TEXT] [--work DIR] [--content content] [--ledger-only]

Runs `game --headless --autoplay L --seed S` from a fresh save for seeds 1..M, where L is the number of
levels of the first N days of the day table, and reads each run's trace: the coin ledger ("coins" lines
written by the coin code), the wins, the vehicles handed over, the ads shown. Writes one self-contained
HTML page (inline SVG, nothing fetched) and checks the ledger of every run: the coins in the save at the
end must equal the opening balance plus every payment minus every charge in the trace.

Exit code: 0 when every run's ledger balances, 1 when one does not, 2 on bad input. A run whose bot got
stuck is reported (and its ledger still checked); it does not fail the tool by itself.
"""
import argparse
import html
import json
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys

CHARGES = ["vehicle", "upgrade", "repair", "fuel", "day"]
JOBS = ["ride", "food", "cargo", "furniture", "order"]
OTHER_PAY = ["roadside", "gift", "tutorial", "daily", "ad_coins", "ad_earnings", "other"]
COLOURS = {
    "ride": "#f2b705", "food": "#e8603c", "cargo": "#3c8de8", "furniture": "#2fa36b", "order": "#999999",
    "roadside": "#b58ad6", "gift": "#d94f9c", "tutorial": "#7a7a7a", "daily": "#55c2c2", "ad_coins": "#c2a055",
    "ad_earnings": "#8f6b2f", "other": "#cccccc",
    "vehicle": "#c0392b", "upgrade": "#e67e22", "repair": "#8e44ad", "fuel": "#2c3e50", "day": "#7f8c8d",
}


def levels_for_days(content_dir, days):
    with open(os.path.join(content_dir, "days.json")) as f:
        table = json.load(f)
    shown = table.get("totalLvlIndicatorCanbeDisplayed", 6)
    data = table["dayData"]
    lengths = []
    for d in range(1, days + 1):
        entry = data[5] if d > shown else data[d - 1]
        lengths.append(int(entry["totallvl"]))
    return lengths


def read_trace(path):
    events = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            try:
                events.append(json.loads(line))
            except json.JSONDecodeError:
                pass  # a line cut by a kill; the rest still counts
    return events


def saved_coins(save_dir):
    path = os.path.join(save_dir, "prefs.sqlite")
    if not os.path.exists(path):
        return None
    con = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        row = con.execute("select value from prefs where key = 'coin'").fetchone()
    finally:
        con.close()
    return int(row[0]) if row else 0


def analyse(events, saved):
    """One run: per-level rows, ledger sums, vehicles and ads."""
    levels = []  # dicts: balance, income{kind}, spend{kind}, ads, fuel, levelProgress
    current = {"income": {}, "spend": {}, "ads": 0}
    balance = 0
    opened = None
    paid = charged = 0
    lines = 0
    won_since_start = False
    vehicles = []  # (index, level number, how)
    unlock_frames = {}
    vehicle_charge_frames = set()
    ads = {}
    bot_stuck = None
    handovers = {}  # frame -> how, from "vehicle" lines when the game writes them
    for e in events:
        kind = e.get("event")
        if kind == "coins":
            amount = int(e.get("amount", 0))
            k = e.get("kind", "other")
            balance = int(e.get("balance", balance))
            if k == "open":
                if opened is None:
                    opened = balance
                continue
            lines += 1
            if amount >= 0:
                paid += amount
                current["income"][k] = current["income"].get(k, 0) + amount
            else:
                charged += -amount
                current["spend"][k] = current["spend"].get(k, 0) - amount
                if k == "vehicle":
                    vehicle_charge_frames.add(e.get("frame"))
        elif kind == "level_start" and won_since_start:
            levels.append(current)
            current = {"income": {}, "spend": {}, "ads": 0}
            won_since_start = False
        elif kind == "level_win":
            won_since_start = True
            current["fuel"] = bool(e.get("fuel"))
            current["levelProgress"] = e.get("levelProgress")
        elif kind == "adShown":
            fmt = e.get("format", "?")
            ads[fmt] = ads.get(fmt, 0) + 1
            current["ads"] += 1
        elif kind == "vehicle":
            handovers[e.get("frame")] = e.get("how", "?")
        elif kind == "pref" and str(e.get("key", "")).startswith("UnlockCar") and e.get("value") == 1:
            try:
                index = int(e["key"][len("UnlockCar"):])
            except ValueError:
                continue
            if index not in unlock_frames:
                unlock_frames[index] = (e.get("frame"), len(levels) + 1)
        elif kind == "bot" and "stuck" in str(e.get("step", "")):
            bot_stuck = e.get("step")
        current["balance"] = balance
    if won_since_start or current["income"] or current["spend"]:
        current["balance"] = balance
        levels.append(current)
    for index, (frame, level) in sorted(unlock_frames.items(), key=lambda x: x[1][0]):
        if index == 0:
            how = "start"
        elif frame in handovers:
            how = handovers[frame]
        elif frame in vehicle_charge_frames:
            how = "bought"
        else:
            how = "not bought"
        vehicles.append((index, level, how))
    # Wins only: a level row needs its win.
    wins = [l for l in levels if "fuel" in l]
    opened = 0 if opened is None else opened
    expected = opened + paid - charged
    return {
        "levels": wins, "opened": opened, "paid": paid, "charged": charged, "expected": expected,
        "saved": saved, "balanced": saved is not None and saved == expected, "lines": lines,
        "vehicles": vehicles, "ads": ads, "stuck": bot_stuck,
    }


def run_seed(game, seed, levels, work, env):
    save = os.path.join(work, f"seed{seed}")
    shutil.rmtree(save, ignore_errors=True)
    os.makedirs(save)
    trace = os.path.join(save, "trace.jsonl")
    cmd = [game, "--headless", "--autoplay", str(levels), "--seed", str(seed), "--save-dir", save, "--trace", trace]
    proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, text=True)
    events = read_trace(trace) if os.path.exists(trace) else []
    result = analyse(events, saved_coins(save))
    result["seed"] = seed
    result["exit"] = proc.returncode
    return result


# ---------------------------------------------------------------- the page

def esc(s):
    return html.escape(str(s))


def nice_max(v):
    if v <= 0:
        return 1
    step = 10 ** (len(str(int(v))) - 1)
    return ((int(v) // step) + 1) * step


def balance_chart(runs, day_ends, w=760, h=300):
    pad_l, pad_b, pad_t, pad_r = 60, 30, 10, 10
    n = max((len(r["levels"]) for r in runs), default=0)
    if n == 0:
        return "<p>No level was won.</p>"
    values = [l["balance"] for r in runs for l in r["levels"]]
    lo, hi = min(0, min(values)), nice_max(max(values))
    def x(i):
        return pad_l + (w - pad_l - pad_r) * (i / max(1, n))
    def y(v):
        return pad_t + (h - pad_t - pad_b) * (1 - (v - lo) / (hi - lo))
    out = [f'<svg viewBox="0 0 {w} {h}" width="{w}" height="{h}" role="img" aria-label="coin balance over levels">']
    for k in range(0, 5):
        v = lo + (hi - lo) * k / 4
        out.append(f'<line x1="{pad_l}" x2="{w - pad_r}" y1="{y(v):.1f}" y2="{y(v):.1f}" stroke="#e3e3e3"/>')
        out.append(f'<text x="{pad_l - 6}" y="{y(v) + 4:.1f}" text-anchor="end" font-size="11">{int(v):,}</text>')
    for d, end in enumerate(day_ends, start=1):
        if end <= n:
            out.append(f'<line x1="{x(end):.1f}" x2="{x(end):.1f}" y1="{pad_t}" y2="{h - pad_b}" stroke="#f0d9a0"/>')
            anchor = "end" if end == n else "middle"
            out.append(f'<text x="{x(end):.1f}" y="{h - pad_b + 14}" text-anchor="{anchor}" font-size="10">day {d}</text>')
    for r in runs:
        pts = " ".join(f"{x(i + 1):.1f},{y(l['balance']):.1f}" for i, l in enumerate(r["levels"]))
        out.append(f'<polyline points="{x(0):.1f},{y(r["opened"]):.1f} {pts}" fill="none" stroke="#9bb7d4" stroke-width="1"/>')
    med = []
    for i in range(n):
        vals = [r["levels"][i]["balance"] for r in runs if len(r["levels"]) > i]
        med.append(statistics.median(vals))
    pts = " ".join(f"{x(i + 1):.1f},{y(v):.1f}" for i, v in enumerate(med))
    out.append(f'<polyline points="{pts}" fill="none" stroke="#1f4e79" stroke-width="3"/>')
    out.append(f'<line x1="{pad_l}" x2="{pad_l}" y1="{pad_t}" y2="{h - pad_b}" stroke="#333"/>')
    out.append(f'<line x1="{pad_l}" x2="{w - pad_r}" y1="{y(max(lo, 0)):.1f}" y2="{y(max(lo, 0)):.1f}" stroke="#333"/>')
    out.append("</svg>")
    return "\n".join(out)


def stacked_chart(runs, key, kinds, label, w=760, h=260):
    pad_l, pad_b, pad_t, pad_r = 60, 24, 10, 10
    n = max((len(r["levels"]) for r in runs), default=0)
    if n == 0:
        return ""
    means = []
    for i in range(n):
        rows = [r["levels"][i][key] for r in runs if len(r["levels"]) > i]
        means.append({k: sum(row.get(k, 0) for row in rows) / len(rows) for k in kinds})
    top = nice_max(max((sum(m.values()) for m in means), default=0))
    bw = (w - pad_l - pad_r) / n
    def y(v):
        return pad_t + (h - pad_t - pad_b) * (1 - v / top)
    out = [f'<svg viewBox="0 0 {w} {h}" width="{w}" height="{h}" role="img" aria-label="{esc(label)}">']
    for k in range(0, 5):
        v = top * k / 4
        out.append(f'<line x1="{pad_l}" x2="{w - pad_r}" y1="{y(v):.1f}" y2="{y(v):.1f}" stroke="#e3e3e3"/>')
        out.append(f'<text x="{pad_l - 6}" y="{y(v) + 4:.1f}" text-anchor="end" font-size="11">{int(v):,}</text>')
    for i, m in enumerate(means):
        base = 0
        for k in kinds:
            v = m.get(k, 0)
            if v <= 0:
                continue
            out.append(f'<rect x="{pad_l + i * bw + 1:.1f}" y="{y(base + v):.1f}" width="{max(1, bw - 2):.1f}" '
                       f'height="{y(base) - y(base + v):.1f}" fill="{COLOURS.get(k, "#ccc")}"><title>level {i + 1}: {k} {v:.0f}</title></rect>')
            base += v
        if (i + 1) % 5 == 0:
            out.append(f'<text x="{pad_l + (i + 0.5) * bw:.1f}" y="{h - 8}" text-anchor="middle" font-size="10">{i + 1}</text>')
    out.append("</svg>")
    used = [k for k in kinds if any(m.get(k, 0) > 0 for m in means)]
    legend = " ".join(f'<span class="key"><i style="background:{COLOURS.get(k, "#ccc")}"></i>{esc(k)}</span>' for k in used)
    return "\n".join(out) + f'<div class="legend">{legend}</div>'


def totals_table(runs, kinds, key):
    rows = []
    for k in kinds:
        per = [sum(l[key].get(k, 0) for l in r["levels"]) for r in runs]
        if not any(per):
            continue
        rows.append(f"<tr><td>{esc(k)}</td><td>{statistics.median(per):,.0f}</td><td>{min(per):,}</td><td>{max(per):,}</td></tr>")
    return ("<table><tr><th>kind</th><th>median per run</th><th>least</th><th>most</th></tr>" + "".join(rows) + "</table>")


def median_at_day(runs, day_ends, day):
    if day > len(day_ends):
        return None
    end = day_ends[day - 1]
    vals = [r["levels"][end - 1]["balance"] for r in runs if len(r["levels"]) >= end]
    return (statistics.median(vals), len(vals)) if vals else None


def page(runs, title, days, day_ends, catalogue):
    names = [c.get("vehicle", f"#{i}") for i, c in enumerate(catalogue)]
    md = median_at_day(runs, day_ends, days)
    md_text = f"{md[0]:,.0f} coins (over {md[1]} run(s) that reached it)" if md else "not reached"
    ledger_ok = all(r["balanced"] for r in runs)
    parts = [f"""<!doctype html><html lang="en"><head><meta charset="utf-8"><title>{esc(title)}</title>
<style>body{{font:14px/1.4 sans-serif;margin:24px;max-width:800px;color:#222}}table{{border-collapse:collapse;margin:8px 0}}
td,th{{border:1px solid #ddd;padding:3px 8px;text-align:right}}td:first-child,th:first-child{{text-align:left}}
.key{{margin-right:12px;white-space:nowrap}}.key i{{display:inline-block;width:10px;height:10px;margin-right:4px}}
.bad{{color:#b00020;font-weight:bold}}.ok{{color:#1b7a3a}}h2{{margin-top:28px}}</style></head><body>
<h1>{esc(title)}</h1>
<p>The autoplay bot, from a fresh save, over {days} in-game day(s) ({day_ends[-1] if day_ends else 0} levels) for seeds
1 to {len(runs)}. It buys nothing unless a level needs it, claims gifts and daily rewards, and declines or
watches ads as a player would.</p>
<p><b>Median balance at the end of day {days}:</b> {md_text}.<br>
<b>Ledger:</b> <span class="{'ok' if ledger_ok else 'bad'}">{'every run balances' if ledger_ok else 'a run does not balance'}</span>
(saved coins = opening balance + payments - charges).</p>
<h2>Coin balance after each level</h2><p>Thin lines: one per seed. Thick line: the median. Marks: the end of each day.</p>
{balance_chart(runs, day_ends)}
<h2>Income per level, by kind</h2><p>Mean over the seeds.</p>
{stacked_chart(runs, "income", JOBS + OTHER_PAY, "income per level")}
{totals_table(runs, JOBS + OTHER_PAY, "income")}
<h2>Spending per level, by kind</h2><p>Mean over the seeds.</p>
{stacked_chart(runs, "spend", CHARGES + ["other"], "spending per level")}
{totals_table(runs, CHARGES + ["other"], "spend")}
<h2>Vehicles obtained</h2><table><tr><th>seed</th><th>vehicle, level it came after, how</th></tr>"""]
    for r in runs:
        items = ", ".join(f"{esc(names[i] if i < len(names) else i)} (level {lvl}, {esc(how)})" for i, lvl, how in r["vehicles"] if how != "start")
        parts.append(f"<tr><td>{r['seed']}</td><td style='text-align:left'>{items or 'none'}</td></tr>")
    parts.append("</table><h2>Ads shown</h2><table><tr><th>seed</th><th>levels won</th><th>ads by format</th><th>per level</th></tr>")
    for r in runs:
        total = sum(r["ads"].values())
        fmts = ", ".join(f"{esc(k)} {v}" for k, v in sorted(r["ads"].items()))
        per = total / len(r["levels"]) if r["levels"] else 0
        parts.append(f"<tr><td>{r['seed']}</td><td>{len(r['levels'])}</td><td style='text-align:left'>{fmts or 'none'}</td><td>{per:.2f}</td></tr>")
    parts.append("</table><h2>Ledger of each run</h2><table><tr><th>seed</th><th>bot exit</th><th>open</th><th>payments</th>"
                 "<th>charges</th><th>expected</th><th>saved</th><th>check</th></tr>")
    for r in runs:
        check = '<span class="ok">balances</span>' if r["balanced"] else '<span class="bad">does not balance</span>'
        stuck = f" ({esc(r['stuck'])})" if r["stuck"] else ""
        parts.append(f"<tr><td>{r['seed']}</td><td>{r['exit']}{stuck}</td><td>{r['opened']:,}</td><td>{r['paid']:,}</td>"
                     f"<td>{r['charged']:,}</td><td>{r['expected']:,}</td><td>{r['saved'] if r['saved'] is not None else 'no save'}</td><td>{check}</td></tr>")
    parts.append("</table></body></html>\n")
    return "\n".join(parts)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", required=True)
    ap.add_argument("--days", type=int, default=10)
    ap.add_argument("--seeds", type=int, default=10)
    ap.add_argument("--out", default="")
    ap.add_argument("--title", default="Coin balance")
    ap.add_argument("--work", default="build/balance")
    ap.add_argument("--content", default=os.environ.get("DT_CONTENT_DIR", "content"))
    ap.add_argument("--ledger-only", action="store_true", help="check the ledgers, write no page")
    args = ap.parse_args()
    if args.days < 1 or args.seeds < 1 or not os.path.exists(args.game):
        print("balance: need --game (an existing program), --days >= 1 and --seeds >= 1", file=sys.stderr)
        return 2
    lengths = levels_for_days(args.content, args.days)
    day_ends = [sum(lengths[:i + 1]) for i in range(len(lengths))]
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env["DT_CONTENT_DIR"] = os.path.abspath(args.content)
    os.makedirs(args.work, exist_ok=True)
    runs = []
    for seed in range(1, args.seeds + 1):
        r = run_seed(args.game, seed, day_ends[-1], args.work, env)
        runs.append(r)
        state = "balances" if r["balanced"] else f"DOES NOT BALANCE (expected {r['expected']}, saved {r['saved']})"
        last = r["levels"][-1]["balance"] if r["levels"] else r["opened"]
        print(f"balance: seed {seed}: exit {r['exit']}, {len(r['levels'])} levels won, {last} coins, "
              f"{r['lines']} ledger lines, ledger {state}")
    md = median_at_day(runs, day_ends, args.days)
    if md:
        print(f"balance: median balance at the end of day {args.days}: {md[0]:.0f} ({md[1]} runs)")
    if not args.ledger_only and args.out:
        with open(os.path.join(args.content, "vehicles.json")) as f:
            catalogue = json.load(f).get("cars", [])
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        with open(args.out, "w") as f:
            f.write(page(runs, args.title, args.days, day_ends, catalogue))
        print(f"balance: wrote {args.out}")
    bad = [r for r in runs if not r["balanced"] or r["lines"] == 0]
    for r in bad:
        why = "no ledger lines in the trace" if r["lines"] == 0 else f"expected {r['expected']}, saved {r['saved']}"
        print(f"balance: seed {r['seed']}: ledger check failed: {why}", file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

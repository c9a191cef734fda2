#!/usr/bin/env python3
"""Draws a level file as an SVG map (top view, x right, z up the page) to eyeball the generator.

    python3 tools/make_levels/preview.py content/levels/normal/level_01.json > level_01.svg
"""
import json
import sys

from make_levels import Spline


def main():
    level = json.load(open(sys.argv[1]))
    town = level["town"]
    ox, oz, pitch = town["origin"][0], town["origin"][2], town["blockSize"]
    w, h = town["columns"] * pitch, town["rows"] * pitch
    pad = 50
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%f %f %f %f">'
           % (3 * (w + 2 * pad), 3 * (h + 2 * pad), ox - pad, -(oz + h) - pad, w + 2 * pad, h + 2 * pad),
           '<rect x="%f" y="%f" width="%f" height="%f" fill="#555"/>' % (ox - pad, -(oz + h) - pad,
                                                                         w + 2 * pad, h + 2 * pad)]

    def xy(p):
        return p[0], -p[2]

    colours = {"residential": "#c9b79c", "commercial": "#a9b8c9", "park": "#7fbf6a"}
    for b in town["blocks"]:
        x, y = xy(b["center"])
        out.append('<rect x="%f" y="%f" width="%f" height="%f" fill="%s"/>' % (
            x - b["size"][0] / 2, y - b["size"][2] / 2, b["size"][0], b["size"][2], colours[b["kind"]]))
    for s in town["water"]:
        (x0, y0), (x1, y1) = xy(s["from"]), xy(s["to"])
        out.append('<line x1="%f" y1="%f" x2="%f" y2="%f" stroke="#4a90d9" stroke-width="%f"/>'
                   % (x0, y0, x1, y1, s["width"]))
    for d in town["bridgeDecks"]:
        x, y = xy(d["position"])
        out.append('<rect x="%f" y="%f" width="%f" height="%f" fill="#8d8d8d"/>' % (
            x - d["size"][0] / 2, y - d["size"][2] / 2, d["size"][0], d["size"][2]))
    for s in town["railways"]:
        (x0, y0), (x1, y1) = xy(s["from"]), xy(s["to"])
        out.append('<line x1="%f" y1="%f" x2="%f" y2="%f" stroke="#3b2a1a" stroke-width="%f" '
                   'stroke-dasharray="1 1"/>' % (x0, y0, x1, y1, s["width"]))
    for p in town["props"]:
        x, y = xy(p["position"])
        out.append('<circle cx="%f" cy="%f" r="0.8" fill="#2e6b2e"/>' % (x, y))
    for s in level["buildingSpots"]:
        x, y = xy(s["position"])
        out.append('<rect x="%f" y="%f" width="8" height="8" fill="#8a6d5a"/>' % (x - 4, y - 4))

    def polyline(knots, colour, width, closed=False):
        pts = [tuple(k) for k in knots]
        if closed:
            pts = pts + pts[:3]
        spline = Spline(pts)
        path = " ".join("%f,%f" % xy(p) for _, p in spline.samples[::5])
        out.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="%f"/>'
                   % (path, colour, width))

    polyline(level["route"]["knots"], "#ffffff", 1.2)
    for hd in level["hurdles"]:
        polyline(hd["knots"], {"car": "#ff3030", "train": "#000000", "pedestrian": "#ff00ff"}[hd["kind"]], 1.0)
    for c in level["civilians"]:
        polyline(c["knots"], "#ffcc00", 0.5, closed=True)
    for k, g in enumerate(level["dotGroups"]):
        col = "#ff4040" if g["inDotsParent"] else ["#40c0ff", "#ffa040", "#a0ff40"][k % 3]
        for p in g["dots"]:
            x, y = xy(p)
            out.append('<circle cx="%f" cy="%f" r="0.5" fill="%s"/>' % (x, y, col))

    def box(v, colour):
        x, y = xy(v["position"])
        out.append('<rect x="%f" y="%f" width="%f" height="%f" fill="none" stroke="%s" stroke-width="0.6"/>'
                   % (x - v["size"][0] / 2, y - v["size"][2] / 2, v["size"][0], v["size"][2], colour))
    for p in level["paths"]:
        box(p, "#00ffff")
    for c in level["checkpoints"]:
        box(c, "#ffff00")
    for b in level["bridges"]:
        box(b["enter"], "#0000ff")
        box(b["exit"], "#0000ff")
    for z in level["driftZones"]:
        box(z, "#ff8800")
    for c in level["comments"]:
        box(c, "#ff88ff")
    for t in level["trainCrossings"]:
        box(t, "#000000")
    for p in level["passengers"]:
        for key, col in (("pick", "#00ff00"), ("drop", "#ff0000")):
            x, y = xy(p[key])
            out.append('<circle cx="%f" cy="%f" r="2.5" fill="none" stroke="%s" stroke-width="0.8"/>'
                       % (x, y, col))
        for key in ("pickStop", "dropStop"):
            x, y = xy(p[key])
            out.append('<circle cx="%f" cy="%f" r="1" fill="#ffffff"/>' % (x, y))
        for key in ("pickBuilding", "dropBuilding"):
            x, y = xy(p[key]["position"])
            out.append('<rect x="%f" y="%f" width="9" height="9" fill="#d04080"/>' % (x - 4.5, y - 4.5))
    for m in level["money"] + level["gifts"]:
        x, y = xy(m)
        out.append('<circle cx="%f" cy="%f" r="1" fill="#ffd700"/>' % (x, y))
    if level.get("fuelStation"):
        fs = level["fuelStation"]
        box(fs["trigger"], "#00ff00")
        x, y = xy(fs["position"])
        out.append('<rect x="%f" y="%f" width="12" height="12" fill="#e04040"/>' % (x - 6, y - 6))
    out.append("</svg>")
    print("\n".join(out))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the level files of Delivery Town into content/levels/.

Run by hand after changing the rules below; the output is committed and nothing runs this at build
time. Every level comes from its own seed, so a rerun reproduces the same files byte for byte.

    python3 tools/make_levels/make_levels.py [--out content/levels]

World units are metres, y is up, x right and z forward; the right of a driving direction (dx, 0, dz)
is (dz, 0, -dx). Routes lie on y = 0 along road centre lines of a square town grid. Dots, triggers
and loads float at y = 1, where the vehicle's trigger box meets them.
"""

import argparse
import json
import math
import os
import random

FORMAT_VERSION = 1
NORMAL_LEVELS = 20
FUEL_LEVELS = 3
ROAD_WIDTH = 8.0
SIDEWALK = 2.0
CORNER_RADIUS = 6.0
DOT_SPACING = 3.0
TRIGGER_Y = 1.0
STOP_OFFSET = ROAD_WIDTH / 2 + SIDEWALK      # kerb-side spot where a customer waits
BUILDING_OFFSET = STOP_OFFSET + 7.0
STRIP_WIDTH = 10.0                            # canal and railway corridors through a block row

# A stretch trigger shows its dot groups one second after the vehicle enters it, and a group lights
# one dot every 0.05 s of game time, which is every second frame at 30 frames per second. The fastest
# vehicle of the catalogue, fully upgraded, drives 41 m/s; the layout is planned for DESIGN_SPEED so
# that every dot is lit before the vehicle gets there. A stretch therefore starts STRETCH_LEAD metres
# after the trigger that opens it (the stretch before runs on to there), and a group runs in reverse
# (its far end first) only where even its first dot is lit in time.
DESIGN_SPEED = 45.0
FRAME = 1.0 / 30
STRETCH_LEAD = 50.0
PICK_TO_DROP = 80.0                           # a ride is long enough for its counted stretch

# ---------------------------------------------------------------------------------------------
# Vector helpers on (x, y, z) tuples.


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def length(a):
    return math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])


def norm(a):
    n = length(a)
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-9 else (0.0, 0.0, 1.0)


def right_of(d):
    return (d[2], 0.0, -d[0])


def with_y(p, y):
    return (p[0], y, p[2])


def yaw_deg(d):
    """Heading in degrees about y whose forward (+z at 0) points along d."""
    return round(math.degrees(math.atan2(d[0], d[2])) % 360.0, 1)


def r3(p):
    return [round(p[0], 3), round(p[1], 3), round(p[2], 3)]


# ---------------------------------------------------------------------------------------------
# Centripetal Catmull-Rom through the knots, the same curve the game builds from them. The ends
# use mirrored phantom knots, so a route that starts and ends on a straight stays on it.


class Spline:
    def __init__(self, knots):
        self.knots = list(knots)
        pts = [sub(mul(self.knots[0], 2), self.knots[1])] + self.knots + \
              [sub(mul(self.knots[-1], 2), self.knots[-2])]
        self.samples = []  # (distance, position)
        total = 0.0
        prev = None
        for i in range(1, len(pts) - 2):
            p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
            steps = max(16, int(length(sub(p2, p1)) / 0.2))
            for s in range(0 if i == 1 else 1, steps + 1):
                p = self._segment(p0, p1, p2, p3, s / steps)
                if prev is not None:
                    total += length(sub(p, prev))
                self.samples.append((total, p))
                prev = p
        self.length = total

    @staticmethod
    def _segment(p0, p1, p2, p3, u):
        def knot(t, a, b):
            return t + max(length(sub(b, a)), 1e-4) ** 0.5
        t0 = 0.0
        t1 = knot(t0, p0, p1)
        t2 = knot(t1, p1, p2)
        t3 = knot(t2, p2, p3)
        t = t1 + (t2 - t1) * u

        def lerp(a, b, ta, tb):
            return add(mul(a, (tb - t) / (tb - ta)), mul(b, (t - ta) / (tb - ta)))
        a1 = lerp(p0, p1, t0, t1)
        a2 = lerp(p1, p2, t1, t2)
        a3 = lerp(p2, p3, t2, t3)
        b1 = lerp(a1, a2, t0, t2)
        b2 = lerp(a2, a3, t1, t3)
        return lerp(b1, b2, t1, t2)

    def position(self, d):
        d = min(max(d, 0.0), self.length)
        lo, hi = 0, len(self.samples) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if self.samples[mid][0] <= d:
                lo = mid
            else:
                hi = mid
        (da, pa), (db, pb) = self.samples[lo], self.samples[hi]
        f = 0.0 if db - da < 1e-9 else (d - da) / (db - da)
        return add(pa, mul(sub(pb, pa), f))

    def tangent(self, d):
        a = self.position(max(0.0, d - 0.5))
        b = self.position(min(self.length, d + 0.5))
        return norm(sub(b, a))

    def nearest(self, p):
        best = None
        for dist, q in self.samples:
            e = (q[0] - p[0]) ** 2 + (q[2] - p[2]) ** 2
            if best is None or e < best[0]:
                best = (e, dist)
        return best[1], math.sqrt(best[0])


# ---------------------------------------------------------------------------------------------
# The town: road centre lines at origin + i * pitch, blocks between them.


class Town:
    def __init__(self, rng, columns, rows, pitch):
        self.columns, self.rows, self.pitch = columns, rows, pitch
        self.origin = (-columns * pitch / 2.0, 0.0, -rows * pitch / 2.0)
        self.water = None     # ('x' or 'z', line coordinate): a canal through a block row
        self.railway = None
        self.kinds = {(i, j): rng.choices(["residential", "commercial", "park"], [5, 3, 2])[0]
                      for i in range(columns) for j in range(rows)}

    def node(self, i, j):
        return (self.origin[0] + i * self.pitch, 0.0, self.origin[2] + j * self.pitch)

    def inside(self, i, j):
        return 0 <= i <= self.columns and 0 <= j <= self.rows


DIRS = [(1, 0), (0, 1), (-1, 0), (0, -1)]


def walk_route(rng, town, edges):
    """A self-avoiding walk over the grid nodes with `edges` edges: no node twice, so no crossing."""
    for _attempt in range(4000):
        i, j = rng.randint(1, town.columns - 1), rng.randint(1, town.rows - 1)
        d = rng.randrange(4)
        path = [(i, j)]
        seen = {(i, j)}
        ok = True
        straight_run = 0
        while len(path) <= edges:
            ci, cj = path[-1]
            choices = []
            for turn, weight in ((0, 5 if straight_run < 3 else 1), (1, 2), (3, 2)):
                nd = (d + turn) % 4
                ni, nj = ci + DIRS[nd][0], cj + DIRS[nd][1]
                if len(path) == 1 and turn != 0:
                    continue  # the route starts halfway along a straight edge
                if len(path) == edges and turn != 0:
                    continue  # and ends halfway along one
                if town.inside(ni, nj) and (ni, nj) not in seen:
                    choices.append((weight, nd, ni, nj, turn))
            if not choices:
                ok = False
                break
            total = sum(c[0] for c in choices)
            pick = rng.uniform(0, total)
            for weight, nd, ni, nj, turn in choices:
                pick -= weight
                if pick <= 0:
                    break
            straight_run = straight_run + 1 if turn == 0 else 0
            d = nd
            path.append((ni, nj))
            seen.add((ni, nj))
        if ok:
            return path
    raise RuntimeError("no route found")


def route_knots(town, path):
    """Knots along the walk; every corner becomes a quarter circle of CORNER_RADIUS through 3 knots."""
    nodes = [town.node(i, j) for i, j in path]
    knots = [add(nodes[0], mul(sub(nodes[1], nodes[0]), 0.5))]
    corners = []      # (node, din, dout, arc-middle point)
    straights = []    # nodes the route drives straight through, with the direction
    r = CORNER_RADIUS
    for k in range(1, len(nodes) - 1):
        din = norm(sub(nodes[k], nodes[k - 1]))
        dout = norm(sub(nodes[k + 1], nodes[k]))
        c = nodes[k]
        if abs(din[0] * dout[0] + din[2] * dout[2]) > 0.5:
            knots.append(c)
            straights.append((c, din))
            continue
        centre = add(sub(c, mul(din, r)), mul(dout, r))
        mid = add(centre, mul(sub(din, dout), r / math.sqrt(2.0)))
        knots.append(sub(c, mul(din, 2 * r)))
        knots.append(sub(c, mul(din, r)))
        knots.append(mid)
        knots.append(add(c, mul(dout, r)))
        knots.append(add(c, mul(dout, 2 * r)))
        corners.append((c, din, dout, mid))
    knots.append(add(nodes[-2], mul(sub(nodes[-1], nodes[-2]), 0.5)))
    return nodes, knots, corners, straights


def line_crossings(nodes, axis, coord):
    """Points where the walk's straight edges cross the line axis = coord (a canal or a railway)."""
    out = []
    for a, b in zip(nodes, nodes[1:]):
        ka = a[0] if axis == "x" else a[2]
        kb = b[0] if axis == "x" else b[2]
        if (ka - coord) * (kb - coord) < 0:
            f = (coord - ka) / (kb - ka)
            out.append(add(a, mul(sub(b, a), f)))
    return out


# ---------------------------------------------------------------------------------------------
# Along-route bookkeeping: ranges of route distance that some object claims.


class Claims:
    def __init__(self, total):
        self.total = total
        self.ranges = []  # (lo, hi, what)

    def claim(self, lo, hi, what):
        self.ranges.append((lo, hi, what))

    def free(self, lo, hi, ignore=()):
        if lo < 0 or hi > self.total:
            return False
        return all(hi <= a or lo >= b or w in ignore for a, b, w in self.ranges)

    def pick(self, rng, lo, hi, half, what, ignore=(), tries=200):
        for _ in range(tries):
            d = rng.uniform(lo, hi)
            if self.free(d - half, d + half, ignore):
                self.claim(d - half, d + half, what)
                return d
        return None


def volume(p, size):
    return {"position": r3(p), "size": [float(s) for s in size]}


# ---------------------------------------------------------------------------------------------

FIRST_NAMES = ["Maya", "Theo", "Lina", "Omar", "Greta", "Ravi", "Noor", "Felix", "Ines", "Kenji"]
LINES = [
    "Could you take the scenic way?", "I'm running a little late!", "Nice and smooth, thanks.",
    "Is that a new paint job?", "Mind the potholes!", "This town never sleeps.",
    "Left at the bakery, right?", "I love this song.", "Do you deliver on Sundays?",
    "Careful at the crossing!", "My cat is waiting for me.", "Best driver in town!",
]
COMMENTS = [
    "Honk if you love deliveries!", "Slow down near the school!", "Fresh bread today!",
    "Great driving!", "Watch the corner!", "Beautiful day for a ride.", "Go, go, go!",
    "Mind the ducks!", "Who ordered pizza?", "Looking sharp!",
]
PICK_BUILDINGS = {
    "FOOD": ["restaurant_red", "pizzeria_green", "bakery_yellow"],
    "CARGO": ["warehouse_grey", "post_office_blue"],
    "UBER": ["house_blue", "apartments_tan", "hotel_white"],
    "FURNITURE": ["furniture_store_orange", "depot_brown"],
}
DROP_BUILDINGS = ["house_green", "house_pink", "apartments_grey", "office_glass", "cottage_white"]
BOXES = [
    {"model": "box_cardboard", "boxType": "SIMPLE",
     "variants": ["box_cardboard_small", "box_cardboard_wide", "box_cardboard_tall"]},
    {"model": "food_bag", "boxType": "FOOD", "variants": ["food_bag_paper", "food_bag_pizza"]},
    {"model": "box_premium", "boxType": "PREMIUME",
     "variants": ["box_premium_gold", "box_premium_ribbon"]},
]
# The furniture pieces in the order every truck model carries them (game/driving/VehicleModels.cpp).
FURNITURE = ["sofa_blue", "wardrobe_oak", "armchair_red", "fridge_white", "table_walnut"]
TRAFFIC_CARS = ["traffic_sedan_blue", "traffic_hatch_green", "traffic_van_white",
                "traffic_pickup_red", "traffic_taxi_black"]
TRAINS = ["train_red", "train_blue", "train_freight"]
PEDESTRIANS = ["pedestrian_jogger", "pedestrian_shopper", "pedestrian_student"]
CIVILIANS = ["civilian_a", "civilian_b", "civilian_c", "civilian_d", "civilian_e"]
BUILDING_SETS = {
    "residential": ["house_blue", "house_green", "house_pink", "cottage_white", "apartments_tan"],
    "commercial": ["shop_corner", "cafe_striped", "office_glass", "apartments_grey", "market_hall"],
}
STREET_PROPS = ["tree_round", "tree_cone", "street_lamp", "bench", "hydrant", "bin", "mailbox"]
PARK_PROPS = ["tree_round", "tree_cone", "bush", "bench", "fountain"]


class LevelMaker:
    def __init__(self, kind, index, seed):
        self.kind, self.index, self.seed = kind, index, seed
        self.rng = random.Random(seed)

    # Level difficulty grows with the index: longer routes, more passengers, more traffic.
    def route_target(self):
        if self.kind == "fuel":
            return self.rng.uniform(300, 460)
        if self.index == NORMAL_LEVELS - 1:
            return self.rng.uniform(650, 700)  # room for four rides (see passenger_target)
        t = self.index / max(1, NORMAL_LEVELS - 1)
        lo = 300 + 220 * t
        return self.rng.uniform(lo, min(700, lo + 180))

    def passenger_target(self, route_length):
        if self.kind == "fuel":
            return 0
        if self.index == 0:
            return 1
        if self.index < 3:
            return 2
        if self.index == NORMAL_LEVELS - 1:
            return 4  # the last level holds the most a level may have: four customers in a row
        most = max(1, min(4, 1 + int((route_length - 250) // 100)))
        return self.rng.randint(max(1, most - 1), most)

    def make(self):
        rng = self.rng
        for _attempt in range(200):
            pitch = rng.choice([36.0, 40.0, 44.0])
            town = Town(rng, rng.randint(6, 9), rng.randint(6, 9), pitch)
            target = self.route_target()
            edges = max(3, round(target / pitch) + 1)
            try:
                path = walk_route(rng, town, edges)
            except RuntimeError:
                continue
            nodes, knots, corners, straights = route_knots(town, path)
            spline = Spline(knots)
            if not 300 <= spline.length <= 700:
                continue
            level = self.populate(town, nodes, knots, corners, straights, spline)
            if level is not None:
                return level
        raise RuntimeError("could not lay out %s %d" % (self.kind, self.index))

    def populate(self, town, nodes, knots, corners, straights, spline):
        rng = self.rng
        L = spline.length
        claims = Claims(L)
        claims.claim(0, 20, "start")
        # Corners are for drift zones and turning; nothing else stands in them.
        corner_info = []
        for c, din, dout, mid in corners:
            dm, _ = spline.nearest(mid)
            claims.claim(dm - CORNER_RADIUS - 2, dm + CORNER_RADIUS + 2, "corner")
            turn = din[0] * dout[2] - din[2] * dout[0]
            # With x right and z forward, a positive cross product turns to the left.
            corner_info.append((dm, mid, "Left" if turn > 0 else "Right"))

        # A canal and a railway run through the middle of a block row, parallel to each other. They
        # go where the route meets them more often than not, so most levels get a bridge and a
        # level crossing.
        axis = rng.choice(["x", "z"])
        count = town.columns if axis == "x" else town.rows
        base = town.origin[0] if axis == "x" else town.origin[2]
        # Not through either end of the route: the vehicle stands at the start, and a train or a
        # canal there would leave it no room.
        ends = [k[0] if axis == "x" else k[2] for k in (knots[0], knots[-1])]
        lines = [base + (slot + 0.5) * town.pitch for slot in range(count)]
        lines = [c for c in lines if all(abs(c - e) > 1.0 for e in ends)]
        driven = [knots[0]] + nodes[1:-1] + [knots[-1]]
        crossed = [c for c in lines if line_crossings(driven, axis, c)]
        rng.shuffle(lines)
        rng.shuffle(crossed)

        def choose(chance, taken):
            pool = [c for c in (crossed if rng.random() < 0.85 else lines) if c not in taken]
            return pool[0] if pool and rng.random() < chance else None
        water_line = choose(0.85, [])
        # The first two levels teach the controls: no trains yet.
        first = self.kind == "normal" and self.index < 2
        rail_line = choose(0.0 if first else 0.65, [water_line])
        town.water = (axis, water_line) if water_line is not None else None
        town.railway = (axis, rail_line) if rail_line is not None else None

        bridges = []
        for p in (line_crossings(driven, axis, water_line) if water_line is not None else []):
            d, _ = spline.nearest(p)
            claims.claim(d - 10, d + 10, "bridge")  # every crossing of the canal is a bridge
            bridges.append(d)
        rail_crossings = []
        for p in (line_crossings(driven, axis, rail_line) if rail_line is not None else []):
            d, _ = spline.nearest(p)
            claims.claim(d - 16, d + 16, "rail")
            rail_crossings.append((d, p))

        level = {
            "format": FORMAT_VERSION,
            "name": ("level_%02d" if self.kind == "normal" else "fuel_%02d") % (self.index + 1),
            "kind": self.kind,
            "seed": self.seed,
        }

        # Passengers: pick-up and drop-off points in driving order, each after the previous drop.
        stops = []
        n = self.passenger_target(L)
        while n > 0:
            stops = self.place_stops(claims, L, n)
            if stops is not None:
                break
            n -= 1
        if self.kind == "normal" and not stops:
            return None
        if self.kind == "normal" and self.index == NORMAL_LEVELS - 1 and len(stops) < 4:
            return None  # another town: the last level keeps its four rides
        fuel_d = None
        if self.kind == "fuel":
            fuel_d = L - 6
            claims.claim(L - 30, L, "fuel")

        # Hurdles cross the route where nothing makes the vehicle stand still.
        traffic = []
        order = list(straights)
        rng.shuffle(order)
        want_cars = 1 if self.index < 4 and self.kind == "normal" else 2
        for c, din in order:
            if len(traffic) >= want_cars:
                break
            d, _ = spline.nearest(c)
            if claims.free(d - 16, d + 16):
                claims.claim(d - 16, d + 16, "traffic")
                traffic.append((d, c, din))

        # Pedestrians fill up the level to three hazards or more when the road allows.
        walkers = []
        trains = 0 if not rail_crossings else (1 if len(rail_crossings) < 2 else 2)
        want = max(rng.randint(1, 2), 3 - len(traffic) - trains)
        for _ in range(want):
            d = claims.pick(rng, 30, L - 30, 12, "walker")
            if d is None:
                d = claims.pick(rng, 30, L - 30, 8, "walker")
            if d is not None:
                walkers.append(d)

        # Stretch triggers: one just after every stop opens the next stretch of dots.
        boundaries = []  # (route distance of the Path, counted end or None)
        passengers = []
        for k, (pd, dd) in enumerate(stops):
            boundaries.append((pd + 7, dd))
            if k + 1 < len(stops):
                boundaries.append((dd + 7, None))
        if self.kind == "fuel":
            pieces = 2 if L < 380 else 3
            for q in range(1, pieces):
                d = claims.pick(rng, L * q / pieces - 25, L * q / pieces + 25, 3, "path")
                if d is not None:
                    boundaries.append((d, None))
            boundaries.sort()
        for _, (pd, dd) in enumerate(stops):
            passengers.append(self.passenger(town, spline, pd, dd, len(passengers)))
        strips = [st[1] for st in (town.water, town.railway) if st]
        for p in passengers:
            for b in (p["pickBuilding"]["position"], p["dropBuilding"]["position"]):
                if any(abs((b[0] if axis == "x" else b[2]) - c) <= STRIP_WIDTH / 2 + 5 for c in strips):
                    return None  # a stop between the canal and the railway: no room for its building
        for d, _ in boundaries:
            claims.claim(d - 3, d + 3, "path")

        dot_groups, paths = self.dots(spline, boundaries)
        level["town"] = self.town_json(town, spline, stops, passengers, fuel_d)
        level["route"] = {"knots": [r3(k) for k in knots], "closed": False}
        level["dotGroups"] = dot_groups
        level["paths"] = paths

        checkpoints = []
        for k in range(rng.randint(1, 2)):
            d = claims.pick(rng, L * 0.25, L * 0.85, 5, "checkpoint")
            if d is None:
                continue
            p, t = spline.position(d), spline.tangent(d)
            checkpoints.append({
                "name": "checkpoint_%d" % (k + 1),
                **volume(with_y(p, TRIGGER_Y), [6, 3, 6]),
                "sideProp": r3(add(p, mul(right_of(t), STOP_OFFSET + 1))),
                "rotationY": yaw_deg(t),
            })
        if not checkpoints:
            return None
        level["checkpoints"] = checkpoints
        level["passengers"] = passengers

        money = []
        for _ in range(rng.randint(2, 4)):
            d = claims.pick(rng, 25, L - 20, 5, "money")
            if d is None:
                continue
            for j in range(rng.randint(1, 3)):  # coins come in short rows along the lane
                money.append(r3(with_y(spline.position(d - 3 + 3 * j), TRIGGER_Y)))
        level["money"] = money
        d = claims.pick(rng, L * 0.3, L * 0.9, 3, "gift")
        if d is None:
            d = claims.pick(rng, 25, L - 10, 2, "gift")
        if d is None or not money:
            return None  # every level has a gift and some money: lay it out again
        level["gifts"] = [r3(with_y(spline.position(d), TRIGGER_Y))]

        level["bridges"] = [{
            "name": "bridge_%d" % (k + 1),
            "enter": volume(with_y(spline.position(d - 8), TRIGGER_Y), [6, 3, 6]),
            "exit": volume(with_y(spline.position(d + 8), TRIGGER_Y), [6, 3, 6]),
        } for k, d in enumerate(bridges)]

        drift = []
        for dm, mid, side in corner_info:
            if rng.random() < 0.55 or not drift and (dm, mid, side) == corner_info[-1]:
                drift.append({"name": "drift_%d" % (len(drift) + 1),
                              **volume(with_y(spline.position(dm), TRIGGER_Y), [7, 3, 7]),
                              "driftType": side})
        level["driftZones"] = drift

        comments = []
        for k in range(rng.randint(1, 3)):
            d = claims.pick(rng, 25, L - 20, 4, "comment")
            if d is None:
                continue
            p, t = spline.position(d), spline.tangent(d)
            style = rng.random()
            comments.append({
                "name": "comment_%d" % (k + 1),
                **volume(with_y(p, TRIGGER_Y), [6, 3, 6]),
                "comments": rng.sample(COMMENTS, 3),
                "isRealWorldCanvas": style < 0.35,
                "isEmoji": 0.35 <= style < 0.7,
                "canvas": r3(add(with_y(p, 3.0), mul(right_of(t), STOP_OFFSET))),
            })
        level["comments"] = comments

        level["hurdles"], level["trainCrossings"] = self.hurdles(
            town, spline, traffic, walkers, rail_crossings, trains)
        level["civilians"] = self.civilians(town)
        level["buildingSpots"] = self.building_spots(town, passengers, fuel_d, spline)
        level["fuelStation"] = self.fuel_station(spline, L) if self.kind == "fuel" else None
        return level

    def place_stops(self, claims, L, n):
        """2n stops on free straight road: a pick-up at least 40 m after the previous drop-off, its
        drop-off at least PICK_TO_DROP after it; the last drop-off near the end."""
        rng = self.rng
        first, tail = 35.0, 18.0

        def gap(k):  # the least distance from stop k - 1 to stop k
            return PICK_TO_DROP if k % 2 else 40.0
        for _ in range(400):
            ds = []
            for k in range(2 * n):
                remaining = 2 * n - k - 1
                lo = ds[-1] + gap(k) if ds else first
                hi = L - tail - sum(gap(j) for j in range(k + 1, 2 * n))
                if remaining == 0:
                    lo = max(lo, L - 50)
                if lo > hi:
                    break
                # Spread the stops: each takes at most its share of the room that is left.
                share = lo + (hi - lo) / (remaining + 1)
                tries = [rng.uniform(lo, share) for _ in range(12)] + \
                        [rng.uniform(lo, hi) for _ in range(12)]
                d = next((t for t in tries if claims.free(t - 12, t + 12)), None)
                if d is None:
                    break
                ds.append(d)
            if len(ds) == 2 * n:
                for d in ds:
                    claims.claim(d - 12, d + 12, "stop")
                return [(ds[2 * k], ds[2 * k + 1]) for k in range(n)]
        return None

    def passenger(self, town, spline, pd, dd, k):
        rng = self.rng

        def point(d, side):
            p, t = spline.position(d), spline.tangent(d)
            s = right_of(t) if side == "Right" else mul(right_of(t), -1)
            return p, t, s

        strips = [st[1] for st in (town.water, town.railway) if st]
        axis = (town.water or town.railway or ("x", None))[0]

        def side_for(d):
            # The building goes into the block on that side; a block cut by the canal or the
            # railway has no room for it, so such a side is swapped for the other one.
            side = rng.choice(["Left", "Right"])
            for _ in range(2):
                p, _t, s = point(d, side)
                b = add(p, mul(s, BUILDING_OFFSET))
                if all(abs((b[0] if axis == "x" else b[2]) - c) > STRIP_WIDTH / 2 + 5 for c in strips):
                    return side
                side = "Left" if side == "Right" else "Right"
            return side

        pick_side, drop_side = side_for(pd), side_for(dd)
        pp, pt, ps = point(pd, pick_side)
        dp, dt, ds = point(dd, drop_side)
        shop = {kind: rng.choice(models) for kind, models in PICK_BUILDINGS.items()}
        return {
            "name": "passenger_%d" % (k + 1),
            "pick": r3(with_y(pp, TRIGGER_Y)),
            "drop": r3(with_y(dp, TRIGGER_Y)),
            "triggerSize": [6.0, 3.0, 6.0],
            "pickSide": pick_side,
            "dropSide": drop_side,
            "pickStop": r3(add(pp, mul(ps, STOP_OFFSET))),
            "dropStop": r3(add(dp, mul(ds, STOP_OFFSET))),
            "jobs": ["FOOD", "CARGO", "UBER", "FURNITURE"],
            "pickBuilding": {
                "position": r3(add(pp, mul(ps, BUILDING_OFFSET))),
                "rotationY": yaw_deg(mul(ps, -1)),
                "models": [{"pickUpType": kind, "buildingModel": shop[kind]}
                           for kind in ("FOOD", "CARGO", "UBER", "FURNITURE")],
            },
            "dropBuilding": {
                "model": rng.choice(DROP_BUILDINGS),
                "position": r3(add(dp, mul(ds, BUILDING_OFFSET))),
                "rotationY": yaw_deg(mul(ds, -1)),
            },
            "loadPick": r3(add(add(pp, mul(ps, STOP_OFFSET)), mul(pt, 2.0))),
            "loadDrop": r3(add(add(dp, mul(ds, STOP_OFFSET)), mul(dt, 2.0))),
            "boxes": BOXES,
            # The whole set in the trucks' order: the truck shows the piece chosen here by its index.
            # (The draw stays so that every later draw, and so the rest of the level, is unchanged.)
            "furniture": rng.sample(FURNITURE, 3) and FURNITURE,
            "lines": rng.sample(LINES, 3),
        }

    def dots(self, spline, boundaries):
        """Dot groups over the whole route. The first stretch lies under DotsParent; every Path opens
        the stretch that starts STRETCH_LEAD after it, whose entry 0 runs to the drop-off when a ride
        is counted."""
        rng = self.rng
        L = spline.length
        count = int((L - 3.0) / DOT_SPACING)
        step = (L - 3.0) / count
        ds = [2.0 + step * k for k in range(count + 1) if 2.0 + step * k <= L - 1.0]
        groups, paths = [], []
        per_frame = DESIGN_SPEED * FRAME

        def reverse_in_time(pts, opened_at):
            # In reverse the first dot is lit last: 2 frames per dot after the group starts, which
            # is the frame after play begins, or 31 frames after the vehicle meets the trigger
            # (its front 3 m before the trigger's centre: the centre 2.5 m before, at the latest).
            n = len(pts)
            if opened_at is None:
                return pts[0] >= (1 + 2 * n) * per_frame + 2.0
            return pts[0] >= opened_at - 2.5 + (31 + 2 * n) * per_frame + 2.0

        def group(lo, hi, under, opened_at):
            pts = [d for d in ds if lo < d <= hi]
            if not pts:
                return None
            reverse = rng.random() < 0.3 and reverse_in_time(pts, opened_at)
            groups.append({
                "name": "dots_%02d" % len(groups),
                "isReverse": reverse,
                "inDotsParent": under,
                "dots": [r3(with_y(spline.position(d), TRIGGER_Y)) for d in pts],
            })
            return len(groups) - 1

        def split(lo, hi, under, opened_at):
            # A long free stretch is revealed as two groups for variety.
            if hi - lo > 90 and rng.random() < 0.6:
                m = rng.uniform(lo + 35, hi - 35)
                parts = (group(lo, m, under, opened_at), group(m, hi, under, opened_at))
                return [g for g in parts if g is not None]
            g = group(lo, hi, under, opened_at)
            return [g] if g is not None else []

        starts = [b[0] + STRETCH_LEAD for b in boundaries] + [L]
        split(-1, starts[0], True, None)
        for k, (d, counted_end) in enumerate(boundaries):
            lo, end = starts[k], starts[k + 1]
            if counted_end is not None:
                opened = [group(lo, counted_end, False, d)]
                rest = group(counted_end, end, False, d)
                if rest is not None:
                    opened.append(rest)
            else:
                opened = split(lo, end, False, d)
            opened = [g for g in opened if g is not None]
            paths.append({"name": "path_%02d" % (k + 1),
                          **volume(with_y(spline.position(d), TRIGGER_Y), [6, 3, 6]),
                          "pathPoints": opened,
                          "isDots": False})
        return groups, paths

    def hurdles(self, town, spline, traffic, walkers, rail_crossings, trains):
        rng = self.rng
        hurdles, crossings = [], []
        for k, (d, c, din) in enumerate(traffic):
            across = right_of(din)
            reach = town.pitch - ROAD_WIDTH / 2 - 2
            lane = mul(din, -2.0)  # drive on the right-hand lane of the cross street
            a = add(add(c, mul(across, -reach)), lane)
            b = add(add(c, mul(across, reach)), lane)
            hurdles.append({
                "name": "traffic_%d" % (k + 1), "kind": "car",
                "knots": [r3(a), r3(add(a, mul(sub(b, a), 0.5))), r3(b)], "closed": False,
                "speed": round(rng.uniform(6, 10), 1), "loop": "pingPong",
                "startDistance": round(rng.uniform(0, 2 * reach), 1),
                "models": rng.sample(TRAFFIC_CARS, 3), "rayDistance": 10.0,
            })
        for k, d in enumerate(walkers):
            p, t = spline.position(d), spline.tangent(d)
            side = right_of(t)
            a, b = add(p, mul(side, -STOP_OFFSET)), add(p, mul(side, STOP_OFFSET))
            hurdles.append({
                "name": "walker_%d" % (k + 1), "kind": "pedestrian",
                "knots": [r3(a), r3(add(a, mul(sub(b, a), 0.5))), r3(b)], "closed": False,
                "speed": round(rng.uniform(1.2, 2.0), 1), "loop": "pingPong",
                "startDistance": round(rng.uniform(0, 2 * STOP_OFFSET), 1),
                "models": [rng.choice(PEDESTRIANS)], "rayDistance": 0.0,
            })
        if rail_crossings:
            axis, line = town.railway
            span = (town.rows if axis == "x" else town.columns) * town.pitch
            start = town.origin[2] if axis == "x" else town.origin[0]
            if axis == "x":
                a, b = (line, 0.0, start - 40), (line, 0.0, start + span + 40)
            else:
                a, b = (start - 40, 0.0, line), (start + span + 40, 0.0, line)
            for k in range(trains):
                hurdles.append({
                    "name": "train_%d" % (k + 1), "kind": "train",
                    "knots": [r3(a), r3(add(a, mul(sub(b, a), 0.5))), r3(b)], "closed": False,
                    "speed": round(rng.uniform(12, 18), 1), "loop": "loop",
                    "startDistance": round(rng.uniform(0, length(sub(b, a))), 1),
                    "models": rng.sample(TRAINS, 2), "rayDistance": 0.0,
                })
            for k, (d, p) in enumerate(rail_crossings):
                t = spline.tangent(d)
                crossings.append({
                    "name": "crossing_%d" % (k + 1),
                    **volume(with_y(p, TRIGGER_Y), [9, 4, 9]),
                    "signal": r3(add(add(p, mul(right_of(t), STOP_OFFSET)), mul(t, -6))),
                    "rotationY": yaw_deg(t),
                    "speed": 1.0,
                })
        return hurdles, crossings

    def civilians(self, town):
        """Pavement walkers circling a block; they never step onto the road."""
        rng = self.rng
        out = []
        strips = [s[1] for s in (town.water, town.railway) if s]
        axis = (town.water or town.railway or ("x", None))[0]
        want = rng.randint(1, 3)
        for _ in range(20):
            if len(out) >= want:
                break
            i, j = rng.randrange(town.columns), rng.randrange(town.rows)
            a, b = town.node(i, j), town.node(i + 1, j + 1)
            lo_k, hi_k = (a[0], b[0]) if axis == "x" else (a[2], b[2])
            if any(lo_k < s < hi_k for s in strips):
                continue  # a block cut by the canal or the railway has no walk around it
            lo = add(town.node(i, j), (ROAD_WIDTH / 2 + SIDEWALK / 2, 0, ROAD_WIDTH / 2 + SIDEWALK / 2))
            hi = add(town.node(i + 1, j + 1), (-ROAD_WIDTH / 2 - SIDEWALK / 2, 0,
                                               -ROAD_WIDTH / 2 - SIDEWALK / 2))
            corners = [(lo[0], 0, lo[2]), (hi[0], 0, lo[2]), (hi[0], 0, hi[2]), (lo[0], 0, hi[2])]
            knots = []
            for c, nxt in zip(corners, corners[1:] + corners[:1]):
                direction = norm(sub(nxt, c))
                knots += [add(c, mul(direction, 1.0)), add(c, mul(sub(nxt, c), 0.5)),
                          sub(nxt, mul(direction, 1.0))]
            out.append({
                "name": "civilians_%d" % (len(out) + 1),
                "spawnPoint": r3(knots[0]),
                "knots": [r3(p) for p in knots], "closed": True,
                "maxObjects": rng.randint(4, 10), "spawnInterval": float(rng.choice([2, 3, 4])),
                "models": rng.sample(CIVILIANS, 3),
            })
        return out

    def town_json(self, town, spline, stops, passengers, fuel_d):
        rng = self.rng
        rw, sw, p = ROAD_WIDTH, SIDEWALK, town.pitch
        blocks, props = [], []
        strip_axis = town.water[0] if town.water else (town.railway[0] if town.railway else None)
        strips = [s[1] for s in (town.water, town.railway) if s]
        for i in range(town.columns):
            for j in range(town.rows):
                a, b = town.node(i, j), town.node(i + 1, j + 1)
                x0, x1, z0, z1 = a[0] + rw / 2, b[0] - rw / 2, a[2] + rw / 2, b[2] - rw / 2
                kind = town.kinds[(i, j)]
                pieces = [(x0, x1, z0, z1)]
                for line in strips:
                    if strip_axis == "x" and x0 < line < x1:
                        pieces = [(x0, line - STRIP_WIDTH / 2, z0, z1), (line + STRIP_WIDTH / 2, x1, z0, z1)]
                    if strip_axis == "z" and z0 < line < z1:
                        pieces = [(x0, x1, z0, line - STRIP_WIDTH / 2), (x0, x1, line + STRIP_WIDTH / 2, z1)]
                for (u0, u1, v0, v1) in pieces:
                    blocks.append({"center": r3(((u0 + u1) / 2, 0.0, (v0 + v1) / 2)),
                                   "size": [round(u1 - u0, 3), 0.2, round(v1 - v0, 3)],
                                   "kind": kind})
                    if kind == "park":
                        for _ in range(rng.randint(2, 5)):
                            props.append({"model": rng.choice(PARK_PROPS),
                                          "position": r3((rng.uniform(u0 + 3, u1 - 3), 0.0,
                                                          rng.uniform(v0 + 3, v1 - 3))),
                                          "rotationY": round(rng.uniform(0, 360), 1), "scale": 1.0})
        # Street furniture on the pavement, kept clear of stops, crossings and the station.
        busy = [spline.position(d) for pd, dd in stops for d in (pd, dd)]
        if fuel_d is not None:
            busy.append(spline.position(fuel_d))
        for _ in range(town.columns * town.rows):
            i, j = rng.randrange(town.columns), rng.randrange(town.rows)
            a = town.node(i, j)
            along_x = rng.random() < 0.5
            t = rng.uniform(rw / 2 + sw + 2, p - rw / 2 - sw - 2)
            off = rw / 2 + sw / 2
            pos = (a[0] + t, 0.0, a[2] + off) if along_x else (a[0] + off, 0.0, a[2] + t)
            if any(abs((pos[0] if strip_axis == "x" else pos[2]) - s) < STRIP_WIDTH for s in strips):
                continue
            if any(length(sub(pos, q)) < 12 for q in busy):
                continue
            props.append({"model": rng.choice(STREET_PROPS), "position": r3(pos),
                          "rotationY": 90.0 if along_x else 0.0, "scale": 1.0})
        water, railways, decks = [], [], []
        span_lo = town.origin[2] if strip_axis == "x" else town.origin[0]
        span_hi = span_lo + (town.rows if strip_axis == "x" else town.columns) * p
        roads = [town.origin[2 if strip_axis == "x" else 0] + k * p
                 for k in range((town.rows if strip_axis == "x" else town.columns) + 1)]

        def strip(line, margin):
            if strip_axis == "x":
                return r3((line, 0.0, span_lo - margin)), r3((line, 0.0, span_hi + margin))
            return r3((span_lo - margin, 0.0, line)), r3((span_hi + margin, 0.0, line))
        if town.water:
            a, b = strip(town.water[1], 0.0)
            water.append({"from": a, "to": b, "width": STRIP_WIDTH})
            for r in roads:  # every street that meets the canal crosses it on a bridge deck
                c = (town.water[1], 0.0, r) if strip_axis == "x" else (r, 0.0, town.water[1])
                width = rw + 2 * sw  # the pavements cross too
                size = [STRIP_WIDTH + 8, 0.6, width] if strip_axis == "x" else [width, 0.6, STRIP_WIDTH + 8]
                decks.append({"position": r3(c), "size": size})
        if town.railway:
            a, b = strip(town.railway[1], 40.0)
            railways.append({"from": a, "to": b, "width": 4.0})
        return {
            "origin": r3(town.origin), "blockSize": p, "columns": town.columns, "rows": town.rows,
            "roadWidth": rw, "sidewalkWidth": sw,
            "blocks": blocks, "water": water, "railways": railways, "bridgeDecks": decks,
            "props": props,
        }

    def building_spots(self, town, passengers, fuel_d, spline):
        rng = self.rng
        taken = [tuple(p["pickBuilding"]["position"]) for p in passengers] + \
                [tuple(p["dropBuilding"]["position"]) for p in passengers]
        if fuel_d is not None:
            taken.append(add(spline.position(fuel_d), mul(right_of(spline.tangent(fuel_d)), 14)))
        strips = [s[1] for s in (town.water, town.railway) if s]
        axis = (town.water or town.railway or ("x", None))[0]
        spots = []
        for i in range(town.columns):
            for j in range(town.rows):
                if town.kinds[(i, j)] == "park" or rng.random() < 0.35:
                    continue
                a, b = town.node(i, j), town.node(i + 1, j + 1)
                face = rng.randrange(4)
                inset = ROAD_WIDTH / 2 + SIDEWALK + 7
                t = rng.uniform(0.3, 0.7)
                if face == 0:
                    pos, yaw = (a[0] + (b[0] - a[0]) * t, 0.0, a[2] + inset), 180.0
                elif face == 1:
                    pos, yaw = (a[0] + (b[0] - a[0]) * t, 0.0, b[2] - inset), 0.0
                elif face == 2:
                    pos, yaw = (a[0] + inset, 0.0, a[2] + (b[2] - a[2]) * t), 270.0
                else:
                    pos, yaw = (b[0] - inset, 0.0, a[2] + (b[2] - a[2]) * t), 90.0
                if any(length(sub(pos, q)) < 14 for q in taken):
                    continue
                if any(abs((pos[0] if axis == "x" else pos[2]) - s) < STRIP_WIDTH for s in strips):
                    continue
                pool = BUILDING_SETS[rng.choice(["residential", "commercial"])]
                spots.append({"position": r3(pos), "rotationY": yaw,
                              "buildings": rng.sample(pool, rng.randint(2, 3))})
        return spots

    def fuel_station(self, spline, L):
        d = L - 6
        p, t = spline.position(d), spline.tangent(d)
        return {
            "model": "fuel_station",
            "position": r3(add(p, mul(right_of(t), 14))),
            "rotationY": yaw_deg(mul(right_of(t), -1)),
            "trigger": volume(with_y(p, TRIGGER_Y), [6, 3, 6]),
            "zones": [volume(with_y(spline.position(L - 24), TRIGGER_Y), [6, 3, 6]),
                      volume(with_y(spline.position(L - 1), TRIGGER_Y), [6, 3, 6])],
            "fuelTime": 4.0,
            "fuelCutAmount": 100,
            "camera": r3(add(add(p, mul(right_of(t), -10)), (0.0, 6.0, 0.0))),
        }


def dumps(value, indent=0):
    """JSON with one object field per line and short arrays (a point, a list of names) on one line."""
    pad = " " * indent
    if isinstance(value, dict):
        flat = json.dumps(value, ensure_ascii=False)
        if len(flat) <= 110 and not any(isinstance(v, dict) for v in value.values()):
            return flat
        items = ['%s "%s": %s' % (pad, k, dumps(v, indent + 1)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        flat = json.dumps(value, ensure_ascii=False)
        if all(not isinstance(v, (dict, list)) for v in value) and len(flat) <= 100:
            return flat
        if all(isinstance(v, list) and all(not isinstance(x, (dict, list)) for x in v) for v in value):
            return "[\n" + ",\n".join(pad + " " + json.dumps(v) for v in value) + "\n" + pad + "]"
        return "[\n" + ",\n".join(pad + " " + dumps(v, indent + 1) for v in value) + "\n" + pad + "]"
    return json.dumps(value, ensure_ascii=False)


def write(path, data):
    with open(path, "w", encoding="utf-8") as f:
        f.write(dumps(data))
        f.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "content", "levels"))
    args = parser.parse_args()
    out = os.path.normpath(args.out)
    os.makedirs(os.path.join(out, "normal"), exist_ok=True)
    os.makedirs(os.path.join(out, "fuel"), exist_ok=True)
    manifest = {"format": FORMAT_VERSION, "levels": [], "fuelLevels": []}
    for k in range(NORMAL_LEVELS):
        level = LevelMaker("normal", k, 1000 + 17 * k).make()
        name = "normal/%s.json" % level["name"]
        write(os.path.join(out, name), level)
        manifest["levels"].append(name)
    for k in range(FUEL_LEVELS):
        level = LevelMaker("fuel", k, 5000 + 31 * k).make()
        name = "fuel/%s.json" % level["name"]
        write(os.path.join(out, name), level)
        manifest["fuelLevels"].append(name)
    write(os.path.join(out, "levels.json"), manifest)
    print("wrote %d normal and %d fuel levels to %s" % (NORMAL_LEVELS, FUEL_LEVELS, out))


if __name__ == "__main__":
    main()

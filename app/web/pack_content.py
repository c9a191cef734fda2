#!/usr/bin/env python3
"""The content the phone page packs into game.data: content/ with two changes that only save work.

- Each font face is cut to the characters of glyphs.txt, without hinting (the glyphs are rasterised
  as distance fields, which never read it) and with only the kerning of the layout features: the
  kept characters draw as in the full face (tests/web/web_font_test.cpp), for a fifth of the bytes.
- Each JSON file is written without spaces, and a number with nothing after its point ("36.0") as
  the whole number it is ("36"): the page parses the levels at start-up, and a whole number reads
  many times faster than a decimal one in the browser. Every value stays the same number.

  pack_content.py CONTENT GLYPHS OUT [PYFTSUBSET]
"""
import json
import os
import shutil
import subprocess
import sys


def whole(value):
    if isinstance(value, float) and value.is_integer() and abs(value) < 2**53:
        return int(value)
    if isinstance(value, list):
        return [whole(v) for v in value]
    if isinstance(value, dict):
        return {k: whole(v) for k, v in value.items()}
    return value


def pack_json(source, target):
    with open(source, encoding='utf-8') as f:
        try:
            data = json.load(f)
        except ValueError as e:
            sys.exit(f'pack_content: {source} is not valid JSON: {e}')
    with open(target, 'w', encoding='utf-8') as f:
        json.dump(whole(data), f, separators=(',', ':'), ensure_ascii=False, allow_nan=False)


def pack_font(pyftsubset, source, glyphs, target):
    run = subprocess.run([pyftsubset, source, f'--unicodes-file={glyphs}', '--no-hinting',
                          '--layout-features=kern', '--drop-tables+=FFTM', f'--output-file={target}'],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f'pack_content: cutting {source} to the page\'s characters failed:\n{run.stderr}')


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    content, glyphs, out = sys.argv[1:4]
    pyftsubset = sys.argv[4] if len(sys.argv) == 5 else 'pyftsubset'
    shutil.rmtree(out, ignore_errors=True)
    for folder, _, files in os.walk(content):
        rel = os.path.relpath(folder, content)
        os.makedirs(os.path.join(out, rel), exist_ok=True)
        for name in sorted(files):
            source, target = os.path.join(folder, name), os.path.join(out, rel, name)
            if name.endswith('.ttf'):
                pack_font(pyftsubset, source, glyphs, target)
            elif name.endswith('.json'):
                pack_json(source, target)
            else:
                shutil.copyfile(source, target)


if __name__ == '__main__':
    main()

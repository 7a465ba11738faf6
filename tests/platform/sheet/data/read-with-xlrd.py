#!/usr/bin/python3
# Reads an .xls workbook with python3-xlrd and prints what the writer's tests
# compare, as JSON: the sheet names, the default font, every cell of the first
# sheet with its font, and the first sheet's page header and footer (which xlrd
# does not decode itself: they are taken from the records of its stream); and how
# many entries of the string table's index (EXTSST) miss the text they point at.
import json
import struct
import sys

import xlrd
from xlrd.biffh import unpack_unicode
from xlrd.compdoc import CompDoc

path = sys.argv[1]
book = xlrd.open_workbook(path, formatting_info=True)
sheet = book.sheet_by_index(0)


def font(index):
    f = book.font_list[index]
    return {"name": f.name, "points": f.height / 20, "bold": bool(f.bold)}


cells = []
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        xf = book.xf_list[sheet.cell_xf_index(r, c)]
        cells.append({"row": r, "column": c, "text": cell.value, "font": font(xf.font_index)})

with open(path, "rb") as f:
    stream = CompDoc(f.read()).get_named_stream("Workbook")


def records(pos):
    while pos + 4 <= len(stream):
        kind, size = struct.unpack("<HH", stream[pos:pos + 4])
        yield kind, stream[pos + 4:pos + 4 + size]
        pos += 4 + size


# the first sheet starts where the first BOUNDSHEET record of the globals says
first_sheet = next(struct.unpack("<I", data[:4])[0] for kind, data in records(0) if kind == 0x85)
texts = {}
for kind, data in records(first_sheet):
    if kind in (0x14, 0x15) and data:
        texts[kind] = unpack_unicode(data, 0, lenlen=2)
    if kind == 0x0A:
        break



# The string table walked by hand: where each text starts (in the stream and in its
# record), to check the index of every few texts in EXTSST against.
def sst_starts():
    recs = []
    for kind, data in records(0):
        if kind == 0xFC or (kind == 0x3C and recs):
            recs.append(data)
        elif recs:
            break
    starts, pos = [], 0
    for kind, data in records(0):
        if kind == 0xFC:
            break
        pos += 4 + len(data)
    bases = []
    for data in recs:
        bases.append(pos + 4)
        pos += 4 + len(data)
    count = struct.unpack("<I", recs[0][4:8])[0]
    r, at = 0, 8
    for _ in range(count):
        if at == len(recs[r]):
            r, at = r + 1, 0
        starts.append((bases[r] + at, at + 4))
        chars, flags = struct.unpack("<HB", recs[r][at:at + 3])
        at += 3
        while True:
            width = 2 if flags & 1 else 1
            n = min(chars, (len(recs[r]) - at) // width)
            chars -= n
            at += n * width
            if not chars:
                break
            r, at = r + 1, 1
            flags = recs[r][0]
    return starts


extsst_errors = 0
extsst_entries = 0
starts = sst_starts()
for kind, data in records(0):
    if kind == 0xFF:
        bucket = struct.unpack("<H", data[:2])[0]
        entries = [struct.unpack("<IH", data[2 + 8 * i:8 + 8 * i]) for i in range((len(data) - 2) // 8)]
        extsst_entries = len(entries)
        extsst_errors = sum(1 for i, e in enumerate(entries) if starts[i * bucket] != e)
        extsst_errors += abs(len(entries) - (len(starts) + bucket - 1) // bucket)
        break
    if kind == 0x0A:
        break

print(json.dumps({
    "extsst_entries": extsst_entries,
    "extsst_errors": extsst_errors,
    "sheets": book.sheet_names(),
    "default_font": font(0),
    "cells": cells,
    "header": texts.get(0x14, ""),
    "footer": texts.get(0x15, ""),
}, ensure_ascii=False))

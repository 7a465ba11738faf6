#!/usr/bin/python3
# Reads an .xls workbook with python3-xlrd and prints what the writer's tests
# compare, as JSON: the sheet names, the default font, every cell of the first
# sheet with its font, and the first sheet's page header and footer (which xlrd
# does not decode itself: they are taken from the records of its stream).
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

print(json.dumps({
    "sheets": book.sheet_names(),
    "default_font": font(0),
    "cells": cells,
    "header": texts.get(0x14, ""),
    "footer": texts.get(0x15, ""),
}, ensure_ascii=False))

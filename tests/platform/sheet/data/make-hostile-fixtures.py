#!/usr/bin/python3
"""Writes the small foreign and hostile .xls fixtures of this folder byte by
byte: containers whose chains loop, workbooks in an embedded storage, Excel 5
texts in code page 1200 and over CONTINUE records, runs of combining marks; and
what other writers make: a file ending inside its last sector, the cell records
of older versions, Excel 2 to 4 files, bytes a code page does not have (and,
through python3-xlwt with a byte changed, a FORMAT record counting one
character too many and a workbook whose every sheet is hidden).
Called by make-fixtures.sh; the files are committed."""
import os
import struct
import unicodedata

SECTOR = 512
END = 0xFFFFFFFE  # end of a chain
FREE = 0xFFFFFFFF  # an unused sector, or no entry
FAT_SECTOR = 0xFFFFFFFD
DIFAT_SECTOR = 0xFFFFFFFC
SIGNATURE = bytes([0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1])


# --- the compound document container ---------------------------------------

def entry(name, kind, left=FREE, right=FREE, child=FREE, start=END, size=0):
    """One directory entry: kind 5 the root, 1 a storage, 2 a stream."""
    out = bytearray(128)
    encoded = (name + "\0").encode("utf-16-le")
    out[0:len(encoded)] = encoded
    struct.pack_into("<HBB", out, 0x40, len(encoded), kind, 1)
    struct.pack_into("<III", out, 0x44, left, right, child)
    struct.pack_into("<II", out, 0x74, start, size)
    return out


class Container:
    """Sectors laid one after another, each chain in sectors of its own."""

    def __init__(self):
        self.sectors = []
        self.fat = []

    def chain(self, data):
        """Adds `data` in whole sectors linked in order; returns its first sector."""
        first = len(self.sectors)
        count = max(1, -(-len(data) // SECTOR))
        for i in range(count):
            self.sectors.append(data[i * SECTOR:(i + 1) * SECTOR].ljust(SECTOR, b"\0"))
            self.fat.append(first + i + 1 if i + 1 < count else END)
        return first

    def finish(self, directory_start, mini_fat_start=END, mini_fat_count=0, fat_count=None,
               difat_start=None):
        """The whole file: the header, the sectors and the allocation table after them."""
        fat_sectors = 1
        while len(self.sectors) + fat_sectors > fat_sectors * (SECTOR // 4):
            fat_sectors += 1
        assert fat_sectors <= 109
        first_fat = len(self.sectors)
        fat = self.fat + [FAT_SECTOR] * fat_sectors
        fat += [FREE] * (fat_sectors * SECTOR // 4 - len(fat))
        header = bytearray(SECTOR)
        header[0:8] = SIGNATURE
        struct.pack_into("<HHHHH", header, 0x18, 0x3E, 3, 0xFFFE, 9, 6)
        struct.pack_into("<I", header, 0x2C, fat_sectors if fat_count is None else fat_count)
        struct.pack_into("<I", header, 0x30, directory_start)
        struct.pack_into("<I", header, 0x38, 4096)
        struct.pack_into("<II", header, 0x3C, mini_fat_start, mini_fat_count)
        struct.pack_into("<II", header, 0x44, END if difat_start is None else difat_start, 0)
        for i in range(109):
            struct.pack_into("<I", header, 0x4C + 4 * i, first_fat + i if i < fat_sectors else FREE)
        return bytearray(header + b"".join(self.sectors) + struct.pack("<%dI" % len(fat), *fat))


def patch32(data, at, value):
    struct.pack_into("<I", data, at, value)


def fat_at(file, sector):
    first_fat = struct.unpack_from("<I", file, 0x4C)[0]
    return (first_fat + 1) * SECTOR + 4 * sector


def one_stream(name, stream):
    """A container whose root storage holds the one stream, at least 4,096 bytes long."""
    stream = stream.ljust(4096, b"\0")
    c = Container()
    start = c.chain(stream)
    directory = entry("Root Entry", 5, child=1) + entry(name, 2, start=start, size=len(stream))
    directory_start = c.chain(bytes(directory) + bytes(entry("", 0)) * 2)
    return c, directory_start


# --- the workbook stream ---------------------------------------------------

def record(rid, body):
    return struct.pack("<HH", rid, len(body)) + body


def biff8_text(text, length_bytes=2):
    units = text.encode("utf-16-le")
    length = struct.pack("<H", len(units) // 2) if length_bytes == 2 else bytes([len(units) // 2])
    return length + b"\x01" + units


def workbook(sheets, globals_records=b"", biff8=True, name_bytes=None):
    """A workbook stream: the globals, then one sheet for each (name, records)."""
    def bof(kind):
        if biff8:
            return record(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0, 0, 0, 0))
        return record(0x0809, struct.pack("<HHHH", 0x0500, kind, 0, 0))

    def bound(position, name):
        head = struct.pack("<IBB", position, 0, 0)
        if biff8:
            return record(0x0085, head + biff8_text(name, 1))
        encoded = name_bytes(name)
        return record(0x0085, head + encoded)

    eof = record(0x000A, b"")
    size = len(bof(5) + globals_records + b"".join(bound(0, n) for n, _ in sheets) + eof)
    positions, tail = [], b""
    for _, cells in sheets:
        positions.append(size + len(tail))
        tail += bof(0x10) + cells + eof
    head = bof(5) + globals_records + b"".join(bound(p, n) for p, (n, _) in zip(positions, sheets)) + eof
    return head + tail


def label8(row, column, text):
    return record(0x0204, struct.pack("<HHH", row, column, 15) + biff8_text(text))


def sst(texts):
    """The shared strings; a text longer than a record goes on in CONTINUE records,
    each starting with the option byte of its characters (UTF-16)."""
    out, body = b"", struct.pack("<II", len(texts), len(texts))
    rid = 0x00FC
    for text in texts:
        units = text.encode("utf-16-le")
        if len(body) + 3 + len(units) <= 8224:
            body += biff8_text(text)
            continue
        room = (8224 - len(body) - 3) // 2 * 2
        out += record(rid, body + struct.pack("<H", len(units) // 2) + b"\x01" + units[:room])
        units, rid = units[room:], 0x003C
        while len(units) > 8222:
            out += record(rid, b"\x01" + units[:8222])
            units = units[8222:]
        body = b"\x01" + units
    return out + record(rid, body)


def label_sst(row, column, index):
    return record(0x00FD, struct.pack("<HHHI", row, column, 15, index))


def label5(row, column, length, data, split=None):
    """An Excel 5 LABEL of `length` over `data`, the rest after `split` bytes in CONTINUE records."""
    body = struct.pack("<HHHH", row, column, 15, length) + data
    if split is None:
        return record(0x0204, body)
    out = record(0x0204, body[:split])
    body = body[split:]
    while body:
        out += record(0x003C, body[:split])
        body = body[split:]
    return out


def codepage(number):
    return record(0x0042, struct.pack("<H", number))


def write(name, data):
    with open(name, "wb") as f:
        f.write(bytes(data))


def plain_workbook(text="Nguyễn Văn An"):
    return workbook([("Danh sách", label8(0, 0, text))])


# --- 1. chains that loop or leave the file ---------------------------------

def chains():
    stream = plain_workbook()

    # the allocation table's index (DIFAT) points to itself, and the header claims
    # 0xFFFFFFFF sectors of the table
    c, d = one_stream("Workbook", stream)
    difat = c.chain(struct.pack("<127I", *[FREE] * 127) + struct.pack("<I", len(c.sectors)))
    c.fat[difat] = DIFAT_SECTOR
    write("chain-difat-claims-every-sector.xls", c.finish(d, fat_count=0xFFFFFFFF, difat_start=difat))

    # the same loop with a count the file could hold: 240 table sectors, more than
    # the header and one sector of the index list
    c, d = one_stream("Workbook", stream.ljust(240 * SECTOR, b"\0"))
    difat = c.chain(b"")
    c.sectors[difat] = struct.pack("<127I", *[FREE] * 127) + struct.pack("<I", difat)
    c.fat[difat] = DIFAT_SECTOR
    write("chain-difat-loop.xls", c.finish(d, fat_count=240, difat_start=difat))

    # one sector listed twice as the allocation table
    c, d = one_stream("Workbook", stream)
    f = c.finish(d, fat_count=2)
    patch32(f, 0x4C + 4, struct.unpack_from("<I", f, 0x4C)[0])
    write("chain-fat-sector-twice.xls", f)

    # the directory's chain comes back to its first sector
    c, d = one_stream("Workbook", stream)
    f = c.finish(d)
    patch32(f, fat_at(f, d), d)
    write("chain-directory-loop.xls", f)

    # the stream's chain goes back to its start, its size larger than the chain
    c, d = one_stream("Workbook", stream.ljust(8 * SECTOR, b"\0"))
    f = c.finish(d)
    patch32(f, fat_at(f, 7), 0)
    patch32(f, (d + 1) * SECTOR + 128 + 0x78, 64 * SECTOR)
    write("chain-stream-loop.xls", f)

    # a stream claiming nearly 4 GB
    c, d = one_stream("Workbook", stream)
    f = c.finish(d)
    patch32(f, (d + 1) * SECTOR + 128 + 0x78, 0xFFFFFF00)
    write("chain-stream-huge.xls", f)

    # a stream in the mini stream whose mini chain loops, and a mini FAT whose chain loops
    for name, loop in (("chain-mini-stream-loop.xls", "mini"), ("chain-mini-fat-loop.xls", "minifat")):
        small = stream  # under 4,096 bytes: kept in the mini stream
        mini_sectors = -(-len(small) // 64)
        c = Container()
        root_start = c.chain(small.ljust(mini_sectors * 64, b"\0"))
        mini_fat = [i + 1 for i in range(mini_sectors - 1)] + [END]
        if loop == "mini":
            mini_fat[-1] = 0
        mini_fat_start = c.chain(struct.pack("<%dI" % len(mini_fat), *mini_fat))
        if loop == "minifat":
            c.fat[mini_fat_start] = mini_fat_start
        directory = entry("Root Entry", 5, child=1, start=root_start, size=mini_sectors * 64)
        directory += entry("Workbook", 2, start=0, size=len(small) + (64 if loop == "mini" else 0))
        d = c.chain(bytes(directory) + bytes(entry("", 0)) * 2)
        write(name, c.finish(d, mini_fat_start=mini_fat_start, mini_fat_count=1))


# --- 5. a workbook embedded in a storage below the root --------------------

def embedded():
    own = plain_workbook("Bảng của tệp").ljust(4096, b"\0")
    inner = workbook([("Nhúng", label8(0, 0, "Bảng nhúng"))]).ljust(4096, b"\0")

    def container(tree):
        c = Container()
        inner_start = c.chain(inner)
        own_start = c.chain(own)
        entries = tree(inner_start, own_start)
        directory = b"".join(bytes(e) for e in entries)
        directory += bytes(entry("", 0)) * (-len(entries) % 4)
        return c.finish(c.chain(directory))

    # 0 the root, 1 an embedded object's storage, 2 its workbook, 3 the file's own workbook:
    # the embedded one comes first in the directory
    write("embedded-workbook.xls", container(lambda i, o: [
        entry("Root Entry", 5, child=1),
        entry("MBD0001A2B3", 1, right=3, child=2),
        entry("Workbook", 2, start=i, size=len(inner)),
        entry("Workbook", 2, start=o, size=len(own))]))
    # only the embedded object holds a workbook
    write("embedded-workbook-only.xls", container(lambda i, o: [
        entry("Root Entry", 5, child=1),
        entry("MBD0001A2B3", 1, child=2),
        entry("Workbook", 2, start=i, size=len(inner)),
        entry("Ole", 2, start=o, size=len(own))]))
    # the root's tree comes back to an entry it has passed
    write("directory-tree-loop.xls", container(lambda i, o: [
        entry("Root Entry", 5, child=1),
        entry("MBD0001A2B3", 1, right=3, child=2),
        entry("Workbook", 2, start=i, size=len(inner)),
        entry("Book", 2, left=1, start=o, size=len(own))]))


# --- 2 and 3. Excel 5 texts in code page 1200 and over CONTINUE records -----

def biff5():
    utf16 = lambda text: text.encode("utf-16-le")
    # code page 1200: one sheet name whose length counts characters, one whose length counts bytes
    names = {"Danh sách": lambda n: bytes([len(n)]) + utf16(n),
             "Lớp 10A": lambda n: bytes([len(utf16(n))]) + utf16(n)}
    long_text = "Trần Thị Bích Ngọc, " * 75  # 1,500 characters, 3,000 bytes
    cells = (label5(0, 0, len("Trần Thị B"), utf16("Trần Thị B"))                    # characters
             + label5(1, 0, len(utf16("Nguyễn Văn An")), utf16("Nguyễn Văn An"))     # bytes
             + label5(2, 0, 3, utf16("Lê\0"))                                          # a NUL
             + label5(3, 0, len(long_text), utf16(long_text), split=2001))            # over CONTINUE
    stream = workbook([("Danh sách", cells), ("Lớp 10A", label5(0, 0, 2, utf16("Ổn")))],
                      codepage(1200), biff8=False, name_bytes=lambda n: names[n](n))
    c, d = one_stream("Book", stream)
    write("biff5-codepage-1200.xls", c.finish(d))

    # code page 1258 as Excel 5 writes it: a text of 3,000 bytes, 2,080 in the LABEL and the rest in CONTINUE
    vietnamese = lambda n: bytes([len(n)]) + n.encode("cp1258")
    # as code page 1258 keeps them: tone marks apart, the letters with horns whole
    decomposed = "Pha\u0323m Thi\u0323 H\u01b0\u01a1\u0300ng "
    long_1258 = (decomposed * 200)[:3000]
    cells = (label5(0, 0, len(long_1258), long_1258.encode("cp1258"), split=2080)
             + label5(1, 0, 4, b"A\0B\0"))
    stream = workbook([("Trang", cells)], codepage(1258), biff8=False, name_bytes=vietnamese)
    c, d = one_stream("Book", stream)
    write("biff5-long-label.xls", c.finish(d))

    # a code page the system has no converter for
    stream = workbook([("Trang", label5(0, 0, 3, b"abc"))], codepage(4242), biff8=False,
                      name_bytes=vietnamese)
    c, d = one_stream("Book", stream)
    write("biff5-codepage-unknown.xls", c.finish(d))


# --- 4. runs of combining marks --------------------------------------------

def combining():
    # one letter under 40 marks that NFC reorders: more than any letter carries
    run = "a" + "\u0301\u0323" * 20
    stream = workbook([("Dấu", label_sst(0, 0, 0))], sst([run]))
    c, d = one_stream("Workbook", stream)
    write("combining-marks-run.xls", c.finish(d))
    # a long text in decomposed letters (NFD), composed piece by piece as it is whole
    text = unicodedata.normalize("NFD", "Nguyễn Thị Hường, Đỗ Ánh Dương; ") * 300
    stream = workbook([("Dấu", label_sst(0, 0, 0))], sst([text]))
    c, d = one_stream("Workbook", stream)
    write("long-decomposed-text.xls", c.finish(d))


# --- 6. files other writers make ---------------------------------------------

def partial_last_sector():
    """Writers that end the file where the workbook stream ends: the allocation
    table and the directory first, the stream last, its last sector not filled."""
    cells = b"".join(label8(row, 0, "Học sinh số %d" % row) for row in range(200))
    stream = workbook([("Danh sách", cells)])
    assert len(stream) >= 4096 and len(stream) % SECTOR != 0
    stream_sectors = -(-len(stream) // SECTOR)
    fat = [FAT_SECTOR, END] + [2 + i + 1 for i in range(stream_sectors - 1)] + [END]
    fat += [FREE] * (SECTOR // 4 - len(fat))
    directory = entry("Root Entry", 5, child=1) + entry("Workbook", 2, start=2, size=len(stream))
    directory += bytes(entry("", 0)) * 2
    header = bytearray(SECTOR)
    header[0:8] = SIGNATURE
    struct.pack_into("<HHHHH", header, 0x18, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<III", header, 0x2C, 1, 1, 0)
    struct.pack_into("<IIIII", header, 0x38, 4096, END, 0, END, 0)
    struct.pack_into("<109I", header, 0x4C, 0, *[FREE] * 108)
    write("partial-last-sector.xls", header + struct.pack("<128I", *fat) + directory + stream)


def old_cell_records():
    """An Excel 97 stream whose formulas are in the FORMULA records of Excel 3
    (0x0206) and 4 (0x0406): 3, 2 and 1 January 2005 shown as a date."""
    xfs = b"".join(record(0x00E0, struct.pack("<HH", 0, 14 if i == 16 else 0) + bytes(16)) for i in range(17))

    def formula(rid, row, column, xf, value):
        return record(rid, struct.pack("<HHHdHIH", row, column, xf, value, 0, 0, 3) + b"\x1e\x00\x00")

    cells = (label8(0, 0, "Kết quả")
             + formula(0x0406, 1, 0, 15, 3.0)
             + formula(0x0206, 1, 1, 15, 2.0)
             + formula(0x0406, 1, 2, 16, 38353.0))
    c, d = one_stream("Workbook", workbook([("Trang", cells)], xfs))
    write("old-formula-records.xls", c.finish(d))


def format_count_too_long():
    """An xlwt workbook whose date format's FORMAT record counts one character
    more than it holds."""
    import datetime
    import io
    import xlwt
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Trang")
    ws.write(0, 0, "Ngày sinh")
    ws.write(1, 0, datetime.date(2011, 3, 5), xlwt.easyxf(num_format_str="dd/mm/yyyy"))
    out = io.BytesIO()
    wb.save(out)
    data = bytearray(out.getvalue())
    at = data.index(b"\x0a\x00\x00dd/mm/yyyy")
    assert data[at - 6:at - 4] == b"\x1e\x04"
    data[at] = 11
    write("format-count-too-long.xls", data)


def older_versions():
    """Excel 2, 3 and 4 files: a bare stream of BIFF2, BIFF3 or BIFF4 records
    (no compound document), and an Excel 4 workbook (BIFF4W)."""
    def sheet(bof_id, number_id, attributes):
        return (record(bof_id, struct.pack("<HH", 0, 0x0010) + (b"" if bof_id == 0x0009 else b"\0\0"))
                + record(number_id, struct.pack("<HH", 0, 0) + attributes + struct.pack("<d", 12.0))
                + record(0x000A, b""))
    write("excel2.xls", sheet(0x0009, 0x0003, b"\0\0\0"))
    write("excel3.xls", sheet(0x0209, 0x0203, b"\x0f\x00"))
    write("excel4.xls", sheet(0x0409, 0x0203, b"\x0f\x00"))
    inner = sheet(0x0409, 0x0203, b"\x0f\x00")
    write("excel4-workbook.xls", record(0x0409, struct.pack("<HHH", 0, 0x0100, 0))
          + record(0x008F, struct.pack("<HH", 0, 0) + b"\x05Sheet") + record(0x000A, b"") + inner)


def all_sheets_hidden():
    """An xlwt workbook whose two sheets are both hidden."""
    import xlwt
    wb = xlwt.Workbook(encoding="utf-8")
    for name in ("Danh sách", "Cũ"):
        ws = wb.add_sheet(name)
        ws.write(0, 0, "Nguyễn Văn An")
        ws.visibility = 1
    wb.save("all-sheets-hidden.xls")


def biff5_code_pages():
    """Excel 5 texts in code page 932 ending in a lone lead byte, and code page
    1251's undefined byte 0x98."""
    latin = lambda n: bytes([len(n)]) + n.encode("latin-1")
    cells = label5(0, 0, 1, b"\x82") + label5(1, 0, 4, b"abc\x82") + label5(2, 0, 2, b"\x82\xa0")
    stream = workbook([("Trang", cells)], codepage(932), biff8=False, name_bytes=latin)
    c, d = one_stream("Book", stream)
    write("biff5-codepage-932.xls", c.finish(d))
    cells = label5(0, 0, 3, b"\xc0\x98\xc1")
    stream = workbook([("Trang", cells)], codepage(1251), biff8=False, name_bytes=latin)
    c, d = one_stream("Book", stream)
    write("biff5-codepage-1251.xls", c.finish(d))


if __name__ == "__main__":
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    chains()
    embedded()
    biff5()
    combining()
    partial_last_sector()
    old_cell_records()
    format_count_too_long()
    older_versions()
    all_sheets_hidden()
    biff5_code_pages()

#!/usr/bin/python3
# One-off: writes candidates-20000.xls.z, a workbook of 20,000 candidates
# (a header row, then name, birth date, gender and class per row) written by
# Debian's python3-xlwt (BIFF8) and compressed the way Qt's qUncompress reads
# it (a 4-byte big-endian length, then a zlib stream). The file is committed;
# this script is not run by the build or the benchmarks.
import datetime, io, struct, zlib, xlwt

family = ["Nguyễn", "Trần", "Lê", "Phạm", "Hoàng", "Huỳnh", "Phan", "Vũ", "Võ", "Đặng", "Bùi", "Đỗ", "Hồ", "Ngô"]
middle = ["Văn", "Thị", "Đức", "Thanh", "Minh", "Ngọc", "Hữu", "Thu", "Quốc", "Bảo"]
given = ["An", "Bình", "Chi", "Dũng", "Giang", "Hà", "Hải", "Hường", "Khánh", "Linh", "Lộc", "Mai", "Nam",
         "Ngọc", "Phúc", "Quân", "Sơn", "Thảo", "Thọ", "Trang", "Tú", "Uyên", "Việt", "Yến"]

wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("DanhSach")
date = xlwt.easyxf(num_format_str="dd/mm/yyyy")
for c, title in enumerate(["Họ và tên", "Ngày sinh", "Giới tính", "Lớp"]):
    ws.write(0, c, title)
start = datetime.date(2009, 1, 1)
for n in range(20000):
    r = n + 1
    ws.write(r, 0, "%s %s %s" % (family[n % len(family)], middle[(n // 7) % len(middle)], given[(n // 3) % len(given)]))
    ws.write(r, 1, start + datetime.timedelta(days=n % 700), date)
    ws.write(r, 2, "Nam" if n % 2 else "Nữ")
    ws.write(r, 3, "9A%d" % (n % 12 + 1))
buf = io.BytesIO()
wb.save(buf)
raw = buf.getvalue()
with open("candidates-20000.xls.z", "wb") as f:
    f.write(struct.pack(">I", len(raw)) + zlib.compress(raw, 9))

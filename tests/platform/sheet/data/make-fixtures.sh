#!/bin/sh
# One-off: writes the .xls fixtures of this folder with Debian's python3-xlwt
# (BIFF8) and gnumeric's ssconvert (BIFF5), and the broken files beside them. The files are committed; this
# script is not run by the build or the tests.
set -e
cd "$(dirname "$0")"
/usr/bin/python3 - <<'PY'
import datetime, xlwt
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("DanhSach")
date = xlwt.easyxf(num_format_str="dd/mm/yyyy")
stamp = xlwt.easyxf(num_format_str="dd/mm/yyyy hh:mm:ss")
rows = [
    ["Họ và tên", "Ngày sinh", "Giới tính", "Điểm", "Số"],
    ["Nguyễn Văn An", datetime.date(2000, 5, 13), "Nam", 7.5, 12],
    ["Trần Thị Bích Ngọc", datetime.date(1999, 12, 31), "nữ", 9.25, -3],
    ["Lê Đức Thọ", None, "NAM", None, 100000],
    ["Phạm Thị Hường", datetime.datetime(2001, 1, 2, 8, 30, 15), "", 0.1, 0],
]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is None:
            continue
        if isinstance(v, datetime.datetime):
            ws.write(r, c, v, stamp)
        elif isinstance(v, datetime.date):
            ws.write(r, c, v, date)
        else:
            ws.write(r, c, v)
ws.write(6, 0, "Ô sau một dòng trống")
wb.save("candidates-biff8.xls")
PY
# BIFF5 in code page 1258: gnumeric takes the code page from WINDOWS_LANGUAGE,
# but keeps the source's code page when the source is an .xls, so start from CSV.
tmp=$(mktemp -d)
cat > "$tmp/candidates.csv" <<'CSV'
Họ và tên,Ngày sinh,Giới tính,Điểm,Số
Nguyễn Văn An,2000-05-13,Nam,7.5,12
Trần Thị Bích Ngọc,1999-12-31,nữ,9.25,-3
Lê Đức Thọ,,NAM,,100000
Phạm Thị Hường,2001-01-02 08:30:15,,0.1,0
,,,,
Ô sau một dòng trống,,,,
CSV
WINDOWS_LANGUAGE=vi_VN ssconvert -T Gnumeric_Excel:excel_biff7 "$tmp/candidates.csv" candidates-biff5.xls
rm -r "$tmp"
# the BIFF8 workbook saved by LibreOffice with the password "matkhau"
# (needs libreoffice-calc-nogui and python3-uno)
/usr/bin/python3 save-with-password.py "$PWD/candidates-biff8.xls" "$PWD/encrypted-biff8.xls"
# a workbook cut short, and a text file given the .xls name
head -c 3000 candidates-biff8.xls > damaged.xls
printf 'Họ và tên,Ngày sinh\nNguyễn Văn An,13/05/2000\n' > renamed-text.xls
# a workbook whose list stands on its fourth sheet: an empty sheet, a hidden
# old list and an instructions sheet come first
/usr/bin/python3 - <<'PY'
import datetime, xlwt
wb = xlwt.Workbook(encoding="utf-8")
wb.add_sheet("Trống")
old = wb.add_sheet("Cũ")
old.write(0, 0, "Danh sách năm trước")
old.visibility = 1
guide = wb.add_sheet("Hướng dẫn")
guide.write(0, 0, "Nhập danh sách học sinh ở trang tính Danh sách.")
guide.write(1, 0, "Mỗi dòng một học sinh: họ tên, ngày sinh, giới tính.")
ws = wb.add_sheet("Danh sách")
date = xlwt.easyxf(num_format_str="dd/mm/yyyy")
rows = [
    ["Họ và tên", "Ngày sinh", "Giới tính"],
    ["Đỗ Minh Khoa", datetime.date(2011, 3, 5), "Nam"],
    ["Vũ Thị Lan", datetime.date(2011, 11, 20), "Nữ"],
]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        ws.write(r, c, v, date) if isinstance(v, datetime.date) else ws.write(r, c, v)
wb.save("candidates-fourth-sheet.xls")
PY
# a list with one cell of 40 combining marks on one letter (an accent and a dot
# below, twenty times, which the normal form puts in another order) among
# ordinary cells
/usr/bin/python3 - <<'PY'
import datetime, xlwt
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("DanhSach")
date = xlwt.easyxf(num_format_str="dd/mm/yyyy")
rows = [
    ["Họ và tên", "Ngày sinh", "Giới tính", "Ghi chú"],
    ["Nguyễn Văn An", datetime.date(2000, 5, 13), "Nam", "Lớp 10A"],
    ["Trần Thị Bích Ngọc", datetime.date(1999, 12, 31), "nữ", "a" + "\u0301\u0323" * 20],
    ["Lê Đức Thọ", datetime.date(2001, 1, 2), "NAM", "Hường"],
]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        ws.write(r, c, v, date) if isinstance(v, datetime.date) else ws.write(r, c, v)
wb.save("candidates-long-mark-run.xls")
PY
# gnumeric's Excel 95 export keeps the code page 1200 of an Excel 97 source and
# writes a text of plain ASCII one byte a character, any other text as UTF-16LE
# (its length counting bytes), a long one on in CONTINUE records
tmp=$(mktemp -d)
/usr/bin/python3 - "$tmp/source.xls" <<'PY'
import sys, xlwt
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("DanhSach")
rows = [
    ["STT", "Họ và tên", "Giới tính"],
    [1, "Trần Thị Bích Ngọc", "Nam"],
    [2, "Lê Đức Thọ", "Nữ"],
    [3, ("Nguyễn Văn An, " * 140)[:2100], "Nam"],
    [4, ("Nguyen Van An, " * 141)[:2101], "Nam"],
]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        ws.write(r, c, v)
wb.add_sheet("Lớp 10A").write(0, 0, "Ổn")
wb.save(sys.argv[1])
PY
ssconvert -T Gnumeric_Excel:excel_biff7 "$tmp/source.xls" biff5-gnumeric-codepage-1200.xls
rm -r "$tmp"
# a workbook of one text of 33,000 UTF-16 characters over eight string-table
# records, taken as it came (sst-33000-u16.xls)
# the small foreign and hostile files, written byte by byte: containers whose
# chains loop, workbooks embedded below the root storage, Excel 5 texts in code
# page 1200 and over CONTINUE records, runs of combining marks, a file ending
# inside its last sector, older cell records, Excel 2 to 4 files, code pages
/usr/bin/python3 make-hostile-fixtures.py

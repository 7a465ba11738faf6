-- Tables of the school databases.
--
-- A school keeps two kinds of file beside each other:
--   <Dir>/<Name>.brx        the school database: settings, the school's name and
--                           place, operators, school years, the master pupil list;
--   <Dir>/<Name><YYYY>.brx  one school-year database per school year (YYYY is the
--                           first year of "YYYY-YYYY"): that year's pupils, classes,
--                           grade levels, subjects, teachers, the grade book, the
--                           start-of-year list and the mark bands.
-- The exam tables (exm...) of the school-year database are not created here: the
-- program builds them from the templates in System.brx when it opens the year.
--
-- This file holds both schemas; each starts with a "-- section: <name>" line.
--
-- Kinds: TEXT(n) text of at most n characters; INTEGER and SMALLINT (0..255)
-- whole numbers; REAL numbers with decimals; BOOLEAN -1 true, 0 false (test
-- "<> 0"); DATE 'YYYY-MM-DD'; DATETIME 'YYYY-MM-DD HH:MM:SS'.
-- Codes, user names, setting keys and names compare without regard to case
-- (COLLATE NOCASE). Text values are stored in the school's character set, the
-- sysVars row CHARSET (1 TCVN3, 2 VNI, 3 Unicode, 4 VISCII); codes are plain ASCII.
-- Foreign keys cascade a change of code; deletions are refused while rows depend
-- on the row, except where the dependent rows only describe it (marks, class
-- membership of a grade), which go with it.


-- section: school

-- Settings of the school, one row per key. The program reads VERSION, CHARSET,
-- DISPLAYFONT, DISPLAYFONTSIZE, the letter grades (AKeyInput ... GMarkValue),
-- the page set-up rows and NName1..NName5; it writes SYSTEMPATH, DATAPATH and
-- SCHOOLFILENAME and adds the letter-grade and display rows when they are missing.
CREATE TABLE sysVars (
    sVar        TEXT(50) NOT NULL COLLATE NOCASE,
    sEditable   BOOLEAN NOT NULL DEFAULT -1,
    sDefault    TEXT(255),
    PRIMARY KEY (sVar)
);

-- Provinces (and centrally governed cities).
CREATE TABLE mTinh (
    Matinh      TEXT(3) NOT NULL COLLATE NOCASE,
    Tentinh     TEXT(50) NOT NULL COLLATE NOCASE,
    PRIMARY KEY (Matinh)
);

-- Districts, towns and cities within a province.
CREATE TABLE mQH (
    MaQH        TEXT(5) NOT NULL COLLATE NOCASE,
    TenQH       TEXT(50) NOT NULL COLLATE NOCASE,
    Matinh      TEXT(3) COLLATE NOCASE REFERENCES mTinh (Matinh) ON UPDATE CASCADE,
    PRIMARY KEY (MaQH)
);

-- The school itself: one row with its name, province and district.
CREATE TABLE mSchoolinfo (
    Matruong    TEXT(10) NOT NULL COLLATE NOCASE,
    Tentruong   TEXT(100) NOT NULL COLLATE NOCASE,
    Matinh      TEXT(3) COLLATE NOCASE REFERENCES mTinh (Matinh) ON UPDATE CASCADE,
    MaQH        TEXT(5) COLLATE NOCASE REFERENCES mQH (MaQH) ON UPDATE CASCADE,
    Diachi      TEXT(100),
    Dienthoai   TEXT(20),
    PRIMARY KEY (Matruong)
);

-- School years ("2026-2027") with the headmaster who signs that year's reports.
CREATE TABLE mNienkhoa (
    Nienkhoa    TEXT(9) NOT NULL COLLATE NOCASE,
    Hieutruong  TEXT(50) COLLATE NOCASE,
    PRIMARY KEY (Nienkhoa)
);

-- Master list of every pupil the school has had: birth date, gender (true
-- male) and birthplace. Rows may hold the code and name alone: the program adds
-- pupils of a school year that are missing here with those two columns.
CREATE TABLE mDSHocsinh (
    Mahocsinh   TEXT(12) NOT NULL COLLATE NOCASE,
    Hoten       TEXT(50) COLLATE NOCASE,
    Ngaysinh    DATE,
    Gioitinh    BOOLEAN,
    Noisinh     TEXT(100),
    PRIMARY KEY (Mahocsinh)
);

-- Operators of the school's programs. The column order is shared with the exam
-- table exmUsers, which receives a select-all copy of these rows:
--   UserID, UserName, UserLevel, Password, EnablePassword, Magiaovien,
--   Mahocsinh, RPermission, APermission.
-- UserID is "U", the level digit and a four-digit number (U10003); UserLevel 0
-- administrator, 1 data entry, 2 user; Password holds the password transformed
-- by the text component's password transform (its own inverse), Null for none;
-- Magiaovien names a teacher of a school year's mDSGiaovien (another file, so
-- no key), Mahocsinh a pupil of the master list.
CREATE TABLE mUsers (
    UserID          TEXT(10) COLLATE NOCASE,
    UserName        TEXT(10) NOT NULL COLLATE NOCASE,
    UserLevel       SMALLINT NOT NULL DEFAULT 2,
    Password        TEXT(50),
    EnablePassword  BOOLEAN NOT NULL DEFAULT -1,
    Magiaovien      TEXT(10) COLLATE NOCASE,
    Mahocsinh       TEXT(12) COLLATE NOCASE
                    REFERENCES mDSHocsinh (Mahocsinh) ON UPDATE CASCADE ON DELETE SET NULL,
    RPermission     TEXT(255),
    APermission     TEXT(255),
    PRIMARY KEY (UserName)
);


-- section: year

-- Subjects of the school year. SubjectType 0 is a taught and marked subject
-- (every such subject may be examined), 1 a class activity without marks.
-- MarkKind tells how the subject is usually marked: 1 numbers, 2 letter grades.
-- STTMon is the display order.
CREATE TABLE mDSMonhoc (
    Mamon       TEXT(10) NOT NULL COLLATE NOCASE,
    Tenmon      TEXT(50) NOT NULL COLLATE NOCASE,
    STTMon      INTEGER NOT NULL DEFAULT 0,
    SubjectType SMALLINT NOT NULL DEFAULT 0,
    MarkKind    SMALLINT NOT NULL DEFAULT 1,
    PRIMARY KEY (Mamon)
);

-- Teachers of the school year, with the subject each mainly teaches.
CREATE TABLE mDSGiaovien (
    Magiaovien  TEXT(10) NOT NULL COLLATE NOCASE,
    Hoten       TEXT(50) NOT NULL COLLATE NOCASE,
    Ngaysinh    DATE,
    Gioitinh    BOOLEAN,
    Mamon       TEXT(10) COLLATE NOCASE
                REFERENCES mDSMonhoc (Mamon) ON UPDATE CASCADE ON DELETE SET NULL,
    PRIMARY KEY (Magiaovien)
);

-- Grade levels ("10", "11", "12") with their names ("Khối 10").
CREATE TABLE mDSKhoilop (
    Makhoilop   TEXT(2) NOT NULL COLLATE NOCASE,
    Tenkhoilop  TEXT(50) NOT NULL COLLATE NOCASE,
    PRIMARY KEY (Makhoilop)
);

-- Classes ("10A1") with their homeroom teacher.
CREATE TABLE mDSLophoc (
    Tenlop      TEXT(10) NOT NULL COLLATE NOCASE,
    GiaovienCN  TEXT(10) COLLATE NOCASE
                REFERENCES mDSGiaovien (Magiaovien) ON UPDATE CASCADE ON DELETE SET NULL,
    PRIMARY KEY (Tenlop)
);

-- Which classes make up each grade level.
CREATE TABLE mPhanKhoiLop (
    MakhoiLop   TEXT(2) NOT NULL COLLATE NOCASE
                REFERENCES mDSKhoilop (Makhoilop) ON UPDATE CASCADE ON DELETE CASCADE,
    TenLop      TEXT(10) NOT NULL COLLATE NOCASE
                REFERENCES mDSLophoc (Tenlop) ON UPDATE CASCADE ON DELETE CASCADE,
    PRIMARY KEY (MakhoiLop, TenLop)
);

-- The school year's pupils: class, name sort key (HotenIndex, compared byte by
-- byte, so without NOCASE) and Khonghoc, true for a pupil who no longer attends.
-- Birth date, gender and birthplace live in the school database's master list;
-- this table must not repeat them (queries join the two and the exam
-- registrations and name those columns without a table).
CREATE TABLE mDSHocsinh (
    Mahocsinh   TEXT(12) NOT NULL COLLATE NOCASE,
    Hoten       TEXT(50) NOT NULL COLLATE NOCASE,
    HotenIndex  TEXT(45),
    Tenlop      TEXT(10) COLLATE NOCASE
                REFERENCES mDSLophoc (Tenlop) ON UPDATE CASCADE,
    Khonghoc    BOOLEAN NOT NULL DEFAULT 0,
    PRIMARY KEY (Mahocsinh)
);

-- Mark kinds of the grade book: MaxNumber columns per semester, the highest
-- mark, the precision (Thapphan: 0 whole marks, 1 halves, 2 quarters, other
-- values unrounded) and the weight in the average (Heso).
CREATE TABLE rPLDiem (
    Madiem      INTEGER NOT NULL,
    Tendiem     TEXT(50) NOT NULL COLLATE NOCASE,
    MaxNumber   SMALLINT NOT NULL DEFAULT 1,
    MaxValue    REAL NOT NULL DEFAULT 10,
    Thapphan    SMALLINT NOT NULL DEFAULT 0,
    Heso        SMALLINT NOT NULL DEFAULT 1,
    PRIMARY KEY (Madiem)
);

-- The grade book: one mark per pupil, mark kind, subject, semester (hocky 1 or
-- 2) and column (orders, 1..MaxNumber). type is the mark's status: 3 final,
-- 10 final and fixed, 2 not yet final, 1 provisional, 0 cancelled.
CREATE TABLE mDiem (
    mahocsinh   TEXT(12) NOT NULL COLLATE NOCASE
                REFERENCES mDSHocsinh (Mahocsinh) ON UPDATE CASCADE ON DELETE CASCADE,
    madiem      INTEGER NOT NULL
                REFERENCES rPLDiem (Madiem) ON UPDATE CASCADE,
    mamon       TEXT(10) NOT NULL COLLATE NOCASE
                REFERENCES mDSMonhoc (Mamon) ON UPDATE CASCADE ON DELETE CASCADE,
    orders      SMALLINT NOT NULL DEFAULT 1,
    value       REAL,
    hocky       SMALLINT NOT NULL DEFAULT 1,
    type        SMALLINT NOT NULL DEFAULT 3,
    PRIMARY KEY (mahocsinh, madiem, mamon, hocky, orders)
);

-- The start-of-year list: pupils admitted to a grade level (khoilop "1".."12")
-- with up to five scores N1..N5, captioned by the school settings NName1..NName5.
-- Its pupils come from entrance exams and need not be in mDSHocsinh yet.
CREATE TABLE TempDShocsinh (
    mahocsinh   TEXT(12) NOT NULL COLLATE NOCASE,
    hoten       TEXT(50) NOT NULL COLLATE NOCASE,
    ngaysinh    DATE,
    gioitinh    BOOLEAN,
    khoilop     TEXT(2) NOT NULL COLLATE NOCASE,
    N1          REAL,
    N2          REAL,
    N3          REAL,
    N4          REAL,
    N5          REAL,
    PRIMARY KEY (mahocsinh)
);

-- The school's mark bands for the statistics: each row a band from MinValue to
-- MaxValue; RangeName names it and Decimal gives the decimals it is shown with.
-- An empty table means the program's default bands.
CREATE TABLE rMarkRange (
    MaxValue    REAL,
    MinValue    REAL,
    RangeName   TEXT(50) COLLATE NOCASE,
    Decimal     SMALLINT
);

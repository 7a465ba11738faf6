-- Templates of the exam tables.
--
-- The exam tables of a school-year database are never created from SQL of
-- their own: they are copied column by column from these templates (name,
-- declared kind, size, default, COLLATE NOCASE, primary key). rTablesList says
-- which template builds which table and rFKList adds the foreign keys, so the
-- templates themselves carry no foreign keys.
--
-- Kinds: TEXT(n), INTEGER, SMALLINT (0..255), BOOLEAN (-1 true, 0 false),
-- REAL, DATE (YYYY-MM-DD), DATETIME (YYYY-MM-DD HH:MM:SS).
-- Codes, user names, setting keys and names compare without regard to case
-- and are declared COLLATE NOCASE. HotenIndex is a sort key ordered by plain
-- binary comparison and keeps the binary collation.
-- Only primary-key columns are NOT NULL: every other column must be addable
-- to an existing table (the upgrade of version-1 exam tables adds columns).
--
-- The indexes of a template are made with its table, and added to a table
-- that lacks them when the school-year data is opened. An index is named
-- <template>_<suffix> and becomes <table>_<suffix>. Every column of rFKList
-- leads an index (or the primary key), so that deleting a registration or a
-- group finds the rows that refer to it without reading the whole table.

-- The working exam: one row. The last thirteen columns are those that data
-- version 2 added, in the order in which the upgrade adds them, so that an
-- upgraded table has the same column order as a new one.
-- The row of the template itself carries the data version of this system
-- database. Its code sys is never taken for an exam.
CREATE TABLE mauExmInfo (
    ExamCode          TEXT(8)   NOT NULL COLLATE NOCASE,
    ExamName          TEXT(50)  COLLATE NOCASE,
    ExamDate          DATE,
    ExamObjective     TEXT(255),
    ExamStatus        SMALLINT  DEFAULT 1,
    ExamDataType      SMALLINT  DEFAULT 0,
    SBDPrefix         TEXT(3)   COLLATE NOCASE,
    RoundMark         SMALLINT,
    DecimalMark       SMALLINT,
    MarkInputType     SMALLINT  DEFAULT 1,
    SLHSPT            INTEGER,
    ScoringType       SMALLINT  DEFAULT 0,
    VersionDB         TEXT(10)  DEFAULT '2.0',
    Nienkhoa          TEXT(9),
    KeyPhach          SMALLINT  DEFAULT 0,
    KeyPhachType      SMALLINT  DEFAULT 0,
    KeyPhachStatus    SMALLINT  DEFAULT 0,
    KeyPhachNumber    SMALLINT  DEFAULT 1,
    KeyPhachPassword1 TEXT(255),
    KeyPhachPassword2 TEXT(255),
    KeyPhachPassword3 TEXT(255),
    KeyPhachPassword4 TEXT(255),
    KeyPhachPassword5 TEXT(255),
    KeyPhachFileName  TEXT(255),
    PhachType         SMALLINT  DEFAULT 1,
    PRIMARY KEY (ExamCode)
);

INSERT INTO mauExmInfo (ExamCode, VersionDB) VALUES ('sys', '2.0');

-- Exam groups, with codes of two digits.
CREATE TABLE mauExmDSnhom (
    MaNhom     TEXT(2)  NOT NULL COLLATE NOCASE,
    TenNhom    TEXT(30) COLLATE NOCASE,
    GP         TEXT(2)  COLLATE NOCASE,
    SLMonthi   INTEGER  DEFAULT 0,
    SLPhongthi INTEGER  DEFAULT 0,
    PRIMARY KEY (MaNhom)
);

-- Subjects and timetable of each group.
CREATE TABLE mauExmPhanNhomMon (
    MaNhom         TEXT(2)  NOT NULL COLLATE NOCASE,
    MaMon          TEXT(10) NOT NULL COLLATE NOCASE,
    NgayGioThi     DATETIME,
    ThoiGianThi    INTEGER  DEFAULT 0,
    RegulationType SMALLINT DEFAULT 1,
    Coefficient    INTEGER  DEFAULT 0,
    PRIMARY KEY (MaNhom, MaMon)
);

-- One row per candidate.
CREATE TABLE mauExmDangKyThi (
    MaHocSinh   TEXT(20) NOT NULL COLLATE NOCASE,
    MaNhom      TEXT(2)  COLLATE NOCASE,
    Hoten       TEXT(50) COLLATE NOCASE,
    HotenIndex  TEXT(45),
    Ngaysinh    DATE,
    Gioitinh    BOOLEAN  DEFAULT 0,
    SBD         TEXT(10) COLLATE NOCASE,
    SBDIndex    INTEGER,
    PhongThi    INTEGER,
    SttPhongThi INTEGER,
    MarkSum     REAL,
    MarkAdd     REAL,
    MarkEx      REAL,
    MarkTotal   REAL,
    PRIMARY KEY (MaHocSinh)
);

-- A room of a group in seat order (and the group's key); a group's candidates
-- in key order with their rooms, seats and numbers (a whole group's records in
-- other tables read page by page, not at random); a group's candidate numbers; a room number in
-- every group (the search by marks).
CREATE INDEX mauExmDangKyThi_NhomHocSinh ON mauExmDangKyThi (MaNhom, MaHocSinh, PhongThi, SttPhongThi, SBD);
CREATE INDEX mauExmDangKyThi_NhomPhong ON mauExmDangKyThi (MaNhom, PhongThi, SttPhongThi);
CREATE INDEX mauExmDangKyThi_NhomSBD ON mauExmDangKyThi (MaNhom, SBD);
CREATE INDEX mauExmDangKyThi_Phong ON mauExmDangKyThi (PhongThi);

-- Exam-day record of one candidate in one subject.
CREATE TABLE mauExmChitietThi (
    MaMon     TEXT(10)  NOT NULL COLLATE NOCASE,
    MaHocSinh TEXT(20)  NOT NULL COLLATE NOCASE,
    DaThi     BOOLEAN   DEFAULT 0,
    KyLuat    SMALLINT  DEFAULT 0,
    SoToThi   INTEGER   DEFAULT 0,
    Notes     TEXT(255),
    PRIMARY KEY (MaMon, MaHocSinh)
);

-- The pupil's key; a subject's records in pupil order with whether each
-- candidate sat (read beside a group's candidates without visiting the rows).
CREATE INDEX mauExmChitietThi_HocSinh ON mauExmChitietThi (MaHocSinh);
CREATE INDEX mauExmChitietThi_MonHocSinhThi ON mauExmChitietThi (MaMon, MaHocSinh, DaThi);

-- Marks, 0 to 10 with two decimals.
CREATE TABLE mauExmDiem (
    MaHocSinh TEXT(20) NOT NULL COLLATE NOCASE,
    MaMon     TEXT(10) NOT NULL COLLATE NOCASE,
    MarkValue REAL,
    PRIMARY KEY (MaHocSinh, MaMon)
);

-- A subject's marks.
CREATE INDEX mauExmDiem_MonHocSinh ON mauExmDiem (MaMon, MaHocSinh);

-- Exam-paper bags: one per group, subject and room.
CREATE TABLE mauExmTuibaithi (
    MaNhom    TEXT(2)  NOT NULL COLLATE NOCASE,
    MaMon     TEXT(10) NOT NULL COLLATE NOCASE,
    PhongThi  INTEGER  NOT NULL,
    Tuibaithi TEXT(10) COLLATE NOCASE,
    SLbaithi  INTEGER  DEFAULT 0,
    PRIMARY KEY (MaNhom, MaMon, PhongThi)
);

-- A subject's bags in every group (bag codes are checked across groups).
CREATE INDEX mauExmTuibaithi_Mon ON mauExmTuibaithi (MaMon);

-- Anonymisation code of each paper.
CREATE TABLE mauExmPhach (
    MaHocSinh TEXT(20) NOT NULL COLLATE NOCASE,
    MaMon     TEXT(10) NOT NULL COLLATE NOCASE,
    Phach     TEXT(10) COLLATE NOCASE,
    PRIMARY KEY (MaHocSinh, MaMon)
);

-- Operators of the working exam. The columns are those of the user table
-- mUsers of the school database, in the same order, because operators are
-- copied from it row for row. Password holds the stored (hashed) form.
CREATE TABLE mauExmUsers (
    UserID         TEXT(10)  COLLATE NOCASE,
    UserName       TEXT(10)  NOT NULL COLLATE NOCASE,
    UserLevel      SMALLINT,
    Password       TEXT(255),
    EnablePassword BOOLEAN   DEFAULT 0,
    Magiaovien     TEXT(20)  COLLATE NOCASE,
    Mahocsinh      TEXT(20)  COLLATE NOCASE,
    RPermission    TEXT(255),
    APermission    TEXT(255),
    PRIMARY KEY (UserName)
);

-- Exam-state settings, one row per key. The program inserts the rows itself
-- when it creates the table.
CREATE TABLE mauExmSYSVARS (
    sVar      TEXT(50)  NOT NULL COLLATE NOCASE,
    sEditable BOOLEAN   DEFAULT 0,
    sDefault  TEXT(255),
    PRIMARY KEY (sVar)
);

-- Every exam created in the school year.
CREATE TABLE mauExmList (
    ExamCode TEXT(8)   NOT NULL COLLATE NOCASE,
    ExamDate DATE,
    ExamName TEXT(50)  COLLATE NOCASE,
    Notes    TEXT(255),
    PRIMARY KEY (ExamCode)
);

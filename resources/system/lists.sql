-- Which template builds which exam table, and the foreign keys between the
-- exam tables. Type 2 is the set of exam tables.

CREATE TABLE rTablesList (
    Type        INTEGER  NOT NULL,
    TableTarget TEXT(50) NOT NULL COLLATE NOCASE,
    TableSource TEXT(50) NOT NULL COLLATE NOCASE
);

-- Rows in creation order: a table comes after every table it refers to.
INSERT INTO rTablesList (Type, TableTarget, TableSource) VALUES
    (2, 'exmInfo',        'mauExmInfo'),
    (2, 'exmDSnhom',      'mauExmDSnhom'),
    (2, 'exmPhanNhomMon', 'mauExmPhanNhomMon'),
    (2, 'exmDangKyThi',   'mauExmDangKyThi'),
    (2, 'exmChitietThi',  'mauExmChitietThi'),
    (2, 'exmDiem',        'mauExmDiem'),
    (2, 'exmTuibaithi',   'mauExmTuibaithi'),
    (2, 'exmPhach',       'mauExmPhach'),
    (2, 'exmUsers',       'mauExmUsers'),
    (2, 'exmSYSVARS',     'mauExmSYSVARS'),
    (2, 'exmList',        'mauExmList');

-- One single-column foreign key per row, created with cascading update and
-- delete. RefTable always comes earlier in rTablesList than TableName, and
-- RefColumn is the primary key of RefTable.
CREATE TABLE rFKList (
    Type      INTEGER  NOT NULL,
    TableName TEXT(50) NOT NULL COLLATE NOCASE,
    FKName    TEXT(50) NOT NULL COLLATE NOCASE,
    RefTable  TEXT(50) NOT NULL COLLATE NOCASE,
    FKColumn  TEXT(50) NOT NULL COLLATE NOCASE,
    RefColumn TEXT(50) NOT NULL COLLATE NOCASE
);

INSERT INTO rFKList (Type, TableName, FKName, RefTable, FKColumn, RefColumn) VALUES
    (2, 'exmPhanNhomMon', 'fkPhanNhomMonNhom',   'exmDSnhom',    'MaNhom',    'MaNhom'),
    (2, 'exmDangKyThi',   'fkDangKyThiNhom',     'exmDSnhom',    'MaNhom',    'MaNhom'),
    (2, 'exmChitietThi',  'fkChitietThiHocSinh', 'exmDangKyThi', 'MaHocSinh', 'MaHocSinh'),
    (2, 'exmDiem',        'fkDiemHocSinh',       'exmDangKyThi', 'MaHocSinh', 'MaHocSinh'),
    (2, 'exmPhach',       'fkPhachHocSinh',      'exmDangKyThi', 'MaHocSinh', 'MaHocSinh');

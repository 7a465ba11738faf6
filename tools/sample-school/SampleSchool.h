#pragma once
// Writes a realistic sample school: the school database <dir>/<name>.brx and
// the school-year database <dir>/<name><year>.brx, built from the schema in
// resources/school/schema.sql and filled deterministically from a seed:
// grades 10 to 12 with their classes, pupils with Vietnamese names, birth
// dates, genders and birthplaces, teachers, subjects (numeric and
// letter-marked), the school's name and province, the school year with its
// headmaster, operators, settings, a grade book and a start-of-year list.
// Every stored text is in the chosen character set.
#include <QList>
#include <QString>
#include <QtGlobal>

struct SampleSchoolOptions
{
    QString dir;                               // folder of the two files (created when missing)
    QString name = QStringLiteral("Truong");   // base name of the school database
    int year = 2026;                           // first year of the school year (2026: "2026-2027")
    int pupils = 600;                          // pupils of the school year, grades 10 to 12
    int charset = 3;                           // 1 TCVN3, 2 VNI, 3 Unicode, 4 VISCII
    quint32 seed = 1;                          // same seed and options: same school
    int pupilsPerClass = 40;                   // at most this many pupils in a class
    QString settingsFile;                      // when set: the settings store there points at the year file
    QString systemPath;                        // the SYSTEMPATH setting (the program folder)
    bool overwrite = false;                    // replace existing files instead of refusing
    // 0: the start-of-year list holds the year's own attending pupils of
    // grade 10. Above 0: it holds this many admitted pupils in each of grades
    // 10, 11 and 12, not yet in the school's pupil list (codes of their own),
    // with Vietnamese names, birth dates, genders and entrance scores.
    int startOfYearPerGrade = 0;
};

// An operator of the sample school with the password in clear, so that a
// tester can log in; the database holds only the transformed form.
struct SampleOperator
{
    QString userId;
    QString userName;
    int level = 2;            // 0 administrator, 1 data entry, 2 user
    QString password;         // empty: no password
    QString teacherCode;      // empty when the operator is no teacher
};

struct SampleSchoolResult
{
    enum class Failure { None, BadOptions, FileExists, WriteFailed };

    bool ok = false;
    Failure failure = Failure::None;
    QString error;            // why nothing was written, when !ok

    QString schoolDbPath;     // <dir>/<name>.brx
    QString yearDbPath;       // <dir>/<name><year>.brx
    QString schoolYear;       // "2026-2027"

    int pupils = 0;           // rows of the school-year pupil list
    int leftPupils = 0;       // of them, pupils who no longer attend
    int classes = 0;
    int teachers = 0;
    int subjects = 0;
    int marks = 0;            // grade-book rows
    int startOfYear = 0;      // rows of the start-of-year list
    QList<SampleOperator> operators;
};

// Writes both files, each in one transaction. Existing files are refused
// unless overwrite is set; on failure no file of the sample is left behind.
SampleSchoolResult writeSampleSchool(const SampleSchoolOptions& options);

// The SQL that creates the school database and the school-year database
// (the two sections of resources/school/schema.sql).
QString schoolSchemaSql();
QString yearSchemaSql();

// File names by the program's naming rule: "<name>.brx", "<name><year>.brx".
QString schoolDbFileName(const QString& name);
QString yearDbFileName(const QString& name, int year);

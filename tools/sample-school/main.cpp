// sample-school: writes a sample school's two database files.
//
//   sample-school --dir D [--name N] [--year Y] [--pupils P] [--charset C]
//                 [--seed S] [--settings FILE] [--system-path DIR] [--force]
//                 [--start-of-year N]
//
// Exit codes: 0 written, 1 writing failed, 2 bad options.
#include "sample-school/SampleSchool.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

enum ExitCode { Written = 0, WriteFailed = 1, BadOptions = 2 };

// Prints the message and a hint to the help text on standard error, then returns BadOptions so
// that main can return its result directly as exit code 2.
int badOptions(const QString& message)
{
    QTextStream err(stderr);
    err << "sample-school: " << message << Qt::endl
        << "Try 'sample-school --help' for the options." << Qt::endl;
    return BadOptions;
}

// Reads a whole number option; false (with the message set) when the text is
// not a number within the range.
bool readNumber(const QCommandLineParser& parser, const QString& option, qint64 low, qint64 high,
                qint64& value, QString& message)
{
    // An option not given leaves value untouched and counts as success, so the caller's default
    // from SampleSchoolOptions stays in place.
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    // Surrounding spaces are accepted. Empty or non-numeric text leaves ok false, and an
    // out-of-range number is refused by the bounds check below.
    const qint64 number = parser.value(option).trimmed().toLongLong(&ok);
    // Both bounds are inclusive. For example, --charset 5 against 1 to 4 sets the message
    // "--charset must be a whole number from 1 to 4, not "5"." and returns false.
    if (!ok || number < low || number > high) {
        message = u"--%1 must be a whole number from %2 to %3, not \"%4\"."_s.arg(option).arg(low).arg(high).arg(
            parser.value(option));
        return false;
    }
    value = number;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"sample-school"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Writes a sample school for Tessarin: the school database <dir>/<name>.brx and the school-year "
        "database <dir>/<name><year>.brx."_s);
    parser.addHelpOption();
    parser.addOptions({
        {u"dir"_s, u"Folder of the two files (created when missing)."_s, u"folder"_s},
        {u"name"_s, u"Base name of the school database (default Truong)."_s, u"name"_s, u"Truong"_s},
        {u"year"_s, u"First year of the school year (default 2026: 2026-2027)."_s, u"year"_s},
        {u"pupils"_s, u"Pupils of the school year, grades 10 to 12 (default 600)."_s, u"count"_s},
        {u"charset"_s, u"Character set of the stored text: 1 TCVN3, 2 VNI, 3 Unicode, 4 VISCII (default 3)."_s,
         u"code"_s},
        {u"seed"_s, u"Seed of the random choices; the same seed gives the same school (default 1)."_s,
         u"number"_s},
        {u"settings"_s, u"Settings file to point at the new school-year file."_s, u"file"_s},
        {u"system-path"_s, u"Program folder stored in the school settings (default: this command's folder)."_s,
         u"folder"_s},
        {u"force"_s, u"Replace existing files."_s},
        {u"start-of-year"_s,
         u"Pupils admitted to each of grades 10 to 12 for the start-of-year list, under codes of their own "
         "(default 0: the list holds the year's own pupils of grade 10)."_s,
         u"count"_s},
    });

    // parse() rather than process() keeps the error handling here, so an unknown or malformed
    // option ends through badOptions with code 2.
    if (!parser.parse(QCoreApplication::arguments()))
        return badOptions(parser.errorText());
    // Help is checked before the --dir requirement, so --help works alone and exits with code 0.
    if (parser.isSet(u"help"_s)) {
        QTextStream(stdout) << parser.helpText();
        return Written;
    }
    if (!parser.positionalArguments().isEmpty())
        return badOptions(u"unexpected argument \"%1\"."_s.arg(parser.positionalArguments().first()));
    // A missing or whitespace-only --dir is refused, but the accepted value is stored as given,
    // without trimming.
    if (parser.value(u"dir"_s).trimmed().isEmpty())
        return badOptions(u"--dir is required."_s);

    SampleSchoolOptions options;
    options.dir = parser.value(u"dir"_s);
    // The option carries "Truong" as its default, so this is empty only when --name "" is passed
    // explicitly; checking it is left to writeSampleSchool.
    options.name = parser.value(u"name"_s);
    options.settingsFile = parser.value(u"settings"_s);
    // Without --system-path, the folder of this executable is stored as SYSTEMPATH.
    options.systemPath = parser.isSet(u"system-path"_s) ? parser.value(u"system-path"_s)
                                                          : QCoreApplication::applicationDirPath();
    options.overwrite = parser.isSet(u"force"_s);

    // The holders are 64-bit and start from the struct's defaults. That makes the seed's full
    // unsigned 32-bit range, 0 to 4294967295, representable, and unset options keep their
    // defaults.
    qint64 year = options.year, pupils = options.pupils, charset = options.charset, seed = options.seed;
    qint64 admitted = options.startOfYearPerGrade;
    QString message;
    // The checks short-circuit in the order year, pupils, charset, seed, start-of-year, so only
    // the first bad option's message is reported.
    if (!readNumber(parser, u"year"_s, 1950, 2080, year, message)
        || !readNumber(parser, u"pupils"_s, 1, 1000000, pupils, message)
        || !readNumber(parser, u"charset"_s, 1, 4, charset, message)
        || !readNumber(parser, u"seed"_s, 0, 4294967295LL, seed, message)
        || !readNumber(parser, u"start-of-year"_s, 0, 1000000, admitted, message))
        return badOptions(message);
    // Every range checked above fits its target type, so these narrowing conversions keep the
    // value unchanged.
    options.year = int(year);
    options.pupils = int(pupils);
    options.charset = int(charset);
    options.seed = quint32(seed);
    options.startOfYearPerGrade = int(admitted);

    const SampleSchoolResult result = writeSampleSchool(options);
    QTextStream out(stdout);
    if (!result.ok) {
        QTextStream(stderr) << "sample-school: " << result.error << Qt::endl;
        // Options that writeSampleSchool itself refuses also end with code 2. An existing file or
        // a failed write both end with code 1.
        return result.failure == SampleSchoolResult::Failure::BadOptions ? BadOptions : WriteFailed;
    }

    // Paths are shown with the platform's separators, for example backslashes on Windows.
    out << "School database:      " << QDir::toNativeSeparators(result.schoolDbPath) << Qt::endl
        << "School-year database: " << QDir::toNativeSeparators(result.yearDbPath) << " (" << result.schoolYear
        << ")" << Qt::endl
        << result.pupils << " pupils (" << result.leftPupils << " no longer attending) in " << result.classes
        << " classes, " << result.teachers << " teachers, " << result.subjects << " subjects, " << result.marks
        << " grade-book marks, " << result.startOfYear << " pupils in the start-of-year list" << Qt::endl
        << "Operators (name / level / password):" << Qt::endl;
    for (const SampleOperator& op : result.operators) {
        out << "  " << op.userName << " / " << op.level << " / "
            << (op.password.isEmpty() ? u"(none)"_s : op.password) << Qt::endl;
    }
    // The settings line is printed only when --settings was given.
    if (!options.settingsFile.isEmpty())
        out << "Settings written to " << QDir::toNativeSeparators(options.settingsFile) << Qt::endl;
    return Written;
}

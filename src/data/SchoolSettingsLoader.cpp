/*
 * Loads the school's settings from the sysVars table on SchoolConnection into DataFont,
 * DataCharset, LetterGrades, AppPath, SchoolName and ProvinceName. LoadSchoolSettings reads
 * sysVars once and passes each key to the font, character-set, program-folder or letter-grade
 * handling. It also marks which AddedRows keys it saw, then writes the unseen ones in one
 * transaction. After that it reads SYSTEMPATH back into AppPath and reads the school's name and
 * province. Bad values are raised as db::DbException through fail, tagged with Source.
 */
#include "data/SchoolSettingsLoader.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "data/SettingsRows.h"
#include "platform/db/DbError.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/MessageBoxHost.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The origin tagged on every exception thrown through fail, so the caller's report shows where the
// error came from.
const QString Source = u"Tessarin.LoadSchoolSettings"_s;

// Shown before most false returns of LoadSchoolSettings, in two of them after a more specific
// message.
QString generalFailure()
{
    return u"Lỗi khi lấy thông số mặc định cho chương trình!<bo Đồ&ng ý><ie>"_s;
}

// The rows the loader adds when no row has their key, in this order. A null
// value is stored as Null.
struct AddedRow
{
    const char16_t* key;
    const char16_t* value;
};

// Indexed in parallel with the present array of LoadSchoolSettings, so a row added here is tracked
// and written without further changes; the letter-grade values repeat the LetterGradeSet defaults.
constexpr AddedRow AddedRows[] = {
    {u"markSecurity", u"1"},
    {u"Color_Disable", u"&H10000"},
    {u"Color_Temprary", u"&H50C850"},
    {u"Color_NotFixed", u"&HFF0050"},
    {u"Color_Fixed", u"&HFF00FF"},
    {u"Color_PermanentFixed", u"&HFF"},
    {u"FSOnline", u"B"},
    {u"FSOffline", nullptr},
    {u"bcMarkTypePrinted", u"000"},
    {u"CharDisplay", u"Yes"},
    {u"AKeyInput", u"A"},
    {u"BKeyInput", u"B"},
    {u"CKeyInput", u"C"},
    {u"GKeyInput", u"G"},
    {u"AMarkDisplay", u"K"},
    {u"BMarkDisplay", u"D"},
    {u"CMarkDisplay", u"KD"},
    {u"GMarkDisplay", u"G"},
    {u"AMarkValue", u"7"},
    {u"BMarkValue", u"5"},
    {u"CMarkValue", u"4"},
    {u"GMarkValue", u"9"},
};
constexpr int AddedRowCount = int(std::size(AddedRows));

// A function-local static, built at its first call whatever order the globals of other files are
// set up in.
std::function<bool()>& closeProgramRequest()
{
    static std::function<bool()> request;
    return request;
}

// An installed request decides alone; otherwise false when there is no main window or its close()
// is refused.
bool askProgramToClose()
{
    if (const auto& request = closeProgramRequest())
        return request();
    QWidget* main = Forms::mainWindow();
    return main && main->close();
}

// Number and description reach the caller's report unchanged.
[[noreturn]] void fail(qint32 number, const QString& description)
{
    throw db::DbException(number, description, Source);
}

// A Null value throws 94; anything else is turned into text, so a number gives its digits.
QString requireText(const QVariant& value)
{
    if (value.isNull())
        fail(94, u"Invalid use of Null"_s);
    return value.toString();
}

// The key of a letter grade: the first character of its text.
QString firstCharacter(const QVariant& value)
{
    // An empty text throws 5; only the first character is kept, so "Ab" gives "A".
    const QString text = requireText(value);
    if (text.isEmpty())
        fail(5, u"Invalid procedure call or argument"_s);
    return text.left(1);
}

enum class Field { KeyInput, Display, Value };

// Names one field of one LetterGrade through a pointer to member, so one loop serves all twelve
// grade keys.
struct GradeKey
{
    const char16_t* key;
    LetterGrade LetterGradeSet::*grade;
    Field field;
};

const GradeKey GradeKeys[] = {
    {u"AKeyInput", &LetterGradeSet::A, Field::KeyInput},
    {u"BKeyInput", &LetterGradeSet::B, Field::KeyInput},
    {u"CKeyInput", &LetterGradeSet::C, Field::KeyInput},
    {u"GKeyInput", &LetterGradeSet::G, Field::KeyInput},
    {u"AMarkDisplay", &LetterGradeSet::A, Field::Display},
    {u"BMarkDisplay", &LetterGradeSet::B, Field::Display},
    {u"CMarkDisplay", &LetterGradeSet::C, Field::Display},
    {u"GMarkDisplay", &LetterGradeSet::G, Field::Display},
    {u"AMarkValue", &LetterGradeSet::A, Field::Value},
    {u"BMarkValue", &LetterGradeSet::B, Field::Value},
    {u"CMarkValue", &LetterGradeSet::C, Field::Value},
    {u"GMarkValue", &LetterGradeSet::G, Field::Value},
};

// A letter-grade row: the grade's field takes the value unless it is Null.
bool readGradeRow(const QString& key, const QVariant& value)
{
    // Stops at the first matching key; a Null value leaves the default in place but the key still
    // counts as handled.
    for (const GradeKey& g : GradeKeys) {
        if (!SameName(key, QString::fromUtf16(g.key)))
            continue;
        if (!value.isNull()) {
            LetterGrade& grade = LetterGrades.*(g.grade);
            switch (g.field) {
            case Field::KeyInput: grade.inputKey = firstCharacter(value); break;
            case Field::Display: grade.display = value.toString(); break;
            // Gives the 0..255 mark stored for the grade.
            case Field::Value: grade.markValue = ToByte(value); break;
            }
        }
        return true;
    }
    return false;
}

// Same SameName matching as the reading loop; -1 when the key is none of the added rows.
int addedRowIndex(const QString& key)
{
    for (int i = 0; i < AddedRowCount; ++i) {
        if (SameName(key, QString::fromUtf16(AddedRows[i].key)))
            return i;
    }
    return -1;
}

} // namespace

// After a load AppPath holds what the school database returned, so later calls give that folder.
QString ProgramFolder()
{
    return AppPath.isEmpty() ? QCoreApplication::applicationDirPath() : AppPath;
}

void SetCloseProgramRequest(std::function<bool()> request)
{
    closeProgramRequest() = std::move(request);
}

// "D:/Data/School.brx" gives folder "D:/Data" and file "School.brx"; a path without "/" gives two
// empty texts.
void SetCurrentFilePath(const QString& schoolDbPath)
{
    const qsizetype slash = schoolDbPath.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : schoolDbPath.left(slash);
    const QString fileName = slash < 0 ? QString() : schoolDbPath.mid(slash + 1);
    try {
        UpdateSetting(SchoolConnection, SettingsTable::School, u"DATAPATH"_s, folder);
        UpdateSetting(SchoolConnection, SettingsTable::School, u"SCHOOLFILENAME"_s, fileName);
    } catch (const db::DbException&) {
        const ErrorInfo error = CaptureError();
        MessageBoxHost::ShowPlain(ProductTitle(),
                                  u"Loi so: "_s + QString::number(error.number) + u" - SetCurrentFilePath Procedure\n"_s
                                      + ErrorReason(error),
                                  msgbox::PlainIcon::Error);
    }
}

// fontName and fontSize stay empty and 0 when their rows are absent, and are written to DataFont
// even then.
bool LoadSchoolSettings()
{
    // Each load starts from the defaults; DataCharset keeps its value when
    // the school has no CHARSET row.
    bool present[AddedRowCount] = {};
    LetterGrades = LetterGradeSet();
    QString fontName;
    int fontSize = 0;

    RecordsetPtr rs;
    if (!OpenRecordset(u"SELECT * FROM sysVars"_s, SchoolConnection, rs)) {
        ShowMessage(ProductTitle(), generalFailure());
        return false;
    }
    const QString programFolder = ProgramFolder();
    // A row with a Null key is skipped entirely, so it does not count as present either.
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant storedKey = rs->value(u"sVar"_s);
        if (storedKey.isNull())
            continue;
        const QString key = storedKey.toString();
        const QVariant value = rs->value(u"sDefault"_s);

        if (SameName(key, u"DISPLAYFONT"_s)) {
            fontName = TrimBlanks(requireText(value));
        } else if (SameName(key, u"DISPLAYFONTSIZE"_s)) {
            // Null gives 10; otherwise at least 8, so a stored 6 gives 8 and a stored 12 gives 12.
            fontSize = value.isNull() ? 10 : std::max(int(ToByte(value)), 8);
        } else if (SameName(key, u"CHARSET"_s)) {
            DataCharset = ToByte(value);
        } else if (SameName(key, u"SYSTEMPATH"_s)) {
            // Each load overwrites an existing SYSTEMPATH row with the program folder; no row is
            // added here when it is absent.
            AppPath = programFolder;
            UpdateSetting(SchoolConnection, SettingsTable::School, u"SYSTEMPATH"_s, programFolder);
        } else {
            readGradeRow(key, value);
        }
        // Checked for every key, whichever branch handled it; only the letter-grade, colour and
        // display keys match.
        const int added = addedRowIndex(key);
        if (added >= 0)
            present[added] = true;
    }
    CloseRecordset(rs);
    // Set only after the loop finishes, so a throw inside it leaves DataFont as it was, while
    // DataCharset and LetterGrades keep what was read.
    DataFont.name = fontName;
    DataFont.size = fontSize;

    // The rows no school row has yet, all or none.
    {
        // When a write throws, commit is never reached and none of the missing rows is added.
        db::Transaction transaction(SchoolConnection);
        for (int i = 0; i < AddedRowCount; ++i) {
            if (present[i])
                continue;
            const AddedRow& row = AddedRows[i];
            // A nullptr value, as for FSOffline, is written as a Null QVariant.
            WriteSetting(SchoolConnection, SettingsTable::School, QString::fromUtf16(row.key),
                         row.value ? QVariant(QString::fromUtf16(row.value)) : QVariant());
        }
        transaction.commit();
    }

    // The program folder as the school database now holds it.
    std::optional<QVariant> systemPath;
    try {
        // Matching ignores case, so this is the row rewritten above; when no SYSTEMPATH row
        // existed, nothing is found and the message below follows.
        systemPath = ReadSetting(SchoolConnection, SettingsTable::School, u"SystemPath"_s);
    } catch (const db::DbException&) {
        // When the program is closing, false is returned without the general message.
        ReportBatchOpenFailure(CaptureError(), true);
        if (askProgramToClose())
            return false;
        ShowMessage(ProductTitle(), generalFailure());
        return false;
    }
    if (!systemPath) {
        ShowMessage(ProductTitle(), u"Lỗi khi lấy đường dẫn mặc định của chương trình BRV.<ie><bo Đóng>"_s);
        ShowMessage(ProductTitle(), generalFailure());
        return false;
    }
    // A Null value throws 94 and leaves AppPath as the loop set it.
    AppPath = requireText(*systemPath);

    // The school's name and province; a school whose province or district is
    // not found counts as no school.
    if (!OpenRecordsetBatch(rs,
                            u"SELECT Tentruong, Tentinh, TenQH FROM (mSchoolinfo INNER JOIN mTinh "
                            "ON mSchoolinfo.Matinh = mTinh.Matinh) INNER JOIN mQH ON mSchoolinfo.MaQH = mQH.MaQH"_s,
                            SchoolConnection, true)) {
        ShowMessage(ProductTitle(), generalFailure());
        return false;
    }
    // The inner joins give no row when the school's Matinh or MaQH has no match.
    if (IsRecordsetEmpty(rs)) {
        CloseRecordset(rs);
        ShowMessage(ProductTitle(), u"Không lấy được thông tin nhà trường.<ie><bo Đóng>"_s);
        ShowMessage(ProductTitle(), generalFailure());
        return false;
    }
    // Only the first row counts; all three texts are checked for Null before either global is set,
    // and TenQH is read only for that check.
    const QString province = requireText(rs->value(u"Tentinh"_s));
    const QString school = requireText(rs->value(u"Tentruong"_s));
    requireText(rs->value(u"TenQH"_s));
    ProvinceName = province;
    SchoolName = school;
    CloseRecordset(rs);
    return true;
}

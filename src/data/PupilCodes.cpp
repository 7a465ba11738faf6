#include "data/PupilCodes.h"

#include "common/LegacyRuntime.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/DbError.h"
#include "platform/db/ValueOrder.h"
#include "platform/text/VietTextHelper.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int DateWidth = 16;
constexpr int ValueWidth = 6;
constexpr int FamilyWidth = 13;
constexpr int GivenWidth = 9;
constexpr int RandomWidth = 10;
constexpr int CounterWidth = 5;
constexpr int Counters = 1 << CounterWidth;

const QString Source = u"Tessarin.GenerateStudentCode"_s;

QString& alphabetStore()
{
    static QString symbols;
    return symbols;
}

std::function<quint32(quint32)>& randomSource()
{
    static std::function<quint32(quint32)> source;
    return source;
}

quint32 drawBelow(quint32 bound)
{
    const auto& source = randomSource();
    const quint32 drawn = source ? source(bound) : QRandomGenerator::global()->bounded(bound);
    return drawn % bound;
}

[[noreturn]] void invalidArgument(const QString& what)
{
    throw db::DbException(5, u"Invalid procedure call or argument: "_s + what, Source);
}

// The field's binary digits at their width; a number wider than the field
// keeps its leading digits.
QString leadingDigits(quint64 n, int width)
{
    const QString digits = ToBinaryString(n);
    return digits.size() > width ? digits.left(width) : PadLeftZeros(digits, width);
}

// The field's binary digits at their width; a number wider than the field is
// refused.
QString exactDigits(quint64 n, int width, const char* field)
{
    if (n >> width)
        invalidArgument(QString::fromLatin1(field));
    return PadLeftZeros(ToBinaryString(n), width);
}

// The numbers of name parts in the dictionaries, kept for the parts already
// found while codes for many candidates are made.
struct NameNumbers
{
    QHash<QString, quint32> familyMiddle; // found in rNamesVN: its STT, which later additions keep
    QHash<QString, quint32> given;        // found in rFamilyNamesVN: its position, until a name is added
};

// The number of the family-and-middle part: the STT of its row in rNamesVN,
// or, for a part not yet there, the count of named rows plus one, under which
// the part is added.
quint32 familyMiddleNumber(const QString& part, NameNumbers& known)
{
    if (const auto it = known.familyMiddle.constFind(part); it != known.familyMiddle.cend())
        return *it;
    {
        db::Statement find(SystemConnection, u"SELECT STT FROM rNamesVN WHERE Name = ? LIMIT 1"_s);
        find.bind(1, part);
        if (find.step()) {
            const QVariant stt = find.value(0);
            if (stt.isNull())
                throw db::DbException(94, u"Invalid use of Null"_s, Source);
            known.familyMiddle.insert(part, quint32(stt.toLongLong()));
            return quint32(stt.toLongLong());
        }
    }
    const quint32 number = quint32(SystemConnection.scalar(u"SELECT COUNT(Name) FROM rNamesVN"_s).toLongLong()) + 1;
    try {
        SystemConnection.execute(u"INSERT INTO rNamesVN (STT, Name) VALUES (?, ?)"_s, {number, part});
    } catch (const db::DbException&) {
        // A dictionary that cannot take the part (read-only, a number already
        // used) still gives the code its number.
    }
    return number;
}

// The number of the given name: the 1-based position of its first row in
// rFamilyNamesVN in STT order, or, for a name not yet there, the row count
// plus one, under which the name is added.
quint32 givenNameNumber(const QString& name, NameNumbers& known)
{
    if (const auto it = known.given.constFind(name); it != known.given.cend())
        return *it;
    std::optional<qint64> stt;
    {
        db::Statement find(SystemConnection,
                           u"SELECT STT FROM rFamilyNamesVN WHERE Name = ? ORDER BY STT LIMIT 1"_s);
        find.bind(1, name);
        if (find.step())
            stt = find.value(0).toLongLong();
    }
    if (stt) {
        const quint32 position = quint32(
            SystemConnection.scalar(u"SELECT COUNT(*) FROM rFamilyNamesVN WHERE STT <= ?"_s, {*stt}).toLongLong());
        known.given.insert(name, position);
        return position;
    }
    const quint32 number = quint32(SystemConnection.scalar(u"SELECT COUNT(*) FROM rFamilyNamesVN"_s).toLongLong()) + 1;
    try {
        SystemConnection.execute(u"INSERT INTO rFamilyNamesVN (STT, Name) VALUES (?, ?)"_s, {number, name});
        // a row added below another's STT moves that name's position
        known.given.clear();
    } catch (const db::DbException&) {
        // As for the family-and-middle part: the code is made all the same.
    }
    return number;
}

using HeldTest = std::function<bool(const QString& code)>;

// The first code of the fields with counter 0..31 that is not held yet.
std::optional<QString> firstFreeCode(const HeldTest& isHeld, StudentCodeFields fields)
{
    for (int counter = 0; counter < Counters; ++counter) {
        fields.counter = counter;
        const QString code = EncodeStudentCode(fields);
        if (!isHeld(code))
            return code;
    }
    return std::nullopt;
}

// Days from 01/01/1925; nothing when the date is not valid or lies outside
// what the 16 digits of the date field hold.
std::optional<quint32> dayCount(const QDate& date)
{
    if (!date.isValid())
        return std::nullopt;
    const qint64 days = StudentCodeEpoch().daysTo(date);
    if (days < 0 || days > 0xFFFF)
        return std::nullopt;
    return quint32(days);
}

} // namespace

QString CodeAlphabet()
{
    if (alphabetStore().isEmpty())
        InitCodeAlphabet();
    return alphabetStore();
}

bool InitCodeAlphabet()
{
    QString symbols;
    symbols.reserve(Counters);
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        symbols.append(QChar(digit));
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        if (letter != u'F' && letter != u'J' && letter != u'W' && letter != u'Z')
            symbols.append(QChar(letter));
    }
    alphabetStore() = symbols;
    return symbols.size() == Counters;
}

QString ToBinaryString(quint64 n)
{
    QString digits;
    while (n > 0) {
        digits.prepend(QChar(u'0' + char16_t(n % 2)));
        n /= 2;
    }
    return digits;
}

QString PadLeftZeros(const QString& text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), u'0') + text;
}

quint64 BinaryStringToInt(const QString& digits)
{
    quint64 n = 0;
    for (QChar digit : digits)
        n = n * 2 + quint64(digit == u'1' ? 1 : 0);
    return n;
}

QString BitsToCode(const QString& digits)
{
    const QString alphabet = CodeAlphabet();
    QString code;
    code.reserve((digits.size() + 4) / 5);
    for (qsizetype i = 0; i < digits.size(); i += 5)
        code.append(alphabet.at(int(BinaryStringToInt(digits.mid(i, 5)))));
    return code;
}

QString LowerCaseVN(const QString& tcvn3Text)
{
    // TCVN3 capitals and their small letters: Â Ă Ô Ê Ư Ơ Đ.
    static constexpr char16_t capitals[] = {162, 161, 164, 163, 166, 165, 167};
    static constexpr char16_t smalls[] = {169, 168, 171, 170, 173, 172, 174};
    QString lowered = tcvn3Text;
    for (QChar& c : lowered) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z') {
            c = QChar(char16_t(u + 32));
            continue;
        }
        for (int k = 0; k < 7; ++k) {
            if (u == capitals[k]) {
                c = QChar(smalls[k]);
                break;
            }
        }
    }
    return lowered;
}

QString GetGivenName(const QString& fullName)
{
    const QString name = TrimBlanks(fullName);
    const qsizetype cut = name.lastIndexOf(u' ');
    return cut < 0 ? name : name.mid(cut + 1);
}

QString GetFamilyMiddleName(const QString& fullName)
{
    const QString name = TrimBlanks(fullName);
    const qsizetype cut = name.lastIndexOf(u' ');
    return cut < 0 ? QString() : name.left(cut);
}

QDate StudentCodeEpoch()
{
    return QDate(1925, 1, 1);
}

QString StudentCodeBits(const StudentCodeFields& fields)
{
    if (fields.value < 0)
        invalidArgument(u"value"_s);
    if (fields.counter < 0)
        invalidArgument(u"counter"_s);
    return exactDigits(fields.days, DateWidth, "date")
           + (fields.flag ? u"1"_s : u"0"_s)
           + exactDigits(quint64(fields.value), ValueWidth, "value")
           + leadingDigits(fields.familyMiddleNumber, FamilyWidth)
           + leadingDigits(fields.givenNumber, GivenWidth)
           + exactDigits(fields.randomNumber, RandomWidth, "random number")
           + exactDigits(quint64(fields.counter), CounterWidth, "counter");
}

QString EncodeStudentCode(const StudentCodeFields& fields)
{
    return BitsToCode(StudentCodeBits(fields));
}

void SetStudentCodeRandomSource(std::function<quint32(quint32 bound)> source)
{
    randomSource() = std::move(source);
}

namespace {

// A code as TEXT COLLATE NOCASE compares it.
QString foldedCode(const QString& code)
{
    return db::NoCaseKey(code);
}

QString generate(const QString& fullName, bool flag, int value, const QDate& birthDate, NameNumbers& names,
                 const HeldTest& isHeld)
{
    if (value < 0 || value >= (1 << ValueWidth))
        invalidArgument(u"value"_s);

    StudentCodeFields fields;
    const std::optional<quint32> birthDays = dayCount(birthDate);
    fields.days = birthDays ? *birthDays : drawBelow(1u << DateWidth);
    fields.flag = flag;
    fields.value = value;

    // The dictionaries work on lower-case TCVN3 whatever the school stores.
    const QString tcvn3Name = VietTextHelper::Convert(fullName, DataCharset, VietTextHelper::TCVN3);
    fields.familyMiddleNumber = familyMiddleNumber(LowerCaseVN(GetFamilyMiddleName(tcvn3Name)), names);
    fields.givenNumber = givenNameNumber(LowerCaseVN(GetGivenName(tcvn3Name)), names);
    fields.randomNumber = drawBelow(1000);

    if (std::optional<QString> code = firstFreeCode(isHeld, fields))
        return *code;
    if (birthDays) {
        // Every code of that birth date is taken: the same day of the year in
        // 2101 (29 February, which 2101 lacks, runs on to 1 March).
        fields.days = quint32(StudentCodeEpoch().daysTo(QDate(2101, birthDate.month(), 1).addDays(birthDate.day() - 1)));
        if (std::optional<QString> code = firstFreeCode(isHeld, fields))
            return *code;
    }
    const QString noCode = u"Không tạo được mã học sinh mới: mọi mã thử đều đã có trong danh sách học sinh "
                           "hoặc danh sách dự thi."_s;
    throw db::DbException(NoFreeStudentCode, noCode, Source, noCode);
}

} // namespace

QString GenerateStudentCode(const db::Connection& connection, const QString& fullName, bool flag, int value,
                            const QDate& birthDate)
{
    NameNumbers names;
    db::Connection held = connection; // a shared handle: the same open database
    return generate(fullName, flag, value, birthDate, names, [&held](const QString& code) {
        return !held.scalar(u"SELECT 1 FROM mDSHocsinh WHERE MaHocsinh = ? LIMIT 1"_s, {code}).isNull()
            || !held.scalar(u"SELECT 1 FROM exmDangKyThi WHERE MaHocsinh = ? LIMIT 1"_s, {code}).isNull();
    });
}

struct StudentCodeGenerator::State
{
    NameNumbers names;
    QSet<QString> pupils;        // mDSHocsinh, folded
    QHash<QString, int> entered; // exmDangKyThi, folded, with how many rows hold each
};

StudentCodeGenerator::StudentCodeGenerator(const db::Connection& connection)
    : state_(std::make_unique<State>())
{
    for (const auto& [table, set] : {std::pair{u"mDSHocsinh"_s, false}, std::pair{u"exmDangKyThi"_s, true}}) {
        db::Statement codes(connection, u"SELECT MaHocsinh FROM "_s + table);
        while (codes.step()) {
            const QVariant code = codes.value(0);
            if (code.isNull())
                continue;
            if (set)
                ++state_->entered[foldedCode(code.toString())];
            else
                state_->pupils.insert(foldedCode(code.toString()));
        }
    }
}

StudentCodeGenerator::~StudentCodeGenerator() = default;

QString StudentCodeGenerator::next(const QString& fullName, bool flag, int value, const QDate& birthDate)
{
    const QString code = generate(fullName, flag, value, birthDate, state_->names, [this](const QString& c) {
        const QString folded = foldedCode(c);
        return state_->pupils.contains(folded) || state_->entered.contains(folded);
    });
    ++state_->entered[foldedCode(code)];
    return code;
}

void StudentCodeGenerator::released(const QString& code)
{
    const auto it = state_->entered.find(foldedCode(code));
    if (it != state_->entered.end() && --*it <= 0)
        state_->entered.erase(it);
}

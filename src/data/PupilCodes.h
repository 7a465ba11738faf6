#pragma once
// Pupil codes of candidates entered in the program: 12 symbols over a
// 32-symbol alphabet, unique against the school-year pupil list and the
// registrations.
//
// A code packs 60 binary digits, from the left:
//   16  date      days from 01/01/1925 to the birth date, or a random 0..65535
//    1  flag      the caller's flag (the gender box: set for a boy)
//    6  value     the caller's value, 0..63 (every caller passes 1)
//   13  family    number of the family-and-middle part in rNamesVN (its STT)
//    9  given     number of the given name in rFamilyNamesVN (its position)
//   10  random    a random number 0..999
//    5  counter   0..31, raised until the code is free
// cut into twelve groups of five, each group read as a number 0..31 naming a
// symbol of the alphabet. A family number wider than 13 digits keeps its 13
// leading digits, a given-name number wider than 9 its 9 leading digits.
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

// The 32 symbols: 0-9 and A-Y without F, J and W.
QString CodeAlphabet();
// Fills the alphabet (the start-up calls it once; CodeAlphabet() and the
// encoder fill it themselves when it has not been filled yet).
bool InitCodeAlphabet();

// A new code for a candidate. fullName is in the data character set
// (DataCharset), as it is stored; the dictionaries hold the name parts in
// lower-case TCVN3 and are read and extended on SystemConnection (a part
// that cannot be added is used all the same). Uniqueness is tested on
// `connection` (the school-year database: mDSHocsinh and exmDangKyThi).
// Without a birth date, or with one outside 01/01/1925..06/06/2104, the date
// field is random. When the 32 codes of one draw are all taken and the code
// was made from a birth date, the same day and month in 2101 are tried once.
// Throws db::DbException: the errors of the queries, a value outside 0..63,
// and NoFreeStudentCode when no code of the tries is free.
QString GenerateStudentCode(const db::Connection& connection, const QString& fullName, bool flag,
                            int value, const QDate& birthDate = QDate());

// Codes for many candidates entered one after another in one pass, as
// GenerateStudentCode makes them with each code stored before the next is
// asked: the codes in use are read once when it is made, every code it gives
// counts as held from then on, and the dictionaries' numbers of a name part
// are looked up once. Throws as GenerateStudentCode does.
class StudentCodeGenerator
{
public:
    explicit StudentCodeGenerator(const db::Connection& connection);
    ~StudentCodeGenerator();
    StudentCodeGenerator(const StudentCodeGenerator&) = delete;
    StudentCodeGenerator& operator=(const StudentCodeGenerator&) = delete;

    QString next(const QString& fullName, bool flag, int value, const QDate& birthDate = QDate());
    // A registration holding `code` was removed since (a pupil of the list still holds it).
    void released(const QString& code);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The error number GenerateStudentCode throws when every code it tried is
// already held.
inline constexpr qint32 NoFreeStudentCode = 3022;

// The fields of one code, before encoding.
struct StudentCodeFields
{
    quint32 days = 0;                 // 0..65535
    bool flag = false;
    int value = 1;                    // 0..63
    quint32 familyMiddleNumber = 0;   // any; its 13 leading binary digits are kept
    quint32 givenNumber = 0;          // any; its 9 leading binary digits are kept
    quint32 randomNumber = 0;         // 0..1023 (the generator draws 0..999)
    int counter = 0;                  // 0..31
};

// The 60 binary digits of the fields, and the code they make. A field
// outside its range throws db::DbException 5 (the code would not be 12
// symbols long).
QString StudentCodeBits(const StudentCodeFields& fields);
QString EncodeStudentCode(const StudentCodeFields& fields);

// The day 01/01/1925 that the date field counts from.
QDate StudentCodeEpoch();

// Where the generator draws its random numbers: source(bound) gives a number
// 0..bound-1. An empty function restores the default (uniform, from the
// system's generator). Tests pin it.
void SetStudentCodeRandomSource(std::function<quint32(quint32 bound)> source);

// Building blocks of the encoding and of the dictionary look-ups.
// Binary digits of n, most significant first, without leading zeros ("" for 0).
QString ToBinaryString(quint64 n);
// The text with zeros in front up to `width` characters; longer texts unchanged.
QString PadLeftZeros(const QString& text, int width);
// The digits read as a binary number, the first the most significant.
quint64 BinaryStringToInt(const QString& digits);
// The symbols of the digits taken five at a time from the left (the last
// group takes what remains).
QString BitsToCode(const QString& digits);
// The letters A-Z and the TCVN3 capitals Â Ă Ô Ê Ư Ơ Đ (bytes 162 161 164
// 163 166 165 167) lowered (to bytes 169 168 171 170 173 172 174); every other
// character unchanged.
QString LowerCaseVN(const QString& tcvn3Text);
// The full name trimmed of blanks at both ends, cut at its last blank: the
// given name is what follows it (the whole name when there is no blank), the
// family-and-middle part what precedes it (empty when there is no blank),
// blanks before the cut included.
QString GetGivenName(const QString& fullName);
QString GetFamilyMiddleName(const QString& fullName);

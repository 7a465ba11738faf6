#pragma once
// Pupil codes of candidates entered in the program: 12 symbols over a
// 32-symbol alphabet, unique against the school-year pupil list and the
// registrations.
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

// The 32 symbols: 0-9 and A-Y without F, J and W.
QString CodeAlphabet();
bool InitCodeAlphabet();

// Throws db::DbException. The dictionaries are read and extended on
// SystemConnection; uniqueness is tested on `connection`.
QString GenerateStudentCode(const db::Connection& connection, const QString& fullName, bool flag,
                            int value, const QDate& birthDate = QDate());

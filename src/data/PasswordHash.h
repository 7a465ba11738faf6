#pragma once
// Operators' passwords as they are kept in exmUsers: a salted, slow libsodium
// hash (crypto_pwhash_str with the interactive limits), never a reversible
// form. An operator without a password keeps an empty (or Null) value, which
// only the empty password matches.
#include <QString>

// The stored form of a password. The empty password gives the empty text.
// Throws db::DbException when the hash cannot be made (out of memory).
QString HashPassword(const QString& password);

// Whether the typed password matches the stored form: an empty stored form
// matches only the empty password; a stored form that is not a hash of ours
// matches nothing.
bool VerifyPassword(const QString& stored, const QString& password);

// Whether the text is a password hash of the kind HashPassword makes.
bool IsPasswordHash(const QString& stored);

// What an operator copied from the school's user list into working tables
// without an exam (between exams, and when the tables are first created)
// keeps in place of a password until he first logs in: the password is the
// one the school's list keeps, and only then is it checked there and hashed.
// The text holds nothing of any password; it is no hash, so VerifyPassword
// matches nothing against it.
QString PasswordKeptBySchool();
bool IsPasswordKeptBySchool(const QString& stored);

// A text of `length` characters, each drawn uniformly from `alphabet` by
// libsodium's random source (secrets made by the program). Throws
// db::DbException when the library cannot be started; an empty alphabet
// gives the empty text.
QString RandomText(int length, const QString& alphabet);

// The cost of the hashes HashPassword makes: the interactive limits in the
// program (the default), the smallest limits libsodium allows in tests, whose
// hashes have the same form and are checked the same way, only made and
// checked in a fraction of the time.
enum class PasswordHashCost { Interactive, Minimal };
void SetPasswordHashCost(PasswordHashCost cost);

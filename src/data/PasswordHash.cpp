/*
 * Makes and checks operators' stored passwords with libsodium's crypto_pwhash string form, and
 * draws random text from its uniform source. The library is started once, on the first call that
 * needs it. HashPassword uses the cost last set by SetPasswordHashCost. VerifyPassword and
 * IsPasswordHash accept hashes of either cost, because the hash string carries its own limits. The
 * empty password maps to the empty stored form without touching the library.
 */
#include "data/PasswordHash.h"

#include "platform/db/DbError.h"

#include <QByteArray>

#include <mutex>
#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

// Read by every HashPassword call; SetPasswordHashCost changes it for all later hashes.
PasswordHashCost g_cost = PasswordHashCost::Interactive;

void initSodium()
{
    static std::once_flag once;
    static bool ready = false;
    // call_once runs sodium_init only once, so a failed start is remembered and every later call
    // throws as well.
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    if (!ready)
        throw db::DbException(db::ErrorCode::GeneralFailure, u"The password library cannot be started."_s,
                              u"PasswordHash"_s, u"Không khởi động được thư viện mã hoá mật khẩu."_s);
}

} // namespace

QString HashPassword(const QString& password)
{
    if (password.isEmpty())
        return QString();
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    const bool minimal = g_cost == PasswordHashCost::Minimal;
    if (crypto_pwhash_str(hash, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0) {
        throw db::DbException(db::ErrorCode::GeneralFailure, u"The password cannot be stored (out of memory)."_s,
                              u"PasswordHash"_s, QString(), db::Cause::OutOfMemory);
    }
    // The hash string is plain ASCII, so Latin-1 keeps it byte for byte.
    return QString::fromLatin1(hash);
}

bool VerifyPassword(const QString& stored, const QString& password)
{
    // Tested before IsPasswordHash because the empty form is no hash yet must match the empty
    // password.
    if (stored.isEmpty())
        return password.isEmpty();
    if (!IsPasswordHash(stored))
        return false;
    initSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size()))
        == 0;
}

bool IsPasswordHash(const QString& stored)
{
    // Only printable ASCII shorter than the buffer can be a hash, which also makes toLatin1
    // lossless and leaves room for the terminator.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    for (const QChar c : stored) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    }
    initSodium();
    // -1: not a hash string libsodium knows; 0 or 1: a valid hash (1 when
    // made with other limits than the current ones).
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != -1;
}

QString PasswordKeptBySchool()
{
    return u"(mUsers)"_s;
}

bool IsPasswordKeptBySchool(const QString& stored)
{
    return stored == PasswordKeptBySchool();
}

QString RandomText(int length, const QString& alphabet)
{
    QString text;
    if (alphabet.isEmpty() || length <= 0)
        return text;
    initSodium();
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(alphabet.at(qsizetype(randombytes_uniform(static_cast<uint32_t>(alphabet.size())))));
    return text;
}

void SetPasswordHashCost(PasswordHashCost cost)
{
    g_cost = cost;
}

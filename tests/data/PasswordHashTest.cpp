// Operators' password hashes: both costs give hashes of the one form, which
// check the same way; only the interactive cost is the program's.
#include "data/PasswordHash.h"

#include <QString>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PasswordHash, BothCostsGiveHashesThatCheckTheSameWay)
{
    const struct
    {
        PasswordHashCost cost;
        const char* memory; // the memory limit the hash records, in KiB
    } cases[] = {{PasswordHashCost::Interactive, "$m=65536,"}, {PasswordHashCost::Minimal, "$m=8,"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memory);
        SetPasswordHashCost(c.cost);
        const QString hash = HashPassword(u"mật khẩu"_s);
        EXPECT_TRUE(hash.startsWith(u"$argon2id$"_s));
        EXPECT_TRUE(hash.contains(QLatin1StringView(c.memory)));
        EXPECT_TRUE(IsPasswordHash(hash));
        EXPECT_TRUE(VerifyPassword(hash, u"mật khẩu"_s));
        EXPECT_FALSE(VerifyPassword(hash, u"mat khau"_s));
        EXPECT_NE(HashPassword(u"mật khẩu"_s), hash); // salted
    }
    SetPasswordHashCost(PasswordHashCost::Interactive);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/ParentCodes.h"

#include "core/data/Database.h"

#include <sodium.h>

#include <stdexcept>

namespace {

// argon2id at the smallest cost OWASP gives for passwords (19 MiB, two passes): about 10 ms a
// code here, so that a class's sheet is made at once while guessing 60 bits stays out of reach.
constexpr unsigned long long kPasses = 2;
constexpr size_t kMemory = 19 * 1024 * 1024;

QByteArray schoolSalt(Database& db)
{
    const QByteArray salt = QByteArray::fromHex(
        db.queryValue(QStringLiteral("SELECT CodeSalt FROM tblParentSetting WHERE ID = 1")).toString().toLatin1());
    if (salt.size() < int(crypto_pwhash_SALTBYTES))
        throw std::runtime_error("the school has no salt for parents' codes");
    return salt.left(crypto_pwhash_SALTBYTES);
}

QString hashOf(const QByteArray& salt, const QString& code)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
    const QByteArray text = code.toLatin1();
    unsigned char out[32];
    if (crypto_pwhash(out, sizeof out, text.constData(), text.size(),
                      reinterpret_cast<const unsigned char*>(salt.constData()), kPasses, kMemory,
                      crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("out of memory for a code's hash");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex());
}

} // namespace

QString ParentCodes::Alphabet()
{
    return QStringLiteral("23456789ABCDEFGHJKLMNPQRSTUVWXYZ");
}

QString ParentCodes::Make()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
    const QString alphabet = Alphabet();
    QString code;
    for (int i = 0; i < Length; ++i)
        code += alphabet[int(randombytes_uniform(uint32_t(alphabet.size())))];
    return code;
}

QString ParentCodes::Normalise(const QString& typed)
{
    if (typed.size() > 64)
        return {};
    QString code;
    const QString alphabet = Alphabet();
    for (const QChar c : typed) {
        if (c == u' ' || c == u'-' || c == u'\t' || c == QChar(0x3000))
            continue;
        const QChar upper = c.toUpper();
        if (!alphabet.contains(upper))
            return {};
        code += upper;
    }
    return code.size() == Length ? code : QString();
}

QString ParentCodes::Grouped(const QString& code)
{
    QStringList parts;
    for (int i = 0; i < code.size(); i += 4)
        parts << code.mid(i, 4);
    return parts.join(u'-');
}

QList<ParentCodes::Issued> ParentCodes::Issue(Database& db, const QList<qint64>& students, const QDateTime& now)
{
    const QByteArray salt = schoolSalt(db);
    QList<Issued> issued;
    QStringList hashes;
    for (qint64 student : students) {
        const QString code = Make();
        issued << Issued { student, code };
        hashes << hashOf(salt, code);
    }
    const QString made = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    QList<Issued> stored;
    db.transaction([&] {
        stored.clear();
        for (int i = 0; i < issued.size(); ++i) {
            if (db.queryValue(QStringLiteral("SELECT COUNT(*) FROM tblStudent WHERE ID = ?"), { issued[i].student })
                    .toInt()
                == 0)
                continue;
            db.execute(QStringLiteral("DELETE FROM tblParentCode WHERE StudentID = ?"), { issued[i].student });
            db.execute(QStringLiteral("INSERT INTO tblParentCode (StudentID, CodeHash, MadeAt) VALUES (?, ?, ?)"),
                       { issued[i].student, hashes[i], made });
            stored << issued[i];
        }
    });
    return stored;
}

std::optional<qint64> ParentCodes::Find(Database& db, const QString& typed)
{
    const QString code = Normalise(typed);
    if (code.isEmpty())
        return std::nullopt;
    const QVariant student = db.queryValue(
        QStringLiteral("SELECT p.StudentID FROM tblParentCode AS p JOIN tblStudent AS s ON s.ID = p.StudentID "
                       "WHERE p.CodeHash = ?"),
        { hashOf(schoolSalt(db), code) });
    if (student.isNull())
        return std::nullopt;
    return student.toLongLong();
}

QString ParentCodes::MadeAt(Database& db, qint64 student)
{
    return db.queryValue(QStringLiteral("SELECT MadeAt FROM tblParentCode WHERE StudentID = ?"), { student })
        .toString();
}

#pragma once
// What the one-pass reads over a grade's candidates share (the pass rates and
// result categories of the classes, a subject's mark quality):
//
// - StoredCode: a code as a row holds it, kept to be compared with later rows
//   and bound to another statement in the storage class it is stored in (a
//   blob stays a blob, an integer an integer), so that it meets the same rows
//   the store's own joins would;
// - PassClasses: the classes met, by their names as stored and trimmed in SQL,
//   each knowing whether one of its candidates sat anything: told so by the
//   pass, else asked of the candidate's exam-day records (only while the
//   class has no candidate known to have sat).
//
//   PassClasses classes(year);
//   StoredCode pupil;
//   while (pass.step()) {
//       const int cls = classes.meet(pass.bytes(0));
//       pupil.read(pass, 1);
//       classes.candidate(cls, pupil, false);
//   }
//   classes.satNames(); // the classes that sat, by name
#include "platform/db/Connection.h"

#include <QByteArrayView>
#include <QStringList>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>


namespace statistics {

class StoredCode
{
public:
    using Storage = db::Statement::Storage;
    // The value of column `column` of the row's current values; the same
    // when its storage class and bytes are read already (as a column is read
    // in that order: its bytes may turn a number into a text).
    void read(const db::Statement& row, int column);
    void read(const db::Statement& row, int column, Storage storage, QByteArrayView bytes);
    // Whether a value read as `storage` with those bytes (Statement::bytes)
    // is this one: the same storage class and the same bytes.
    bool is(Storage storage, QByteArrayView bytes) const { return storage == m_kind && bytes == this->bytes(); }
    bool sameAs(const db::Statement& row, int column) const;
    // Binds the value as read to parameter `index`.
    void bind(db::Statement& statement, int index) const;
    bool isBlob() const { return m_kind == Storage::Blob; }
    // A blob's bytes, or the UTF-8 bytes of the value's text.
    QByteArrayView bytes() const { return QByteArrayView(m_bytes.data(), qsizetype(m_bytes.size())); }

private:
    Storage m_kind = Storage::Null;
    qint64 m_integer = 0;
    double m_real = 0;
    std::string m_bytes;
};

class PassClasses
{
public:
    explicit PassClasses(const db::Connection& year);
    ~PassClasses();
    PassClasses(const PassClasses&) = delete;
    PassClasses& operator=(const PassClasses&) = delete;

    // The class of that name (the bytes of the name trimmed in SQL), met
    // before or new; classes are numbered from 0 in the order met.
    int meet(QByteArrayView name);
    // A candidate of class `cls` met: `sat` when the pass knows he sat a
    // subject; else, while the class has no candidate known to have sat, his
    // exam-day records are asked with his code as read.
    void candidate(int cls, const StoredCode& pupil, bool sat);

    size_t size() const { return m_classes.size(); }
    const std::string& name(int cls) const { return m_classes[size_t(cls)].name; }
    bool sat(int cls) const { return m_classes[size_t(cls)].sat; }
    // The classes with a candidate who sat, by the bytes of their names, each
    // name trimmed and listed once.
    QStringList satNames() const;

private:
    struct Met
    {
        std::string name;
        bool sat = false;
    };
    std::vector<Met> m_classes;
    std::unordered_map<std::string, int> m_index;
    std::unique_ptr<db::Statement> m_satAny;
    int m_last = -1;
};

} // namespace statistics

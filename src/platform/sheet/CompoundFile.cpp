#include "platform/sheet/CompoundFile.h"

#include <QtEndian>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace sheet {
namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData()) + at);
}
quint16 u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData()) + at);
}

constexpr quint32 kNoEntry = 0xFFFFFFFF;
constexpr qsizetype kEntrySize = 128;

// Every walk through the container's chains and trees stops at the first
// sector or entry seen twice and at the first one the file cannot hold, so that
// the work and the memory of a read stay within a small multiple of the file.
class Reader
{
public:
    explicit Reader(const QByteArray& file)
        : file_(file)
    {
    }

    bool init()
    {
        if (file_.size() < 512)
            return false;
        const quint16 shift = u16(file_, 0x1E);
        const quint16 miniShift = u16(file_, 0x20);
        if (shift != 9 && shift != 12)
            return false;
        if (miniShift != 6)
            return false;
        sector_ = qsizetype(1) << shift;
        miniSector_ = qsizetype(1) << miniShift;
        miniCutoff_ = u32(file_, 0x38);
        // each allocation table sector is a sector of the file
        const quint32 fatCount = u32(file_, 0x2C);
        if (fatCount > quint32(sectors()))
            return false;
        // the sectors of the allocation table: 109 in the header, the rest in a chain
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors.push_back(u32(file_, 0x4C + 4 * i));
        std::vector<bool> seen(sectors(), false);
        quint32 difat = u32(file_, 0x44);
        while (difat < kEndOfChain && quint32(fatSectors.size()) < fatCount) {
            const qsizetype at = offset(difat);
            if (at < 0 || seen[difat])
                return false;
            seen[difat] = true;
            const qsizetype per = sector_ / 4 - 1;
            for (qsizetype i = 0; i < per; ++i)
                fatSectors.push_back(word(at + 4 * i));
            difat = word(at + 4 * per);
        }
        std::fill(seen.begin(), seen.end(), false);
        fat_.reserve(size_t(fatCount) * size_t(sector_ / 4));
        for (quint32 i = 0; i < fatCount && i < quint32(fatSectors.size()); ++i) {
            const qsizetype at = offset(fatSectors[i]);
            if (at < 0 || seen[fatSectors[i]])
                return false;
            seen[fatSectors[i]] = true;
            for (qsizetype k = 0; k < sector_ / 4; ++k)
                fat_.push_back(word(at + 4 * k));
        }
        if (!chain(u32(file_, 0x30), -1, &directory_))
            return false;
        QByteArray miniFatBytes;
        if (u32(file_, 0x3C) < kEndOfChain && !chain(u32(file_, 0x3C), -1, &miniFatBytes))
            return false;
        miniFat_.reserve(size_t(miniFatBytes.size() / 4));
        for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            miniFat_.push_back(u32(miniFatBytes, i));
        if (directory_.size() < kEntrySize)
            return false;
        // every entry's name must fit its field
        for (qsizetype at = 0; at + kEntrySize <= directory_.size(); at += kEntrySize) {
            const quint16 nameBytes = u16(directory_, at + 0x40);
            if (nameBytes > 64 || nameBytes % 2 != 0)
                return false;
        }
        // the root entry's chain is the mini stream
        return chain(u32(directory_, 0x74), -1, &miniStream_);
    }

    // The stream `name` among the root storage's own entries: those of the
    // tree below the root entry, not those of the storages inside it. Its
    // bytes where they lie in the file in one run of whole sectors (when
    // `inPlace`), else gathered into `*gathered`.
    std::optional<QByteArrayView> stream(const QString& name, bool* broken, QByteArray* gathered, bool inPlace)
    {
        const std::optional<std::vector<bool>> own = rootEntries();
        if (!own) {
            *broken = true;
            return std::nullopt;
        }
        for (qsizetype at = 0; at + kEntrySize <= directory_.size(); at += kEntrySize) {
            const quint16 nameBytes = u16(directory_, at + 0x40);
            if (!(*own)[at / kEntrySize] || directory_.at(at + 0x42) != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString entry
                = QString::fromUtf16(reinterpret_cast<const char16_t*>(directory_.constData() + at), nameBytes / 2 - 1);
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(directory_, at + 0x74);
            const qsizetype size = u32(directory_, at + 0x78);
            if (inPlace && size >= miniCutoff_) {
                if (const qsizetype at = run(start, size); at >= 0)
                    return QByteArrayView(file_.constData() + at, size);
            }
            QByteArray data;
            const bool ok = size < miniCutoff_ ? miniChain(start, size, &data) : chain(start, size, &data);
            if (!ok) {
                *broken = true;
                return std::nullopt;
            }
            *gathered = std::move(data);
            return QByteArrayView(*gathered);
        }
        return std::nullopt;
    }

private:
    // The sectors after the header. Several writers end the file where its
    // last stream ends, without filling the last sector: that sector is read
    // as if filled with zeros.
    qsizetype sectors() const { return std::max<qsizetype>((file_.size() + sector_ - 1) / sector_ - 1, 0); }
    qsizetype offset(quint32 sector) const
    {
        const qsizetype at = (qsizetype(sector) + 1) * sector_;
        return sector < kEndOfChain && at < file_.size() ? at : -1;
    }
    // The 32-bit word at `at` of a sector, zero past the file's end.
    quint32 word(qsizetype at) const
    {
        if (at + 4 <= file_.size())
            return u32(file_, at);
        quint32 value = 0;
        for (qsizetype i = 0; at + i < file_.size(); ++i)
            value |= quint32(quint8(file_.at(at + i))) << (8 * i);
        return value;
    }

    // Which entries belong to the root storage: the red-black tree of siblings
    // below the root entry's child. nullopt when the tree leaves the directory
    // or comes back to an entry.
    std::optional<std::vector<bool>> rootEntries() const
    {
        const qsizetype count = directory_.size() / kEntrySize;
        std::vector<bool> own(count, false);
        std::vector<bool> seen(count, false);
        seen[0] = true;
        std::vector<quint32> next(1, u32(directory_, 0x4C));
        while (!next.empty()) {
            const quint32 id = next.back();
            next.pop_back();
            if (id == kNoEntry)
                continue;
            if (id >= quint32(count) || seen[id])
                return std::nullopt;
            seen[id] = true;
            own[id] = true;
            next.push_back(u32(directory_, id * kEntrySize + 0x44));
            next.push_back(u32(directory_, id * kEntrySize + 0x48));
        }
        return own;
    }

    // Where the chain of whole sectors holding `size` bytes from `first` on
    // lies in the file when its sectors follow one another there; -1 when
    // they do not, or chain() would find the chain broken.
    qsizetype run(quint32 first, qsizetype size) const
    {
        if (size <= 0)
            return -1;
        quint32 sector = first;
        for (qsizetype held = 0; held < size; held += sector_) {
            if (sector != first + quint32(held / sector_) || offset(sector) < 0 || sector >= fat_.size())
                return -1;
            sector = fat_[sector];
        }
        // a stream that runs on into the zeros after a file's end is copied
        const qsizetype at = offset(first);
        return at >= 0 && size <= file_.size() - at ? at : -1;
    }

    // Follows a chain of whole sectors; size -1 takes the whole chain.
    bool chain(quint32 sector, qsizetype size, QByteArray* out) const
    {
        std::vector<bool> seen(sectors(), false);
        if (size >= 0)
            out->reserve(std::min(size, file_.size()));
        while (sector != kEndOfChain) {
            if (size >= 0 && out->size() >= size)
                break;
            const qsizetype at = offset(sector);
            if (at < 0 || sector >= fat_.size() || seen[sector])
                return false;
            seen[sector] = true;
            const qsizetype held = std::min(sector_, file_.size() - at);
            out->append(file_.constData() + at, held);
            if (held < sector_)
                out->append(sector_ - held, '\0');
            sector = fat_[sector];
        }
        if (size >= 0) {
            if (out->size() < size)
                return false;
            out->truncate(size);
        }
        return true;
    }

    bool miniChain(quint32 sector, qsizetype size, QByteArray* out) const
    {
        std::vector<bool> seen(miniFat_.size(), false);
        out->reserve(std::min(size, miniStream_.size()));
        while (out->size() < size) {
            if (sector >= miniFat_.size() || seen[sector])
                return false;
            seen[sector] = true;
            const qsizetype at = qsizetype(sector) * miniSector_;
            if (at + miniSector_ > miniStream_.size())
                return false;
            out->append(miniStream_.constData() + at, miniSector_);
            sector = miniFat_[sector];
        }
        out->truncate(size);
        return true;
    }

    const QByteArray& file_;
    qsizetype sector_ = 512;
    qsizetype miniSector_ = 64;
    qsizetype miniCutoff_ = 4096;
    // std::vector, not QList: its allocations throw std::bad_alloc when memory runs out
    std::vector<quint32> fat_;
    std::vector<quint32> miniFat_;
    QByteArray directory_;
    QByteArray miniStream_;
};

} // namespace

bool CompoundFile::hasSignature(const QByteArray& file)
{
    return file.size() >= 8 && memcmp(file.constData(), kSignature, 8) == 0;
}

namespace {

std::optional<QByteArrayView> findStream(const QByteArray& file, const QString& name, bool* broken,
                                         QByteArray* gathered, bool inPlace)
{
    bool ignored = false;
    if (!broken)
        broken = &ignored;
    *broken = false;
    Reader reader(file);
    if (!CompoundFile::hasSignature(file) || !reader.init()) {
        *broken = true;
        return std::nullopt;
    }
    return reader.stream(name, broken, gathered, inPlace);
}

} // namespace

std::optional<QByteArray> CompoundFile::stream(const QByteArray& file, const QString& name, bool* broken)
{
    QByteArray gathered;
    if (!findStream(file, name, broken, &gathered, false))
        return std::nullopt;
    return gathered;
}

std::optional<QByteArrayView> CompoundFile::streamInPlace(const QByteArray& file, const QString& name,
                                                          QByteArray* gathered, bool* broken)
{
    return findStream(file, name, broken, gathered, true);
}

namespace {

constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr qsizetype kSector = 512;
constexpr qsizetype kIdsPerSector = kSector / 4;
constexpr qsizetype kHeaderFatIds = 109;

void put16(char* at, quint16 v)
{
    qToLittleEndian(v, at);
}
void put32(char* at, quint32 v)
{
    qToLittleEndian(v, at);
}

// One directory entry of 128 bytes at `at`, which starts zeroed.
void directoryEntry(char* at, const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    const QString n = name.left(31);
    for (qsizetype i = 0; i < n.size(); ++i)
        put16(at + 2 * i, n.at(i).unicode());
    put16(at + 0x40, quint16((n.size() + 1) * 2));
    at[0x42] = char(type);
    at[0x43] = 1;            // black
    put32(at + 0x44, kFree); // no left sibling
    put32(at + 0x48, kFree); // no right sibling
    put32(at + 0x4C, child);
    put32(at + 0x74, start);
    put32(at + 0x78, size);
}

// Where everything lies in a container around a stream of `streamSize` bytes
// (at least the mini stream cutoff): the stream's sectors, then the
// directory's, the allocation table's and its index's.
struct Layout
{
    qsizetype streamSize = 0;
    qsizetype streamSectors = 0;
    qsizetype fatSectors = 0;
    qsizetype difatSectors = 0;
    quint32 directorySector = 0;
    quint32 firstFat = 0;
    quint32 firstDifat = 0;
    qsizetype sectors = 0;

    explicit Layout(qsizetype size)
        : streamSize(size),
          streamSectors((size + kSector - 1) / kSector)
    {
        // the allocation table covers every sector, its own and those of its index among them
        for (;;) {
            const qsizetype total = streamSectors + 1 + fatSectors + difatSectors;
            const qsizetype needFat = (total + kIdsPerSector - 1) / kIdsPerSector;
            const qsizetype needDifat
                = needFat > kHeaderFatIds ? (needFat - kHeaderFatIds + kIdsPerSector - 2) / (kIdsPerSector - 1) : 0;
            if (needFat == fatSectors && needDifat == difatSectors)
                break;
            fatSectors = needFat;
            difatSectors = needDifat;
        }
        directorySector = quint32(streamSectors);
        firstFat = directorySector + 1;
        firstDifat = firstFat + quint32(fatSectors);
        sectors = streamSectors + 1 + fatSectors + difatSectors;
    }
};

constexpr qsizetype kMiniCutoff = 4096;

// The header's 512 bytes at `base`, which start zeroed.
void writeHeader(char* base, const Layout& l)
{
    memcpy(base, kSignature, 8);
    put16(base + 0x18, 0x003E); // minor version
    put16(base + 0x1A, 0x0003); // major version: 512-byte sectors
    put16(base + 0x1C, 0xFFFE); // little-endian
    put16(base + 0x1E, 9);      // sector size 2^9
    put16(base + 0x20, 6);      // mini sector size 2^6
    put32(base + 0x2C, quint32(l.fatSectors));
    put32(base + 0x30, l.directorySector);
    put32(base + 0x38, quint32(kMiniCutoff));
    put32(base + 0x3C, kEndOfChain); // no mini allocation table
    put32(base + 0x44, l.difatSectors ? l.firstDifat : kEndOfChain);
    put32(base + 0x48, quint32(l.difatSectors));
    for (qsizetype i = 0; i < kHeaderFatIds; ++i)
        put32(base + 0x4C + 4 * i, i < l.fatSectors ? l.firstFat + quint32(i) : kFree);
}

// The sectors after the stream's, from the directory's on, at `directory`, which start zeroed.
void writeAfterStream(char* directory, const Layout& l, const QString& name)
{
    const auto sector = [&](qsizetype id) { return directory + kSector * (id - l.directorySector); };

    // the root storage and the stream, the rest unused
    directoryEntry(directory, u"Root Entry"_s, 5, 1, kEndOfChain, 0);
    directoryEntry(directory + 128, name, 2, kFree, 0, quint32(l.streamSize));
    for (int i = 2; i < 4; ++i) {
        put32(directory + 128 * i + 0x44, kFree);
        put32(directory + 128 * i + 0x48, kFree);
        put32(directory + 128 * i + 0x4C, kFree);
    }

    // the allocation table
    char* const fat = sector(l.firstFat);
    for (qsizetype id = 0; id < l.fatSectors * kIdsPerSector; ++id) {
        quint32 next = kFree;
        if (id < l.streamSectors)
            next = id + 1 < l.streamSectors ? quint32(id + 1) : kEndOfChain;
        else if (id == l.directorySector)
            next = kEndOfChain;
        else if (id < l.firstDifat)
            next = kFatSector;
        else if (id < l.sectors)
            next = kDifatSector;
        put32(fat + 4 * id, next);
    }
    // the index of the allocation table's sectors beyond the header's 109, in a chain
    for (qsizetype d = 0; d < l.difatSectors; ++d) {
        char* const at = sector(l.firstDifat + d);
        for (qsizetype i = 0; i < kIdsPerSector - 1; ++i) {
            const qsizetype fatIndex = kHeaderFatIds + d * (kIdsPerSector - 1) + i;
            put32(at + 4 * i, fatIndex < l.fatSectors ? l.firstFat + quint32(fatIndex) : kFree);
        }
        put32(at + 4 * (kIdsPerSector - 1), d + 1 < l.difatSectors ? l.firstDifat + quint32(d + 1) : kEndOfChain);
    }
}

} // namespace

QByteArray CompoundFile::withStream(const QString& name, const QByteArray& stream)
{
    QByteArray file(HeaderSize, '\0');
    file.append(stream);
    finishAroundStream(file, name);
    return file;
}

void CompoundFile::finishAroundStream(QByteArray& file, const QString& name)
{
    static_assert(HeaderSize == kSector);
    if (file.size() < kSector + kMiniCutoff)
        file.resize(kSector + kMiniCutoff, '\0');
    const Layout layout(file.size() - kSector);
    file.resize(kSector * (1 + layout.sectors), '\0');
    writeHeader(file.data(), layout);
    writeAfterStream(file.data() + kSector * (1 + layout.directorySector), layout, name);
}

QByteArray CompoundFile::headerAroundStream(qsizetype streamSize)
{
    QByteArray header(HeaderSize, '\0');
    writeHeader(header.data(), Layout(std::max(streamSize, kMiniCutoff)));
    return header;
}

QByteArray CompoundFile::afterStream(const QString& name, qsizetype streamSize)
{
    const Layout layout(std::max(streamSize, kMiniCutoff));
    const qsizetype padding = kSector * layout.streamSectors - streamSize;
    QByteArray after(padding + kSector * (layout.sectors - layout.streamSectors), '\0');
    writeAfterStream(after.data() + padding, layout, name);
    return after;
}

} // namespace sheet

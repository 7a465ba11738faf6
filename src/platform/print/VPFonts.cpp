/*
 * Maps report font names to installed faces and keeps one document's fonts with their metrics.
 * mapFontName classifies a name once and caches it; FontTable::intern builds a QFont whose pixel
 * size is the size in twips and stores it with its QFontMetricsF. resized, width and surelyFits
 * all take intern's ids, which stay valid because entries are only appended and each is held
 * through a unique_ptr.
 */
#include "platform/print/VPFonts.h"

#include <QFontDatabase>
#include <QHashFunctions>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp {

size_t qHash(const FontSpec& s, size_t seed)
{
    // Hashes every field that operator== compares, so equal specs fall in the same bucket.
    return qHashMulti(seed, s.name, s.size, s.bold, s.italic, s.underline);
}

namespace {

struct InstalledFaces
{
    QString serif;
    QString sans;
    QString mono;
};

const InstalledFaces& installedFaces()
{
    // Chosen once per process: the first name of each pair the font database has, else the first
    // name even if it is not installed.
    static const InstalledFaces faces = [] {
        auto pick = [](std::initializer_list<QString> names) {
            for (const QString& n : names)
                if (QFontDatabase::hasFamily(n))
                    return n;
            return *names.begin();
        };
        InstalledFaces f;
        f.serif = pick({u"Liberation Serif"_s, u"DejaVu Serif"_s});
        f.sans = pick({u"Liberation Sans"_s, u"DejaVu Sans"_s});
        f.mono = pick({u"Liberation Mono"_s, u"DejaVu Sans Mono"_s});
        return f;
    }();
    return faces;
}

bool containsAny(const QString& s, std::initializer_list<QLatin1StringView> parts)
{
    for (QLatin1StringView p : parts)
        if (s.contains(p))
            return true;
    return false;
}

} // namespace

FaceMapping mapFontName(const QString& name)
{
    static QHash<QString, FaceMapping> cache;
    // The cache key ignores case and surrounding blanks, so ".VnTimeH" and " .vntimeh " share one
    // mapping.
    const QString key = name.trimmed().toLower();
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    const InstalledFaces& faces = installedFaces();
    FaceMapping m;
    const bool legacy = key.startsWith(".vn"_L1) || key.startsWith("vni"_L1)
                        || key.startsWith("svn"_L1) || key.startsWith("vn"_L1);
    const bool mono = containsAny(key, {"courier"_L1, "mono"_L1});
    const bool sans = containsAny(key, {"arial"_L1, "helve"_L1, "avant"_L1, "univers"_L1,
                                        "sans"_L1, "tahoma"_L1, "verdana"_L1, "swiss"_L1});
    if (legacy) {
        // A legacy name ending in 'h', such as ".vntimeh", marks a capitals face; ".vnaristote" is
        // the one legacy name given a slanted serif.
        m.capitals = key.endsWith(u'h');
        if (key.startsWith(".vnaristote"_L1)) {
            m.family = faces.serif;
            m.italic = true;
        } else {
            // Mono wins over sans: "courier" or "mono" anywhere in the name picks the mono face,
            // then any sans hint, else serif.
            m.family = mono ? faces.mono : sans ? faces.sans : faces.serif;
        }
    } else if (key == "times new roman"_L1 || key == "times"_L1) {
        m.family = faces.serif;
    } else if (key == "arial"_L1 || key == "helvetica"_L1) {
        m.family = faces.sans;
    } else if (key == "courier new"_L1 || key == "courier"_L1) {
        m.family = faces.mono;
    } else if (!key.isEmpty() && QFontDatabase::hasFamily(name.trimmed())) {
        m.family = name.trimmed();
    } else {
        m.family = mono ? faces.mono : sans ? faces.sans : faces.serif;
    }
    cache.insert(key, m);
    return m;
}

FontTable::FontTable() = default;
FontTable::~FontTable() = default;

int FontTable::intern(const FontSpec& spec)
{
    if (auto it = m_index.constFind(spec); it != m_index.constEnd())
        return *it;

    auto e = std::make_unique<Entry>();
    e->spec = spec;
    const FaceMapping face = mapFontName(spec.name);
    e->capitals = face.capitals;
    QFont f;
    f.setFamily(face.family);
    // Pixel size is twips: 12 pt gives 240, and a size that rounds below 1 is held at 1.
    f.setPixelSize(std::max(1, int(std::lround(spec.size * 20.0))));
    f.setBold(spec.bold);
    f.setItalic(spec.italic || face.italic);
    f.setUnderline(spec.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    e->font = f;
    e->metrics = std::make_unique<QFontMetricsF>(f);
    e->ascent = e->metrics->ascent();
    e->descent = e->metrics->descent();
    e->lineHeight = e->metrics->lineSpacing();

    const int id = int(m_entries.size());
    m_entries.push_back(std::move(e));
    m_index.insert(spec, id);
    return id;
}

int FontTable::resized(int id, double points)
{
    // Sizes are keyed in twentieths of a point, so 10.5 pt and 10.49 pt both become 210.
    const int key = int(std::lround(points * 20.0));
    Entry& e = *m_entries[size_t(id)];
    if (auto it = e.sizes.constFind(key); it != e.sizes.constEnd())
        return *it;
    FontSpec spec = e.spec;
    spec.size = key / 20.0;
    const int out = intern(spec);   // may move the entries, not the Entry objects
    m_entries[size_t(id)]->sizes.insert(key, out);
    return out;
}

double FontTable::width(int id, const QString& text)
{
    if (text.isEmpty())
        return 0.0;
    Entry& e = *m_entries[id];
    if (auto it = e.widths.constFind(text); it != e.widths.constEnd())
        return *it;
    // Past 200000 cached strings the whole cache is dropped at once, bounding its memory per font.
    if (e.widths.size() > 200000)
        e.widths.clear();
    const double w = e.metrics->horizontalAdvance(text);
    e.widths.insert(text, w);
    return w;
}

bool FontTable::surelyFits(int id, const QString& text, double avail)
{
    Entry& e = *m_entries[id];
    const double em = e.spec.size * 20.0;
    // Example: 12 pt is a 240-twip em; with 3000 twips available the advances may sum to at most
    // (3000 − 60) / 1.05 = 2800.
    const double room = (avail - 0.25 * em) / 1.05;
    if (room <= 0)
        return false;
    if (e.charWidths.empty())
        e.charWidths.assign(CharWidthsEnd, -1.0F);
    double sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Control characters and codes from CharWidthsEnd up have no slot in the table, so the
        // answer is false and the caller measures.
        if (u < 0x20 || u >= CharWidthsEnd)
            return false;
        float& w = e.charWidths[u];
        if (w == -1.0F)
            w = e.metrics->inFontUcs4(u) ? float(e.metrics->horizontalAdvance(c)) : -2.0F;
        if (w < 0)
            return false;
        sum += w;
        if (sum > room)
            return false;
    }
    return true;
}

} // namespace vp

#pragma once
// Fonts of the print control.
//
// Reports name fonts as the school's machines knew them: the legacy
// Vietnamese faces (".VnTime", ".VnTimeH", ".VnArial", "VNI-Times",
// "SVNtimes new roman H", ...) and the usual office faces ("Times New Roman",
// "Arial"). All text reaching the control is Unicode, so every name maps to an
// installed Unicode face (Liberation Serif, Sans and Mono, with DejaVu behind
// them). A legacy capitals face (its name ends in "H") prints its text in
// capitals.
//
// Text is measured at a fixed resolution: a font's pixel size is its size in
// twips (12 pt = 240 twips) and hinting is off, so widths and line heights are
// the same on every screen and printer.
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace vp {

struct FontSpec
{
    QString name;          // as the report gave it
    double size = 12.0;    // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};
size_t qHash(const FontSpec& spec, size_t seed = 0);

// What a font name stands for on this machine.
struct FaceMapping
{
    QString family;        // installed family
    bool capitals = false; // prints its text in capitals
    bool italic = false;   // the face is a slanted script stand-in
};
FaceMapping mapFontName(const QString& name);

// The fonts of one document, interned: items refer to a font by its index.
// Widths are cached per font and text, so each distinct string is measured once.
class FontTable
{
public:
    FontTable();
    ~FontTable();
    FontTable(const FontTable&) = delete;
    FontTable& operator=(const FontTable&) = delete;

    int intern(const FontSpec& spec);
    // The font `id` at another size (points), interned once per size.
    int resized(int id, double points);
    int count() const { return int(m_entries.size()); }

    const FontSpec& spec(int id) const { return m_entries[id]->spec; }
    const QFont& font(int id) const { return m_entries[id]->font; }
    QString family(int id) const { return m_entries[id]->font.family(); }
    bool capitals(int id) const { return m_entries[id]->capitals; }
    double ascent(int id) const { return m_entries[id]->ascent; }
    double descent(int id) const { return m_entries[id]->descent; }
    double lineHeight(int id) const { return m_entries[id]->lineHeight; }

    // Advance width of a text without tabs or line breaks, in twips.
    double width(int id, const QString& text);
    // Whether a text without tabs or line breaks surely fits `avail` twips,
    // judged from the advances of its characters one by one, without
    // shaping the text. Shaping (kerning, ligatures) takes a line a few
    // hundredths of an em past that sum at most, so a text that fits with a
    // quarter of an em and 5% to spare fits. False when it cannot tell: the
    // caller then measures the text.
    bool surelyFits(int id, const QString& text, double avail);

private:
    struct Entry
    {
        FontSpec spec;
        QFont font;
        bool capitals = false;
        std::unique_ptr<QFontMetricsF> metrics;
        double ascent = 0;
        double descent = 0;
        double lineHeight = 0;
        QHash<QString, double> widths;
        std::vector<float> charWidths; // by UTF-16 code below CharWidthsEnd; -1 unknown, -2 not in the font
        QHash<int, int> sizes;   // twentieths of a point -> the font at that size
    };
    static constexpr char16_t CharWidthsEnd = 0x2000; // Latin, Vietnamese, punctuation
    std::vector<std::unique_ptr<Entry>> m_entries;
    QHash<FontSpec, int> m_index;
};

} // namespace vp

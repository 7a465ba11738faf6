#pragma once
// The raw material of a sample school: a seeded random source that gives the
// same numbers on every platform, Vietnamese names with their real
// frequencies, provinces and districts, school names and subjects.
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <random>

namespace sampleschool {

// Seeded source of random numbers. Only the engine's raw output is used (the
// standard distributions differ between libraries), so a seed always gives
// the same school.
class Rng
{
public:
    explicit Rng(quint32 seed) : m_engine(seed) {}

    quint32 next() { return quint32(m_engine()); }
    int below(int n);                      // 0 <= r < n (n > 0)
    int between(int low, int high);        // low <= r <= high
    double uniform();                      // 0 <= r < 1
    bool chance(double p) { return uniform() < p; }
    double normal(double mean, double deviation);

private:
    std::mt19937 m_engine;
};

struct Weighted
{
    QStringView text;
    int weight;
};

// Picks from a table of texts by weight.
class WeightedPick
{
public:
    WeightedPick() = default;
    template <std::size_t N>
    explicit WeightedPick(const Weighted (&table)[N]) { assign(table, N); }

    QStringView pick(Rng& rng) const;

private:
    void assign(const Weighted* table, std::size_t count);
    QList<QStringView> m_texts;
    QList<int> m_bounds;      // running totals of the weights
    int m_total = 0;
};

struct PersonName
{
    QString family;           // family name ("Nguyễn")
    QString middle;           // middle names ("Thị Thu"), may be empty
    QString given;            // given name ("Hà")

    QString full() const;                 // "Nguyễn Thị Thu Hà"
    QString familyMiddle() const;         // "Nguyễn Thị Thu"
};

// Vietnamese names: family names by their frequency in the population,
// middle and given names by gender.
class NameGenerator
{
public:
    NameGenerator();
    PersonName make(Rng& rng, bool male) const;

private:
    WeightedPick m_family;
    WeightedPick m_maleMiddle;
    WeightedPick m_femaleMiddle;
    WeightedPick m_maleGiven;
    WeightedPick m_femaleGiven;
};

struct Province
{
    QStringView code;         // two digits
    QStringView name;
};

// The 63 provinces and centrally governed cities.
QList<Province> provinces();

struct SchoolPlace
{
    QStringView provinceCode;
    QList<QStringView> districts;   // districts, towns and cities of that province
    QList<QStringView> streets;     // streets for the school's address
};

// The provinces a sample school may stand in, with their districts.
QList<SchoolPlace> schoolPlaces();

// People schools are named after ("Lê Quý Đôn").
QList<QStringView> schoolPatrons();

struct SubjectInfo
{
    QStringView code;
    QStringView name;
    int subjectType;          // 0 taught and marked, 1 class activity
    int markKind;             // 1 numbers, 2 letter grades
};

// The subjects of grades 10 to 12 in display order.
QList<SubjectInfo> subjects();

// Subjects of successive teachers: more teachers for the subjects with more
// lessons.
QList<QStringView> teacherSubjectCycle();

} // namespace sampleschool

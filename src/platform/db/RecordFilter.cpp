/*
 * Parses a filter expression into a tree of nodes and evaluates the tree against rows; it also
 * parses sort orders and compares values for sorting. An expression compares fields with text,
 * number, date, Boolean or NULL literals, joined by AND, OR and parentheses. A Lexer cuts the text
 * into tokens, and a Parser builds Node trees by recursive descent, with OR binding looser than
 * AND. Each field name becomes a column index through the caller's resolver while parsing, so
 * evaluation reads columns only by number. Unreadable text throws InvalidArgument; an unknown
 * field throws ItemNotFound.
 */
#include "platform/db/RecordFilter.h"

#include "platform/db/DbError.h"
#include "platform/db/SqliteSupport.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace db::detail {

namespace {

// IsNull and IsNotNull come only from IS [NOT] NULL, and Like and NotLike only come with a quoted
// pattern.
enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like, NotLike, IsNull, IsNotNull };
// The kind of the right-hand literal decides how Node::compare compares a row's value.
enum class LiteralKind { Null, Text, Number, Date, Boolean };

// Parentheses nest at most this deep; deeper nesting is refused as unreadable
// rather than parsed by ever deeper recursion.
constexpr int MaxNesting = 100;

// A number written as text: decimal with a point, as the filter writes
// numbers. "nan" and "inf" are text.
std::optional<double> numberInText(const QString& text)
{
    bool ok = false;
    // The text is trimmed first, so " 42 " reads as 42. Only a finite result counts, so "inf"
    // stays text.
    const double d = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok && std::isfinite(d))
        return d;
    return std::nullopt;
}

std::optional<double> numberOf(const QVariant& v)
{
    // Only integer, double and text values can yield a number. A date or byte array gives nothing:
    // a Boolean comparison with it is then false, and a Number comparison falls back to text.
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString:
        return numberInText(v.toString());
    default:
        return std::nullopt;
    }
}

bool isNumeric(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Double;
}

// A value as text: whole numbers without decimals, other numbers with up to
// 15 significant digits (1E+20 beyond the whole numbers of 64 bits).
QString textOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Below 9e18 a whole double fits a qint64, so 3.0 prints as "3" and matches LIKE '3'. A
        // value of 1e20 takes the 'g' path and prints "1E+20", uppercased.
        if (std::isfinite(d) && std::fabs(d) < 9.0e18 && d == std::trunc(d))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15).toUpper();
    }
    return v.toString();
}

// A date stored as text (YYYY-MM-DD[ HH:MM[:SS]]).
std::optional<QDateTime> storedDate(const QString& text)
{
    const QString t = text.trimmed();
    // Only the ISO form with dashes at indexes 4 and 7 is taken. A month or day written with one
    // digit moves the dashes and is refused here.
    if (t.size() >= 10 && t.at(4) == u'-' && t.at(7) == u'-') {
        const QDate d = QDate::fromString(t.left(10), u"yyyy-MM-dd"_s);
        if (!d.isValid())
            return std::nullopt;
        if (t.size() == 10)
            return QDateTime(d, QTime(0, 0));
        // The time starts after the character at index 10, whatever that character is; the seconds
        // are optional.
        const QString rest = t.mid(11);
        QTime time = QTime::fromString(rest, u"HH:mm:ss"_s);
        if (!time.isValid())
            time = QTime::fromString(rest, u"HH:mm"_s);
        if (!time.isValid())
            return std::nullopt;
        return QDateTime(d, time);
    }
    return std::nullopt;
}

// The text between # and #: ISO, or month first as Access reads it (day first
// when the month cannot be one), with an optional time.
std::optional<QDateTime> literalDate(const QString& text)
{
    // ISO text is tried first, so a literal in the stored form reads the same way as stored
    // values.
    if (auto iso = storedDate(text))
        return iso;
    QString datePart = text.trimmed();
    QString timePart;
    const qsizetype blank = datePart.indexOf(u' ');
    if (blank > 0) {
        timePart = datePart.mid(blank + 1).trimmed();
        datePart = datePart.left(blank);
    }
    const QStringList parts = datePart.split(u'/');
    if (parts.size() != 3)
        return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    int month = parts[0].toInt(&ok1);
    int day = parts[1].toInt(&ok2);
    int year = parts[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return std::nullopt;
    // Month first unless the first number cannot be a month: 13/5/... becomes the 13th day of
    // month 5. When both numbers exceed 12, QDate refuses the date below.
    if (month > 12 && day <= 12)
        std::swap(month, day);
    // Two-digit years pivot at 30: 29 becomes 2029 and 30 becomes 1930.
    if (parts[2].size() <= 2)
        year += year < 30 ? 2000 : 1900;
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        // H allows a one-digit hour; the seconds are optional.
        time = QTime::fromString(timePart, u"H:mm:ss"_s);
        if (!time.isValid())
            time = QTime::fromString(timePart, u"H:mm"_s);
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(d, time);
}

// '*' or '%' any run; the rest literally. Both sides case-folded.
bool wildcardMatch(QStringView pattern, QStringView text)
{
    // A greedy match with backtracking and no recursion. starP and starT remember the last star
    // and the text position it was tried from. On a mismatch the star absorbs one more character
    // and matching resumes after the star. Example: "a*c" against "abc" fails on 'c' against 'b',
    // retries from t=2, matches 'c' and ends with p equal to 3, the pattern's size.
    qsizetype p = 0, t = 0, starP = -1, starT = -1;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern.at(p) == u'*' || pattern.at(p) == u'%')) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern.at(p) == text.at(t)) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the text, so "ab*" matches "ab".
    while (p < pattern.size() && (pattern.at(p) == u'*' || pattern.at(p) == u'%'))
        ++p;
    return p == pattern.size();
}

int sign(double d)
{
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// Order of two numbers; unlike the sign of their difference, it holds for
// infinities too.
int order(double a, double b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

[[noreturn]] void syntaxError(const QString& expression, const QString& what)
{
    // Every unreadable expression is reported as InvalidArgument with the whole expression quoted
    // and the source "Filter"; the function never returns.
    throwError(ErrorCode::InvalidArgument,
               u"The expression \""_s + expression + u"\" cannot be read: "_s + what + u'.', u"Filter"_s);
}

} // namespace

// A node is either an AND or an OR over its operands, or one comparison of a column with a
// literal. Nodes are held as shared pointers to const once parsed.
struct RecordFilter::Node
{
    enum class Kind { And, Or, Compare } kind = Kind::Compare;
    // And, Or: the operands of a whole run ("a AND b AND c" is one node), so
    // that a long run is evaluated and freed without recursion.
    std::vector<std::shared_ptr<const Node>> operands;
    // Used only by Compare nodes; parseComparison refuses a negative index before storing it.
    int column = -1;
    Op op = Op::Eq;
    LiteralKind literalKind = LiteralKind::Null;
    QVariant literal;          // Text: QString; Number, Boolean: double; Date: QDateTime
    QString folded;            // Text literal case-folded (LIKE pattern too)

    // AND and OR stop at the first operand that decides the result.
    bool evaluate(const RowValues& row) const
    {
        switch (kind) {
        case Kind::And:
            for (const auto& operand : operands) {
                if (!operand->evaluate(row))
                    return false;
            }
            return true;
        case Kind::Or:
            for (const auto& operand : operands) {
                if (operand->evaluate(row))
                    return true;
            }
            return false;
        case Kind::Compare:
            return compare(row.value(column));
        }
        return false;
    }

    // Turns a three-way order (-1, 0, 1) into the truth of a relational operator. LIKE and the
    // null tests are settled before compare reaches this, so they fall to false here.
    bool holds(int order) const
    {
        switch (op) {
        case Op::Eq:
            return order == 0;
        case Op::Ne:
            return order != 0;
        case Op::Lt:
            return order < 0;
        case Op::Gt:
            return order > 0;
        case Op::Le:
            return order <= 0;
        case Op::Ge:
            return order >= 0;
        default:
            return false;
        }
    }

    // NULL, an invalid QVariant, matches only IS NULL, IS NOT NULL, = NULL and <> NULL. Every
    // other comparison with a NULL value or a NULL literal is false, so "x < NULL" and "NULL = 5"
    // both fail.
    bool compare(const QVariant& value) const
    {
        const bool null = !value.isValid();
        if (op == Op::IsNull)
            return null;
        if (op == Op::IsNotNull)
            return !null;
        if (literalKind == LiteralKind::Null) {
            if (op == Op::Eq)
                return null;
            if (op == Op::Ne)
                return !null;
            return false;
        }
        if (null)
            return false;
        if (op == Op::Like || op == Op::NotLike) {
            // The pattern was folded at parse time. The value is turned to text first, so LIKE
            // '3*' matches the number 30.
            const bool m = wildcardMatch(folded, textOf(value).toCaseFolded());
            return op == Op::Like ? m : !m;
        }
        switch (literalKind) {
        case LiteralKind::Boolean: {
            const auto n = numberOf(value);
            if (!n)
                return false;
            // A Boolean literal is -1 or 0. For = and <> any nonzero value counts as true, so 1 =
            // TRUE holds, while <, >, <= and >= compare numerically with -1 or 0.
            const bool lit = literal.toDouble() != 0;
            if (op == Op::Eq || op == Op::Ne)
                return ((*n != 0) == lit) == (op == Op::Eq);
            return holds(order(*n, literal.toDouble()));
        }
        case LiteralKind::Number: {
            if (const auto n = numberOf(value))
                return holds(order(*n, literal.toDouble()));
            // A value that is no number is compared with the literal as text, without regard to
            // case; the literal 5 prints as "5".
            return holds(sign(QString::compare(textOf(value), textOf(literal), Qt::CaseInsensitive)));
        }
        case LiteralKind::Date: {
            // Only text in the stored ISO form is compared as a date. Any other value is compared
            // as text with the literal written as yyyy-MM-dd HH:mm:ss.
            if (value.typeId() == QMetaType::QString) {
                if (const auto d = storedDate(value.toString())) {
                    const QDateTime lit = literal.toDateTime();
                    return holds(*d < lit ? -1 : *d > lit ? 1 : 0);
                }
            }
            return holds(sign(QString::compare(textOf(value),
                                               literal.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s),
                                               Qt::CaseInsensitive)));
        }
        case LiteralKind::Text: {
            // A numeric value against a text literal that reads as a number compares numerically,
            // so 10 > '9' holds. Otherwise both sides are compared as text, where '10' < '9'.
            if (isNumeric(value)) {
                if (const auto lit = numberInText(literal.toString()))
                    return holds(order(value.toDouble(), *lit));
            }
            return holds(sign(QString::compare(textOf(value), literal.toString(), Qt::CaseInsensitive)));
        }
        case LiteralKind::Null:
            break;
        }
        return false;
    }
};

namespace {

// Name covers bare names, bracketed names and keywords alike. Text, Date and Name carry their text
// without the quotes, # signs or brackets.
struct Token
{
    enum class Type { End, Name, Text, Number, Date, Op, LParen, RParen, Comma } type = Type::End;
    QString text;
};

class Lexer
{
public:
    // The source is held by reference, so it must outlive the lexer.
    Lexer(const QString& source)
        : m_source(source)
    {
    }

    // Returns the next token, or an End token when only blanks remain; each call moves m_pos past
    // what it returns.
    Token next()
    {
        while (m_pos < m_source.size() && m_source.at(m_pos).isSpace())
            ++m_pos;
        Token token;
        if (m_pos >= m_source.size())
            return token;
        const QChar c = m_source.at(m_pos);
        if (c == u'(') {
            ++m_pos;
            token.type = Token::Type::LParen;
            return token;
        }
        if (c == u')') {
            ++m_pos;
            token.type = Token::Type::RParen;
            return token;
        }
        if (c == u',') {
            ++m_pos;
            token.type = Token::Type::Comma;
            return token;
        }
        if (c == u'\'') {
            token.type = Token::Type::Text;
            ++m_pos;
            while (true) {
                if (m_pos >= m_source.size())
                    syntaxError(m_source, u"a quote is not closed"_s);
                const QChar ch = m_source.at(m_pos++);
                // Two quotes inside a quoted text stand for one: 'it''s' gives it's.
                if (ch == u'\'') {
                    if (m_pos < m_source.size() && m_source.at(m_pos) == u'\'') {
                        token.text += u'\'';
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                token.text += ch;
            }
            return token;
        }
        if (c == u'#') {
            // Everything up to the next # is taken raw, for literalDate to read. A bracketed name
            // likewise ends at the first ].
            const qsizetype end = m_source.indexOf(u'#', m_pos + 1);
            if (end < 0)
                syntaxError(m_source, u"a date is not closed with #"_s);
            token.type = Token::Type::Date;
            token.text = m_source.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            return token;
        }
        if (c == u'[') {
            const qsizetype end = m_source.indexOf(u']', m_pos + 1);
            if (end < 0)
                syntaxError(m_source, u"a name is not closed with ]"_s);
            token.type = Token::Type::Name;
            token.text = m_source.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            return token;
        }
        if (c == u'<' || c == u'>' || c == u'=') {
            token.type = Token::Type::Op;
            token.text = c;
            ++m_pos;
            if (m_pos < m_source.size()) {
                const QChar n = m_source.at(m_pos);
                // Only <>, <= and >= are two characters. "=>" gives "=" followed by a separate ">"
                // token.
                if ((c == u'<' && (n == u'>' || n == u'=')) || (c == u'>' && n == u'=')) {
                    token.text += n;
                    ++m_pos;
                }
            }
            return token;
        }
        // A sign or a point also starts a number, so -5 is one token. An e continues the number
        // only when another character follows it, and a sign only right after an e, so 1e-3 is one
        // token.
        if (c.isDigit() || c == u'.' || c == u'-' || c == u'+') {
            qsizetype end = m_pos + 1;
            while (end < m_source.size()) {
                const QChar ch = m_source.at(end);
                if (ch.isDigit() || ch == u'.'
                    || ((ch == u'e' || ch == u'E') && end + 1 < m_source.size())
                    || ((ch == u'-' || ch == u'+')
                        && (m_source.at(end - 1) == u'e' || m_source.at(end - 1) == u'E')))
                    ++end;
                else
                    break;
            }
            token.type = Token::Type::Number;
            token.text = m_source.mid(m_pos, end - m_pos);
            m_pos = end;
            return token;
        }
        if (c.isLetter() || c == u'_') {
            qsizetype end = m_pos + 1;
            while (end < m_source.size()) {
                const QChar ch = m_source.at(end);
                // Dots and $ may follow the first letter, so a name such as t.Field is one token.
                if (ch.isLetterOrNumber() || ch == u'_' || ch == u'$' || ch == u'.')
                    ++end;
                else
                    break;
            }
            token.type = Token::Type::Name;
            token.text = m_source.mid(m_pos, end - m_pos);
            m_pos = end;
            return token;
        }
        // Any other character ends parsing with a syntax error; syntaxError never returns.
        syntaxError(m_source, u"unexpected character '"_s + c + u'\'');
    }

private:
    const QString& m_source;
    qsizetype m_pos = 0;
};

// Keywords are Name tokens compared without regard to case.
bool isKeyword(const Token& t, const char16_t* word)
{
    return t.type == Token::Type::Name && t.text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
}

class Parser
{
public:
    // Reads the first token at once, so m_token always holds the token not yet consumed.
    Parser(const QString& source, const FieldResolver& resolve)
        : m_source(source)
        , m_lexer(source)
        , m_resolve(resolve)
    {
        advance();
    }

    std::shared_ptr<const RecordFilter::Node> parseAll()
    {
        auto root = parseOr();
        // Anything left after a complete expression, such as a stray ")", is an error.
        if (m_token.type != Token::Type::End)
            syntaxError(m_source, u"unexpected '"_s + m_token.text + u"' after the end"_s);
        return root;
    }

private:
    using NodePtr = std::shared_ptr<const RecordFilter::Node>;

    void advance() { m_token = m_lexer.next(); }

    // One operand alone, or a node of the whole run.
    template<typename ParseOperand>
    NodePtr parseRun(RecordFilter::Node::Kind kind, const char16_t* keyword, ParseOperand parseOperand)
    {
        // "a AND b AND c" becomes one node with three operands rather than nested pairs. A single
        // operand is returned as it is, without a node.
        NodePtr first = parseOperand();
        if (!isKeyword(m_token, keyword))
            return first;
        auto node = std::make_shared<RecordFilter::Node>();
        node->kind = kind;
        node->operands.push_back(std::move(first));
        while (isKeyword(m_token, keyword)) {
            advance();
            node->operands.push_back(parseOperand());
        }
        return node;
    }

    NodePtr parseOr()
    {
        // OR is parsed over runs of AND, so "a OR b AND c" groups as "a OR (b AND c)".
        return parseRun(RecordFilter::Node::Kind::Or, u"OR", [this] { return parseAnd(); });
    }

    NodePtr parseAnd()
    {
        return parseRun(RecordFilter::Node::Kind::And, u"AND", [this] { return parseFactor(); });
    }

    NodePtr parseFactor()
    {
        if (m_token.type == Token::Type::LParen) {
            // m_depth counts the open parentheses. The 101st nested one is refused before any
            // further recursion.
            if (++m_depth > MaxNesting)
                syntaxError(m_source, u"parentheses are nested more than %1 deep"_s.arg(MaxNesting));
            advance();
            NodePtr inner = parseOr();
            if (m_token.type != Token::Type::RParen)
                syntaxError(m_source, u"a parenthesis is not closed"_s);
            advance();
            // The depth drops only on a proper close; any error throws out of the whole parse.
            --m_depth;
            return inner;
        }
        return parseComparison();
    }

    NodePtr parseComparison()
    {
        if (m_token.type != Token::Type::Name)
            syntaxError(m_source, u"a field name is expected"_s);
        auto node = std::make_shared<RecordFilter::Node>();
        const QString field = m_token.text;
        // The field is resolved while parsing, so an unknown field fails here with ItemNotFound
        // rather than when rows are evaluated.
        node->column = m_resolve(field);
        if (node->column < 0)
            throwError(ErrorCode::ItemNotFound, u"Item cannot be found in the collection: "_s + field + u'.',
                       u"Filter"_s);
        advance();

        if (isKeyword(m_token, u"IS")) {
            advance();
            bool negated = false;
            if (isKeyword(m_token, u"NOT")) {
                negated = true;
                advance();
            }
            if (!isKeyword(m_token, u"NULL"))
                syntaxError(m_source, u"NULL is expected after IS"_s);
            advance();
            node->op = negated ? Op::IsNotNull : Op::IsNull;
            return node;
        }
        bool notLike = false;
        // NOT is accepted only right before LIKE.
        if (isKeyword(m_token, u"NOT")) {
            advance();
            if (!isKeyword(m_token, u"LIKE"))
                syntaxError(m_source, u"LIKE is expected after NOT"_s);
            notLike = true;
        }
        if (isKeyword(m_token, u"LIKE")) {
            advance();
            if (m_token.type != Token::Type::Text)
                syntaxError(m_source, u"a quoted pattern is expected after LIKE"_s);
            node->op = notLike ? Op::NotLike : Op::Like;
            node->literalKind = LiteralKind::Text;
            node->literal = m_token.text;
            // The pattern is folded once here; compare folds only the value.
            node->folded = m_token.text.toCaseFolded();
            advance();
            return node;
        }
        if (m_token.type != Token::Type::Op)
            syntaxError(m_source, u"a comparison is expected after "_s + field);
        const QString op = m_token.text;
        // The lexer emits only =, <>, <, >, <= and >=, so the last choice is >=.
        node->op = op == u"="_s    ? Op::Eq
            : op == u"<>"_s        ? Op::Ne
            : op == u"<"_s         ? Op::Lt
            : op == u">"_s         ? Op::Gt
            : op == u"<="_s        ? Op::Le
                                   : Op::Ge;
        advance();
        switch (m_token.type) {
        case Token::Type::Text:
            node->literalKind = LiteralKind::Text;
            node->literal = m_token.text;
            break;
        case Token::Type::Number: {
            bool ok = false;
            // The lexer can produce texts such as "-" or "1e" that are no number; they are refused
            // here.
            const double d = QLocale::c().toDouble(m_token.text, &ok);
            if (!ok)
                syntaxError(m_source, u"'"_s + m_token.text + u"' is not a number"_s);
            node->literalKind = LiteralKind::Number;
            node->literal = d;
            break;
        }
        case Token::Type::Date: {
            const auto d = literalDate(m_token.text);
            if (!d)
                syntaxError(m_source, u"'"_s + m_token.text + u"' is not a date"_s);
            node->literalKind = LiteralKind::Date;
            node->literal = *d;
            break;
        }
        case Token::Type::Name:
            // NULL, TRUE and FALSE are the only bare words accepted as values. TRUE is stored as
            // -1.0, as compare's Boolean rule expects.
            if (isKeyword(m_token, u"NULL")) {
                node->literalKind = LiteralKind::Null;
            } else if (isKeyword(m_token, u"TRUE") || isKeyword(m_token, u"FALSE")) {
                node->literalKind = LiteralKind::Boolean;
                node->literal = isKeyword(m_token, u"TRUE") ? -1.0 : 0.0;
            } else {
                syntaxError(m_source, u"a value is expected, not '"_s + m_token.text + u'\'');
            }
            break;
        default:
            // A parenthesis, comma, operator or end of text where a value should be is a syntax
            // error.
            syntaxError(m_source, u"a value is expected after "_s + op);
        }
        advance();
        return node;
    }

    const QString& m_source;
    Lexer m_lexer;
    const FieldResolver& m_resolve;
    Token m_token;
    int m_depth = 0;
};

} // namespace

RecordFilter RecordFilter::parse(const QString& expression, const FieldResolver& resolve)
{
    RecordFilter filter;
    // A blank expression leaves m_root empty, and an empty filter matches every row.
    if (expression.trimmed().isEmpty())
        return filter;
    Parser parser(expression, resolve);
    filter.m_root = parser.parseAll();
    return filter;
}

bool RecordFilter::matches(const RowValues& row) const
{
    return !m_root || m_root->evaluate(row);
}

bool RecordFilter::matches(const QVariant* row) const
{
    // Adapts a plain array to RowValues. value() indexes the array directly, so it must have an
    // entry for every column the filter names.
    struct Array : RowValues
    {
        const QVariant* values;
        QVariant value(int column) const override { return values[column]; }
    } array;
    array.values = row;
    return matches(array);
}

// Reads a comma-separated list of field names, each optionally followed by ASC or DESC, into keys
// in the order written. A blank text gives no keys.
QList<SortKey> parseSort(const QString& sort, const FieldResolver& resolve)
{
    QList<SortKey> keys;
    if (sort.trimmed().isEmpty())
        return keys;
    Lexer lexer(sort);
    Token token = lexer.next();
    while (true) {
        // Each key must start with a name, so a leading or doubled comma, or a number, is refused.
        if (token.type != Token::Type::Name)
            throwError(ErrorCode::InvalidArgument, u"The sort \""_s + sort + u"\" cannot be read."_s, u"Sort"_s);
        SortKey key;
        key.column = resolve(token.text);
        if (key.column < 0)
            throwError(ErrorCode::ItemNotFound, u"Item cannot be found in the collection: "_s + token.text + u'.',
                       u"Sort"_s);
        token = lexer.next();
        // Ascending is the default, so ASC is only skipped.
        if (isKeyword(token, u"DESC")) {
            key.descending = true;
            token = lexer.next();
        } else if (isKeyword(token, u"ASC")) {
            token = lexer.next();
        }
        keys << key;
        if (token.type == Token::Type::End)
            break;
        if (token.type != Token::Type::Comma)
            throwError(ErrorCode::InvalidArgument, u"The sort \""_s + sort + u"\" cannot be read."_s, u"Sort"_s);
        token = lexer.next();
    }
    return keys;
}

// Orders two values for sorting: NULL first, then numbers, then texts and other values, then byte
// arrays. Within a rank, numbers compare by value, texts without regard to case, and byte arrays
// byte by byte.
int compareForSort(const QVariant& a, const QVariant& b)
{
    auto rank = [](const QVariant& v) {
        if (!v.isValid())
            return 0;
        if (isNumeric(v))
            return 1;
        if (v.typeId() == QMetaType::QByteArray)
            return 3;
        return 2;
    };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1:
        // Two 64-bit integers are compared as integers, because as doubles two large values can
        // round to the same number.
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        return sign(a.toDouble() - b.toDouble());
    case 2: {
        const int c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    default: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : y < x ? 1 : 0;
    }
    }
}

} // namespace db::detail

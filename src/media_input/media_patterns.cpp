#include "media_input/media_patterns.h"

#include <algorithm>

#include "playback/media_types.h"

namespace {
QString toolbarPatternList()
{
    // The toolbar's first filter leaves out the RealAudio playlists; its "Real Audio" filter
    // still shows them.
    QStringList patterns = mediaPatterns(MediaTypeReach::AddCommands);
    patterns.removeOne(QStringLiteral("*.ram"));
    return patterns.join(QLatin1Char(';'));
}
} // namespace

const QString kMenuPatternList = mediaPatterns(MediaTypeReach::AddCommands).join(QLatin1Char(';'));
const QString kToolbarPatternList = toolbarPatternList();
const QString kFolderPattern = kMenuPatternList;
const QString kOpenPatternList = allMediaPatterns().join(QLatin1Char(';'));

QString openFileFilter(AddFileSource from)
{
    const QString &first = from == AddFileSource::Menu ? kMenuPatternList : kToolbarPatternList;
    return QStringLiteral("All Supported Movie Types|") + first +
           QStringLiteral("|MPEG MOVIE(*.mpg)|*.mpg;*.mpeg|"
                          "WindowsMedia(*.asf)|*.asf|"
                          "Apple QuickTime(*.qt,*.mov)|*.qt;*.mov|"
                          "Real Audio(*.rm,*.ram)|*.rm;*.ram|");
}

std::vector<FileFilterPair> parseFileFilter(const QString &filterText)
{
    const QStringList parts = filterText.split(QLatin1Char('|'));
    std::vector<FileFilterPair> pairs;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i).isEmpty() && parts.at(i + 1).isEmpty())
            continue; // the empty text after the closing "|"
        pairs.push_back({parts.at(i), parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)});
    }
    return pairs;
}

namespace {

// Iterative wildcard match with one back-track point: linear enough for short names.
bool wildcardMatch(QStringView pattern, QStringView name)
{
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == QLatin1Char('?') || pattern[p] == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

bool isDigitAt(QStringView s, qsizetype i)
{
    return i < s.size() && s[i].isDigit();
}

// Compares the digit runs that start at ia and ib by value; moves both indexes past them.
// Leading zeros are skipped for the value and break ties only at the very end.
int compareDigitRuns(QStringView a, qsizetype &ia, QStringView b, qsizetype &ib)
{
    auto skipZeros = [](QStringView s, qsizetype &i) {
        while (isDigitAt(s, i) && s[i].digitValue() == 0)
            ++i;
    };
    skipZeros(a, ia);
    skipZeros(b, ib);
    qsizetype ea = ia, eb = ib;
    while (isDigitAt(a, ea))
        ++ea;
    while (isDigitAt(b, eb))
        ++eb;
    int result = 0;
    if (ea - ia != eb - ib) {
        result = ea - ia < eb - ib ? -1 : 1;
    } else {
        for (qsizetype k = 0; k < ea - ia && result == 0; ++k) {
            const int da = a[ia + k].digitValue(), db = b[ib + k].digitValue();
            if (da != db)
                result = da < db ? -1 : 1;
        }
    }
    ia = ea;
    ib = eb;
    return result;
}

} // namespace

NamePatternMatcher::NamePatternMatcher(const QString &patternList)
{
    for (const QString &p : patternList.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        m_patterns << p.toCaseFolded();
}

bool NamePatternMatcher::matches(QStringView name) const
{
    return std::any_of(m_patterns.cbegin(), m_patterns.cend(),
                       [name](const QString &p) { return wildcardMatch(p, name); });
}

bool nameLess(QStringView a, QStringView b)
{
    qsizetype ia = 0, ib = 0;
    while (ia < a.size() && ib < b.size()) {
        if (a[ia].isDigit() && b[ib].isDigit()) {
            if (const int c = compareDigitRuns(a, ia, b, ib))
                return c < 0;
            continue;
        }
        const QChar ca = a[ia].toCaseFolded(), cb = b[ib].toCaseFolded();
        if (ca != cb)
            return ca < cb;
        ++ia;
        ++ib;
    }
    if (ia < a.size() || ib < b.size())
        return ib < b.size(); // the shorter name, a prefix of the other, comes first
    // Equal when case and leading zeros are ignored: fall back to the exact text.
    return a < b;
}

/*
 * Reads product versions as tidy dotted text and orders two of them. Both readers pass the raw
 * text through normalized() and fall back to one placeholder, which CompareVersions can still
 * take: its "?" parts count 0, so it sorts below "6.1".
 */
#include "appbar/productversion.h"

#include "feedwire/suiteconstants.h"
#include "platform/productversion.h"
#include "platform/leadingnumber.h"

#include <cstdlib>

// The running program carries this build's version for GetOwnProductVersion.
HALV_EMBED_PRODUCT_VERSION(HALV_SUITE_VERSION);

namespace {
const QString kUnknownVersion = QStringLiteral("?.?.?.?");

QString normalized(QString version)
{
    version.replace(QLatin1Char(','), QLatin1Char('.'));
    version.remove(QLatin1Char(' '));
    return version;
}

// Head and rest at the first '.' after position 0; atoi of the head.
void splitHead(const QString& text, int* number, QString* rest)
{
    // A dot at position 0 does not split: the whole text is then the head and the rest is empty,
    // which ends the comparison.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString head = dot > 0 ? text.left(dot) : text;
    *rest = dot > 0 ? text.mid(dot + 1) : QString();
    *number = halv::Atoi(head);
}
} // namespace

QString GetFileProductVersion(const QString& path)
{
    const auto version = halv::ProductVersion::ofFile(path);
    if (!version || version->isEmpty())
        return kUnknownVersion;
    const QString text = normalized(*version);
    return text.isEmpty() ? kUnknownVersion : text;
}

QString GetOwnProductVersion()
{
    // Worked out once, on the first call; C++ makes this initialisation thread-safe, and the
    // monitor thread calls here too.
    static const QString own = [] {
        const auto version = halv::ProductVersion::ofRunningProgram();
        return version && !normalized(*version).isEmpty() ? normalized(*version) : kUnknownVersion;
    }();
    return own;
}

int CompareVersions(const QString& a, const QString& b)
{
    // A loop in place of the recursion: each round drops one part of each.
    QString left = a, right = b;
    // Parts compare as numbers, not text: "2.9" against "2.11" ties on 2, then 9 < 11 gives -1.
    // Each round shortens both texts, so the loop ends.
    for (;;) {
        int leftNumber = 0, rightNumber = 0;
        QString leftRest, rightRest;
        splitHead(left, &leftNumber, &leftRest);
        splitHead(right, &rightNumber, &rightRest);
        if (leftNumber != rightNumber)
            return leftNumber < rightNumber ? -1 : 1;
        if (leftRest.isEmpty() && rightRest.isEmpty())
            return 0;
        if (leftRest.isEmpty())
            return -1;
        if (rightRest.isEmpty())
            return 1;
        left = leftRest;
        right = rightRest;
    }
}

#pragma once

// Versions of this build and of program files, and their comparison.

#include "feedwire/suiteconstants.h"

#include <QString>

// The product version embedded in a program file, with every "," made "."
// and every blank removed; "?.?.?.?" when the file holds none or cannot be
// read.
QString GetFileProductVersion(const QString& path);
// The same for the running program (this build's suite version).
QString GetOwnProductVersion();

// Dotted decimal versions compared part by part: -1, 0 or 1. A part that is
// not a number counts 0; a missing part is smaller than a present one, so
// "2.11" < "2.11.0".
int CompareVersions(const QString& a, const QString& b);

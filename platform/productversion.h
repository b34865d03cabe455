#pragma once

// A program file's product version. Linux files carry no version resource, so
// a program embeds its version as a marker text, "HALV_PRODUCT_VERSION="
// followed by the version and a NUL, and readers find it by scanning the
// file's bytes: the file is never run to ask it.

#include <QString>
#include <optional>

// Put once into a source file that the program surely links; the marker is
// kept even though nothing refers to it.
#define HALV_EMBED_PRODUCT_VERSION(version)                                                   \
    extern "C" __attribute__((used, visibility("default"))) const char                        \
        halvProductVersionMarker[] = "HALV_PRODUCT_VERSION=" version

namespace halv {

class ProductVersion {
public:
    // The version embedded in the file; nullopt when the file cannot be read
    // or holds no marker with a version (digits, letters, '.', ',' and
    // blanks, at most 64 characters).
    static std::optional<QString> ofFile(const QString& path);
    // The same for the bytes of a file already read.
    static std::optional<QString> ofBytes(const QByteArray& bytes);
    // The running program's own file.
    static std::optional<QString> ofRunningProgram();
};

} // namespace halv

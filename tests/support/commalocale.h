#pragma once

// The C library's locale set to one whose decimal point is a comma, as Qt
// sets it from such a desktop, for the life of the object. scripts/deps.sh
// makes the locale; where it could not, Active() is false and Why() says so.

#include <QString>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace halvtest {

class CommaLocale {
public:
    CommaLocale()
    {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        m_previous = previous ? previous : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
            if (std::setlocale(LC_ALL, name)) {
                m_active = std::localeconv()->decimal_point[0] == ',';
                break;
            }
    }
    ~CommaLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return m_active; }
    static const char* Why()
    {
        return "the locale de_DE.UTF-8 is not installed (scripts/deps.sh makes it with localedef)";
    }

private:
    std::string m_previous;
    bool m_active = false;
};

// Runs body under C and then under a desktop whose decimal point is a comma.
template <class Body>
void InEachLocale(const Body& body)
{
    {
        SCOPED_TRACE("C locale");
        body();
    }
    CommaLocale comma;
    if (!comma.Active()) {
        ADD_FAILURE() << comma.Why();
        return;
    }
    SCOPED_TRACE("de_DE locale");
    body();
}

} // namespace halvtest

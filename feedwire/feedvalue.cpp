#include "feedwire/feedvalue.h"

namespace halv {

namespace {

// A field's text as Latin-1 on the stack. No number or time is longer than
// the buffer once trimmed; a longer field, or one with a character past
// Latin-1, is none.
class FieldBytes {
public:
    explicit FieldBytes(QStringView text)
    {
        text = text.trimmed();
        if (text.size() > qsizetype(sizeof m_bytes))
            return;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c > 0xff)
                return;
            m_bytes[i] = char(c);
        }
        m_size = size_t(text.size());
        m_ok = true;
    }
    bool Ok() const { return m_ok; }
    std::string_view View() const { return std::string_view(m_bytes, m_size); }

private:
    char m_bytes[64];
    size_t m_size = 0;
    bool m_ok = false;
};

} // namespace

bool ReadsAsFeedPrice(QStringView text, double* value)
{
    const FieldBytes bytes(text);
    return bytes.Ok() && ReadsAsFeedPrice(bytes.View(), value);
}

bool ReadsAsFeedCount(QStringView text, int64_t limit, int64_t* value)
{
    const FieldBytes bytes(text);
    return bytes.Ok() && ReadsAsFeedCount(bytes.View(), limit, value);
}

bool ReadsAsFeedInteger(QStringView text, int32_t* value)
{
    const FieldBytes bytes(text);
    return bytes.Ok() && ReadsAsFeedInteger(bytes.View(), value);
}

bool ReadsAsFeedTime(QStringView text)
{
    const FieldBytes bytes(text);
    return bytes.Ok() && ReadsAsFeedTime(bytes.View());
}

} // namespace halv

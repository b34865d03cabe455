// The one rule for text settings read into a fixed buffer, over a table of
// stored values and the buffer rules the windows pass.
#include "platform/registrystore.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace halv;

namespace {

// Each table row is written to the registry under one shared key and value name, then read back
// through readText and compared with the text the row expects. The rows vary the stored type, the
// exact bytes and the buffer rules. A separate test covers a value and a key that are absent.
const QString kKey = QStringLiteral("Software\\Halv\\Test\\Text");

struct TextCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    uint32_t type;
    QByteArray stored;
    RegistryStore::TextBuffer buffer;
    // An empty QString is a successful read, distinct from std::nullopt.
    std::optional<QString> read; // nothing: counts as missing
};

class RegistryText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RegistryText, ReadsByTheOneRule)
{
    const TextCase& c = GetParam();
    // Every row overwrites the same value, so a failed write must stop here or the read could see
    // an earlier row's bytes.
    ASSERT_EQ(RegistryStore::writeValue(RegRoot::CurrentUser, kKey, RegValue{QStringLiteral("V"), c.type, c.stored}),
              kRegSuccess);
    EXPECT_EQ(RegistryStore::readText(RegRoot::CurrentUser, kKey, QStringLiteral("V"), c.buffer), c.read);
}

const uint32_t kSz = REG_SZ_T;
const RegistryStore::TextBuffer kSmall{8};
const RegistryStore::TextBuffer kTerminated{8, true};
const RegistryStore::TextBuffer kAnyType{8, false, true};

// The explicit QByteArray lengths count the literal's closing NUL; without a length it is dropped.
// With size 8, "1234567" plus NUL fills the buffer, while "12345678" without one is 8 bytes and
// still refused, since the terminator needs a ninth.
INSTANTIATE_TEST_SUITE_P(
    Rows, RegistryText,
    ::testing::Values(
        TextCase{"Plain", kSz, QByteArray("abc", 4), kSmall, QStringLiteral("abc")},
        TextCase{"Expandable", REG_EXPAND_SZ_T, QByteArray("abc", 4), kSmall, QStringLiteral("abc")},
        TextCase{"Empty", kSz, QByteArray(1, '\0'), kSmall, QString()},
        TextCase{"FillsTheBuffer", kSz, QByteArray("1234567", 8), kSmall, QStringLiteral("1234567")},
        TextCase{"OneByteTooLong", kSz, QByteArray("12345678", 9), kSmall, std::nullopt},
        TextCase{"CutAtTheFirstNul", kSz, QByteArray("ab\0cd", 6), kSmall, QStringLiteral("ab")},
        TextCase{"NoNulTaken", kSz, QByteArray("abc"), kSmall, QStringLiteral("abc")},
        TextCase{"NoNulRefusedWhenTerminated", kSz, QByteArray("abc"), kTerminated, std::nullopt},
        TextCase{"NoNulMustStillFit", kSz, QByteArray("12345678"), kSmall, std::nullopt},
        TextCase{"Utf8", kSz, QByteArray("\xc3\xa9t\xc3\xa9", 6), kSmall, QString::fromUtf8("\xc3\xa9t\xc3\xa9")},
        TextCase{"DwordRefused", REG_DWORD_T, QByteArray("12\0\0", 4), kSmall, std::nullopt},
        TextCase{"DwordAsBytesWhenAnyType", REG_DWORD_T, QByteArray("12\0\0", 4), kAnyType, QStringLiteral("12")},
        TextCase{"BinaryRefused", REG_BINARY_T, QByteArray("xy", 3), kTerminated, std::nullopt}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(RegistryTextMissing, AMissingValueOrKeyReadsAsMissing)
{
    EXPECT_FALSE(RegistryStore::readText(RegRoot::CurrentUser, kKey, QStringLiteral("Nothing"), kSmall));
    // Accepting any type must not turn an absent key into an empty text.
    EXPECT_FALSE(RegistryStore::readText(RegRoot::CurrentUser, kKey + QStringLiteral("\\No"), QStringLiteral("V"),
                                         kAnyType));
}

} // namespace

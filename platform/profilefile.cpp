#include "platform/profilefile.h"

#include "platform/checkedfile.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <climits>

namespace halv {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

QString cutAtNul(QString text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

QStringView cutAtNul(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul >= 0 ? text.left(nul) : text;
}

bool hasLineBreak(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
}

// Sections up to this many lines are searched line by line: most hold a few
// keys, and a hash of their own would cost more than it saves.
constexpr std::size_t kIndexedSection = 24;

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Room in the name table for names: a power of two, at most half full.
std::size_t roomFor(qsizetype names)
{
    std::size_t room = 16;
    while (room < std::size_t(names) * 2)
        room *= 2;
    return room;
}

} // namespace

QString ProfileFile::fold(const QString& name)
{
    QString text = name.trimmed();
    if (!isAscii(text))
        return text.toCaseFolded();
    // Plain ASCII, as nearly every name is, folds to lower case without the
    // Unicode tables, and without a copy when it is lower case already.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (asciiLower(text[i].unicode()) != text[i].unicode()) {
            char16_t* data = reinterpret_cast<char16_t*>(text.data());
            for (qsizetype j = i; j < text.size(); ++j)
                data[j] = asciiLower(data[j]);
            break;
        }
    return text;
}

const QString& ProfileFile::foldForLookup(QStringView name)
{
    // One buffer per thread that keeps its room: a lookup of a plain ASCII
    // name, as nearly every one is, costs no allocation.
    thread_local QString buffer;
    const QStringView text = name.trimmed();
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            buffer = text.toString().toCaseFolded();
            return buffer;
        }
    buffer.resize(text.size());
    char16_t* data = reinterpret_cast<char16_t*>(buffer.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        data[i] = asciiLower(text[i].unicode());
    return buffer;
}

bool ProfileFile::sameName(QStringView a, QStringView b)
{
    // A name written as it was read, as nearly every one is: one compare.
    if (a.size() == b.size() && a == b)
        return true;
    // One pass while both are plain ASCII, as nearly every name is. Up to
    // there each character folds to one, so two plain ones that differ tell
    // the names apart whatever follows.
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80)
            break;
        if (asciiLower(x) != asciiLower(y))
            return false;
    }
    if (i == common) {
        if (a.size() == b.size())
            return true;
        if (isAscii(a.mid(i)) && isAscii(b.mid(i)))
            return false;
    }
    return fold(a.toString()) == fold(b.toString());
}

int ProfileFile::findKey(const Section& section, QStringView key)
{
    if (!section.keyIndex.isEmpty())
        return section.keyIndex.value(foldForLookup(key), -1);
    for (std::size_t i = 0; i < section.lines.size(); ++i)
        if (section.lines[i].entry && sameName(section.lines[i].key(), key))
            return int(i);
    return -1;
}

void ProfileFile::indexKey(Section& section, int line)
{
    if (!section.keyIndex.isEmpty()) {
        const QString folded = fold(section.lines[std::size_t(line)].key().toString());
        if (!section.keyIndex.contains(folded))
            section.keyIndex.insert(folded, line); // the first of a key is used
        return;
    }
    if (section.lines.size() <= kIndexedSection)
        return;
    // Filed from the last line up, so that the first of a key wins.
    for (std::size_t i = section.lines.size(); i-- > 0;)
        if (section.lines[i].entry)
            section.keyIndex.insert(fold(section.lines[i].key().toString()), int(i));
}

QString ProfileFile::readForm(QStringView stored)
{
    const QStringView text = stored.trimmed();
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        return text.mid(1, text.size() - 2).toString();
    return text.toString();
}

int ProfileFile::parseInt(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    qint64 n = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        n = n * 10 + (t[i].unicode() - u'0');
        if (n > qint64(INT_MAX) + 1)
            break;
    }
    if (negative)
        n = -n;
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return int(n);
}

ProfileFile ProfileFile::fromText(const QByteArray& bytes)
{
    ProfileFile file;
    QByteArray body = bytes;
    if (body.startsWith(kBom)) {
        file.bom_ = true;
        body.remove(0, kBom.size());
    }
    const qsizetype lf = body.indexOf('\n');
    if (lf >= 0)
        file.lineEnding_ = (lf > 0 && body[lf - 1] == '\r') ? LineEnding::CrLf : LineEnding::Lf;

    // Nearly every file is UTF-8 as a whole: one pass.
    bool notUtf8 = false;
    QString text = decodeText(body, &notUtf8);
    if (!notUtf8) {
        file.parse(text);
        return file;
    }
    // Line by line: one line in another encoding (a Latin-1 note, a last line
    // cut inside a character) leaves the others as they are.
    std::vector<qsizetype> latin1Lines;
    bool utf8BeyondAscii = false;
    text.clear();
    text.reserve(body.size());
    qsizetype number = 0;
    for (qsizetype from = 0; from < body.size(); ++number) {
        qsizetype end = body.indexOf('\n', from);
        if (end < 0)
            end = body.size();
        const QByteArray line = QByteArray::fromRawData(body.constData() + from, end - from);
        bool latin1 = false;
        const QString decoded = decodeText(line, &latin1);
        if (latin1)
            latin1Lines.push_back(number);
        else if (!utf8BeyondAscii)
            utf8BeyondAscii = std::any_of(line.cbegin(), line.cend(), [](char c) { return (c & 0x80) != 0; });
        text += decoded;
        if (end < body.size())
            text += QLatin1Char('\n');
        from = end + 1;
    }
    file.mixed_ = true;
    file.latin1_ = !utf8BeyondAscii;
    file.parse(text, latin1Lines);
    return file;
}

QString ProfileFile::decodeText(const QByteArray& bytes, bool* latin1)
{
    // Stateless: a sequence cut at the end is an error, not bytes held back
    // for a next call that never comes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    const bool notUtf8 = utf8.hasError();
    if (notUtf8)
        text = QString::fromLatin1(bytes);
    if (latin1)
        *latin1 = notUtf8;
    return text;
}

void ProfileFile::parse(const QString& text, const std::vector<qsizetype>& latin1Lines)
{
    sections_.clear();
    text_ = text;
    lastWritten_ = -1;
    skippedLines_ = 0;
    sections_.emplace_back(); // lines before the first section

    const QStringView all(text_);
    // Room for every section at once: the list of a large file is too big
    // to grow step by step.
    qsizetype headers = 2;
    const char16_t* const chars = all.utf16();
    for (qsizetype i = 0; i + 1 < all.size(); ++i)
        headers += chars[i] == u'\n' && chars[i + 1] == u'[';
    sections_.reserve(std::size_t(headers));
    slots_.assign(roomFor(headers), Slot());
    filed_ = 0;
    qsizetype from = 0;
    qsizetype number = 0;
    auto latin1 = latin1Lines.cbegin();
    // The file's final line end closes its last line; it starts none.
    for (; from < all.size(); ++number) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = all.size();
        QStringView line = all.mid(from, end - from);
        // Each line keeps its own end; a last line without one takes the
        // file's when written.
        LineForm form{true, false, LineForm::End::File};
        if (end < all.size()) {
            form.end = line.endsWith(QLatin1Char('\r')) ? LineForm::End::CrLf : LineForm::End::Lf;
            if (form.end == LineForm::End::CrLf)
                line.chop(1);
        }
        form.latin1 = latin1 != latin1Lines.cend() && *latin1 == number;
        if (form.latin1)
            ++latin1;
        addLine(line, form);
        from = end + 1;
    }
}

void ProfileFile::addLine(QStringView text, LineForm form)
{
    const QStringView t = text.trimmed();
    if (t.contains(QChar(u'\0'))) {
        ++skippedLines_;
        sections_.back().lines.push_back({QString(), text, 0, 0, 0, 0, false, form});
        return;
    }
    if (!t.startsWith(QLatin1Char('['))) {
        Section& section = sections_.back();
        Line line = makeLine(text, section.valid);
        line.form = form;
        const bool entry = line.entry;
        if (!entry && !t.isEmpty() && !t.startsWith(QLatin1Char(';')))
            ++skippedLines_;
        section.lines.push_back(std::move(line));
        if (entry) {
            const int index = int(section.lines.size()) - 1;
            indexKey(section, index);
            section.lastEntry = index;
        }
        return;
    }
    if (t.startsWith(QLatin1Char('['))) {
        Section section;
        section.header = text;
        section.headerForm = form;
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QStringView name = t.mid(1, close - 1).trimmed();
            section.nameFrom = name.data() - text.data();
            section.nameSize = name.size();
        }
        section.valid = section.nameSize > 0;
        if (!section.valid)
            ++skippedLines_;
        sections_.push_back(std::move(section));
        if (sections_.back().valid)
            fileSection(int(sections_.size()) - 1);
        return;
    }
}

int ProfileFile::lookup(QStringView name) const
{
    if (slots_.empty())
        return -1;
    const QString& folded = foldForLookup(name);
    const std::size_t hash = qHash(folded);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.section < 0)
            return -1;
        // The hash first: a name is read only where it is likely the one.
        if (slot.hash == hash && sameName(sections_[std::size_t(slot.section)].name(), folded))
            return slot.section;
    }
}

void ProfileFile::fileSection(int section)
{
    if (std::size_t(filed_ + 1) * 2 > slots_.size())
        refile(roomFor(filed_ + 1));
    Section& sec = sections_[std::size_t(section)];
    const QString& folded = foldForLookup(sec.name());
    const std::size_t hash = qHash(folded);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.section < 0) {
            slot = {hash, section};
            sec.first = true;
            ++filed_;
            return;
        }
        if (slot.hash == hash && sameName(sections_[std::size_t(slot.section)].name(), folded))
            return; // the first section of a name is the one lookups find
    }
}

void ProfileFile::refile(std::size_t room)
{
    const std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(room));
    filed_ = 0;
    const std::size_t mask = room - 1;
    for (const Slot& slot : old) {
        if (slot.section < 0)
            continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].section >= 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
        ++filed_;
    }
}

ProfileFile::Line ProfileFile::makeLine(QStringView text, bool validSection)
{
    const QStringView t = text.trimmed();
    if (!validSection || t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.contains(QChar(u'\0')))
        return {QString(), text, 0, 0, 0, 0, false, {}};
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    const QStringView key = eq > 0 ? t.left(eq).trimmed() : QStringView();
    if (key.isEmpty())
        return {QString(), text, 0, 0, 0, 0, false, {}};
    const QStringView value = t.mid(eq + 1).trimmed();
    const QChar* begin = text.data();
    if (value.isEmpty())
        return {QString(), text, key.data() - begin, key.size(), 0, 0, true, {}};
    return {QString(), text, key.data() - begin, key.size(), value.data() - begin, value.size(), true, {}};
}

bool ProfileFile::load(const QString& path)
{
    *this = ProfileFile();
    QFile file(path);
    QString why;
    if (!OpenRegularFile(file, &why)) {
        errorString_ = why;
        return false;
    }
    *this = fromText(file.readAll());
    return true;
}

bool ProfileFile::save(const QString& path)
{
    return saveText(path, toText());
}

bool ProfileFile::saveText(const QString& path, const QByteArray& text)
{
    // A node or a read-only file is refused as it is; a failed step leaves
    // the old file whole.
    if (!CheckedFile::WriteWhole(path, CheckedFile::Mode::Replace, text, &errorString_))
        return false;
    errorString_.clear();
    return true;
}

QByteArray ProfileFile::toText() const
{
    QByteArray bytes;
    if (mixed_) {
        // Each line in its own encoding: a line read is written as its bytes.
        for (size_t s = 0; s < sections_.size(); ++s) {
            const Section& section = sections_[s];
            if (s > 0)
                put(bytes, section.header, section.headerForm);
            for (const Line& line : section.lines)
                put(bytes, line.text, line.form);
        }
    } else {
        // Sized once: growing a text of megabytes step by step costs more
        // than the text.
        qsizetype size = 0;
        for (size_t s = 0; s < sections_.size(); ++s) {
            size += s > 0 ? sections_[s].header.size() + endOf(sections_[s].header, sections_[s].headerForm).size() : 0;
            for (const Line& line : sections_[s].lines)
                size += line.text.size() + endOf(line.text, line.form).size();
        }
        QString text;
        text.reserve(size);
        for (size_t s = 0; s < sections_.size(); ++s) {
            const Section& section = sections_[s];
            if (s > 0) {
                text += section.header;
                text += endOf(section.header, section.headerForm);
            }
            for (const Line& line : section.lines) {
                text += line.text;
                text += endOf(line.text, line.form);
            }
        }
        bytes = text.toUtf8();
    }
    // A last line read without a line end (a file cut short, or written by
    // a program that leaves it off) stays without one while it is still the
    // file's last: the save keeps the file's bytes. Moved on, it takes one.
    if (!sections_.empty() && (!sections_.back().lines.empty() || sections_.size() > 1)) {
        const Section& tail = sections_.back();
        const QStringView text = tail.lines.empty() ? tail.header : tail.lines.back().text;
        const LineForm form = tail.lines.empty() ? tail.headerForm : tail.lines.back().form;
        if (form.read && form.end == LineForm::End::File)
            bytes.chop(endOf(text, form).size());
    }
    if (bom_)
        bytes.prepend(kBom);
    return bytes;
}

QLatin1StringView ProfileFile::endOf(QStringView text, LineForm form) const
{
    // A line taking the file's end whose text ends in a carriage return (a
    // last line cut between the two bytes of its end) keeps it: a line feed
    // alone after it would read back as one line end with it.
    if (form.end == LineForm::End::File && text.endsWith(QLatin1Char('\r')))
        return QLatin1StringView("\r\n");
    const bool crlf = form.end == LineForm::End::File ? lineEnding_ == LineEnding::CrLf : form.end == LineForm::End::CrLf;
    return crlf ? QLatin1StringView("\r\n") : QLatin1StringView("\n");
}

void ProfileFile::put(QByteArray& bytes, QStringView text, LineForm form) const
{
    bytes += !form.read ? encodeSet(text) : form.latin1 ? text.toLatin1() : text.toUtf8();
    bytes += endOf(text, form);
}

QByteArray ProfileFile::encodeSet(QStringView text) const
{
    // A Latin-1 file takes UTF-8 only for a line Latin-1 cannot hold.
    if (!latin1_ || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; }))
        return text.toUtf8();
    QByteArray bytes = text.toLatin1();
    if (isAscii(text))
        return bytes;
    // Latin-1 bytes that form valid UTF-8 would read back as other text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    return utf8.hasError() ? bytes : text.toUtf8();
}

ProfileFile::SectionId ProfileFile::findSection(const QString& section) const
{
    return {lookup(cutAtNul(QStringView(section)))};
}

ProfileFile::SectionId ProfileFile::findSection(const QString& section, SectionId after) const
{
    const QStringView name = cutAtNul(QStringView(section)).trimmed();
    // The next section is in the cache already; the table is far apart.
    const std::size_t next = std::size_t(after.index) + 1;
    if (after.index >= 0 && next < sections_.size() && sections_[next].first
        && sameName(sections_[next].name(), name))
        return {int(next)};
    return {lookup(name)};
}

const ProfileFile::Line* ProfileFile::findEntry(int section, const QString& key) const
{
    if (section < 0 || std::size_t(section) >= sections_.size())
        return nullptr;
    const Section& sec = sections_[size_t(section)];
    const int k = findKey(sec, cutAtNul(QStringView(key)).trimmed());
    return k < 0 ? nullptr : &sec.lines[size_t(k)];
}

std::optional<QString> ProfileFile::value(const QString& section, const QString& key) const
{
    return value(findSection(section), key);
}

QString ProfileFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    return value(findSection(section), key, defaultValue);
}

std::optional<QString> ProfileFile::value(SectionId section, const QString& key) const
{
    if (const Line* line = findEntry(section.index, key))
        return readForm(line->value());
    return std::nullopt;
}

QString ProfileFile::value(SectionId section, const QString& key, const QString& defaultValue) const
{
    if (const Line* line = findEntry(section.index, key))
        return readForm(line->value());
    return defaultValue;
}

int ProfileFile::intValue(const QString& section, const QString& key, int defaultValue) const
{
    if (const Line* line = findEntry(findSection(section).index, key))
        return parseInt(readForm(line->value()));
    return defaultValue;
}

ProfileFile::Section& ProfileFile::sectionForWrite(const QString& name)
{
    if (sections_.empty())
        sections_.emplace_back();
    // A save sets the values of one section after another: the section of
    // the last write is checked before the table.
    if (lastWritten_ > 0 && std::size_t(lastWritten_) < sections_.size()
        && sameName(sections_[std::size_t(lastWritten_)].name(), name))
        return sections_[std::size_t(lastWritten_)];
    // Then the section behind it, which a save that goes through the file in
    // its order writes next.
    const std::size_t next = std::size_t(lastWritten_) + 1;
    if (lastWritten_ > 0 && next < sections_.size() && sections_[next].first && sameName(sections_[next].name(), name)) {
        lastWritten_ = int(next);
        return sections_[next];
    }
    int s = lookup(name);
    if (s < 0) {
        Section added;
        added.ownHeader = QLatin1Char('[') + name + QLatin1Char(']');
        added.header = added.ownHeader;
        added.nameFrom = 1;
        added.nameSize = name.size();
        added.valid = true;
        s = int(sections_.size());
        sections_.push_back(std::move(added));
        fileSection(s);
    }
    lastWritten_ = s;
    return sections_[size_t(s)];
}

bool ProfileFile::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = cutAtNul(section).trimmed();
    const QString keyName = cutAtNul(key).trimmed();
    if (isBadSectionName(sectionName))
        return false;
    if (keyName.isEmpty() || keyName.contains(QLatin1Char('=')) || hasLineBreak(keyName)
        || keyName.startsWith(QLatin1Char(';')) || keyName.startsWith(QLatin1Char('[')))
        return false;
    // Lines end at a line feed only: a carriage return inside a value reads
    // back as it stands.
    QString text = cutAtNul(value);
    if (text.contains(QLatin1Char('\n'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }

    Section& sec = sectionForWrite(sectionName);
    const int k = findKey(sec, keyName);
    if (k >= 0) {
        Line& line = sec.lines[size_t(k)];
        // A save sets most values to what they are already: a line that
        // reads "key=value" as it would be written stays as it is, and so
        // does one that reads back as the value (blanks or quotes around it).
        const QStringView written(line.text);
        const qsizetype keySize = line.keySize;
        if (line.keyFrom == 0 && written.size() == keySize + 1 + text.size() && written[keySize] == u'='
            && written.mid(keySize + 1) == text)
            return true;
        if (readForm(line.value()) == text)
            return true;
        line = Line::entryOf(line.key(), protect(text));
        return true;
    }
    // New keys go after the section's last key, ahead of trailing blank or
    // comment lines; only such lines move, so no key index changes.
    const int at = sec.lastEntry + 1;
    // A save adds the keys of a new section one by one: room for a few at once.
    if (sec.lines.size() == sec.lines.capacity())
        sec.lines.reserve(std::max<std::size_t>(16, 2 * sec.lines.size()));
    sec.lines.insert(sec.lines.begin() + at, Line::entryOf(keyName, protect(text)));
    indexKey(sec, at);
    sec.lastEntry = at;
    return true;
}

QString ProfileFile::protect(const QString& value)
{
    // The read takes blanks and one pair of enclosing quotes away: a value
    // they would change is enclosed in a pair of its own.
    if (readForm(value) == value)
        return value;
    return QLatin1Char('"') + value + QLatin1Char('"');
}

bool ProfileFile::isBadSectionName(const QString& name)
{
    return name.isEmpty() || name.contains(QLatin1Char(']')) || hasLineBreak(name);
}

QStringList ProfileFile::sectionLines(const QString& section) const
{
    return sectionLines(findSection(section));
}

QStringList ProfileFile::sectionLines(SectionId section) const
{
    QStringList lines;
    if (section.index < 0 || std::size_t(section.index) >= sections_.size())
        return lines;
    const Section& sec = sections_[size_t(section.index)];
    lines.reserve(qsizetype(sec.lines.size()));
    for (const Line& line : sec.lines)
        lines << line.string();
    return lines;
}

ProfileFile::KeptLines ProfileFile::keptLines(SectionId section) const
{
    KeptLines lines;
    if (section.index < 0 || std::size_t(section.index) >= sections_.size())
        return lines;
    const Section& sec = sections_[size_t(section.index)];
    lines.reserve(qsizetype(sec.lines.size()));
    for (const Line& line : sec.lines)
        lines.append({line.string(), line.form});
    return lines;
}

bool ProfileFile::setSectionLines(const QString& section, const KeptLines& lines)
{
    const QString name = cutAtNul(section).trimmed();
    if (isBadSectionName(name))
        return false;
    for (const KeptLine& line : lines)
        if (line.text.contains(QLatin1Char('\n'))
            || (QStringView(line.text).trimmed().startsWith(QLatin1Char('[')) && !line.text.contains(QChar(u'\0'))))
            return false; // it would read back as a section of its own
    Section& sec = sectionForWrite(name);
    // A save over the file it read gives most sections the lines they hold.
    if (sec.lines.size() == std::size_t(lines.size())
        && std::equal(lines.cbegin(), lines.cend(), sec.lines.cbegin(), [](const KeptLine& kept, const Line& line) {
               return kept.form == line.form && kept.text == line.text;
           }))
        return true;
    sec.lines.clear();
    sec.keyIndex.clear();
    sec.lastEntry = -1;
    for (const KeptLine& kept : lines) {
        sec.lines.push_back(makeLine(kept.text, true));
        Line& line = sec.lines.back();
        line.own = kept.text; // what the view is a place in
        line.form = kept.form;
        // A line read as Latin-1 is written as its bytes wherever it goes.
        mixed_ = mixed_ || (kept.form.read && kept.form.latin1);
        if (line.entry) {
            const int index = int(sec.lines.size()) - 1;
            indexKey(sec, index);
            sec.lastEntry = index;
        }
    }
    return true;
}

void ProfileFile::removeSections(const QStringList& sections)
{
    std::vector<bool> gone(sections_.size(), false);
    bool any = false;
    for (const QString& name : sections) {
        const int s = lookup(cutAtNul(QStringView(name)));
        if (s > 0) {
            gone[std::size_t(s)] = true;
            any = true;
        }
    }
    if (!any)
        return;
    std::vector<Section> kept;
    kept.reserve(sections_.size());
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (!gone[i])
            kept.push_back(std::move(sections_[i]));
    sections_ = std::move(kept);
    lastWritten_ = -1;
    // A later section of a removed name is the one lookups find now.
    slots_.assign(roomFor(filed_), Slot());
    filed_ = 0;
    for (Section& section : sections_)
        section.first = false;
    for (std::size_t i = 1; i < sections_.size(); ++i)
        if (sections_[i].valid)
            fileSection(int(i));
}

bool ProfileFile::containsSection(const QString& section) const
{
    return bool(findSection(section));
}

bool ProfileFile::contains(const QString& section, const QString& key) const
{
    return contains(findSection(section), key);
}

bool ProfileFile::contains(SectionId section, const QString& key) const
{
    return findEntry(section.index, key) != nullptr;
}

QStringList ProfileFile::sectionNames() const
{
    QStringList names;
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        if (section.valid && section.first)
            names << section.name().toString();
    }
    return names;
}

QStringList ProfileFile::keys(const QString& section) const
{
    QStringList names;
    for (const auto& [key, value] : entries(section))
        names << key;
    return names;
}

QList<std::pair<QString, QString>> ProfileFile::entries(const QString& section) const
{
    QList<std::pair<QString, QString>> result;
    const int s = lookup(cutAtNul(QStringView(section)));
    if (s < 0)
        return result;
    const Section& sec = sections_[size_t(s)];
    for (size_t i = 0; i < sec.lines.size(); ++i) {
        const Line& line = sec.lines[i];
        if (line.entry && findKey(sec, line.key()) == int(i))
            result.append({line.key().toString(), readForm(line.value())});
    }
    return result;
}

} // namespace halv

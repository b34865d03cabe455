#pragma once

// A watch list's column set: every column the program knows for the list (the
// catalogue columns, the four further built-in ones and the user's own), each
// with its grid position and width. A column is shown while its width is above
// 0; built-in columns are only hidden, so that their ids stay fixed. Also the
// "Columns=" value, with widths stored as ten times the pixels.

#include "quoteboard/core/datainfo.h"

#include <QString>

#include <memory>
#include <vector>

namespace halv {

struct sColumnInfo {
    int id = 0;
    int position = 0;
    QString name;
    int precision = 0;
    int width = 0;        // pixels; 0 hidden
    int restoreWidth = 0; // the width given at creation
};

class CColumnMap {
public:
    CColumnMap();

    // The 144 built-in columns with only the row numbers shown.
    void Initialise();
    void Clear();

    int GetCount() const { return int(m_byId.size()); }
    int GetLastBuiltInId() const { return m_lastBuiltInId; }
    int GetIdAt(int position) const;
    int GetPosition(int id) const;
    QString GetNameAt(int position) const;
    QString GetName(int id) const;
    int GetPrecision(int id) const;
    int GetPrecisionAt(int position) const;
    // The highest id with that name, never the row numbers; -1 when none.
    int FindId(const QString& name) const;
    bool Contains(const QString& name) const;
    void Add(const QString& name, int width);
    void Show(const QString& name, int position);
    void Move(int from, int to);
    void HideAt(int position);
    bool Remove(int id);
    int GetLastShownPosition() const;
    int GetWidthAt(int position) const;
    int GetWidth(int id) const;
    // width -1 gives back the width the column was created with.
    void SetWidthAt(int position, int width);

    QString Write() const;
    void Read(QStringView text);
    void ApplyNameList(QStringView text);

private:
    sColumnInfo* AtId(int id) const;
    sColumnInfo* AtPosition(int position) const;
    void RebuildByPosition();

    CDataInfo m_dataInfo;
    int m_lastBuiltInId = -1;
    std::vector<std::unique_ptr<sColumnInfo>> m_byId;
    std::vector<sColumnInfo*> m_byPosition;
};

} // namespace halv

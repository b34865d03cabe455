#pragma once

// What the portfolio window's files share: the windows of the process and
// their one feed socket, and the tree and list rows' pointer data.

#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/linesocket/brxsock.h"
#include "platform/windowhandle.h"

#include <QList>
#include <QTreeWidgetItem>

#include <memory>

namespace halv::portfolio {

// What the windows of the process share: their count and handles, and the
// one feed socket, made by the first window and deleted with the last.
extern int g_windowCount;
extern QList<Hwnd> g_windows;
extern std::unique_ptr<CBrxSock> g_socket;

template <typename T>
inline quint64 DataOf(T* pointer)
{
    return quint64(reinterpret_cast<quintptr>(pointer));
}

template <typename T>
inline T* PointerOf(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<T*>(quintptr(item->data(0, Qt::UserRole).toULongLong())) : nullptr;
}

inline bool IsMarkerRow(quint64 data)
{
    return data == kBlankRow || data == kTotalsRow;
}

} // namespace halv::portfolio

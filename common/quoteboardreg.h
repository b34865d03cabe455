#pragma once

// The watch-list flavour of the data-folder object: the "My Watch Lists" folder.

#include "common/halvregbase.h"

class CQuoteboardReg : public CHalvRegBase {
public:
    // The stored folder (default: the base data folder), trimmed, ending in
    // '/', and stored back in that form every time.
    QString& GetMyListsFolder(QString& out) const;
    void GetListsFolder(QString& out) const { GetMyListsFolder(out); }
};

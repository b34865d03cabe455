#pragma once

class QWidget;

namespace halv::scan {

class CMarketScanDoc;

// Save As of the result rows: the options dialog, the file dialog, then the
// rows in rank order, every field followed by the delimiter.
class ScanSaveAs {
public:
    enum class Outcome { Saved, Empty, Cancelled, Failed };
    static Outcome Run(QWidget* parent, const CMarketScanDoc& doc);
};

} // namespace halv::scan

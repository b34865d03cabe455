#pragma once

#include "scanner/doc/halvsocket.h"

namespace halv::scan {

// The short link to the scan login server: it sends one line, where the
// scan server listens, and nothing is sent to it.
class CScanLoginSocket : public CHalvSocket {
    Q_OBJECT
public:
    explicit CScanLoginSocket(CMarketScanDoc* doc, QObject* parent = nullptr);

    int ProcessLine(std::string_view line) override;
    void OnClose(int error) override;
};

} // namespace halv::scan

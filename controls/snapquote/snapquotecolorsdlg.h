#pragma once

// "Snap Quote Colors": the background, foreground, upward and downward
// colours as swatches; a double click on one picks its colour.

#include "controls/snapquote/snapquoteformatter.h"

#include <QDialog>

class CColorSwatch;

namespace halv::snapquote {

class SnapQuoteColorsDlg : public QDialog {
    Q_OBJECT
public:
    explicit SnapQuoteColorsDlg(const SnapQuoteColors& colors, QWidget* parent = nullptr);

    // The swatches' colours; the caller takes them after OK.
    SnapQuoteColors Colors() const;
    CColorSwatch* Swatch(int id) const;

private:
    CColorSwatch* m_background;
    CColorSwatch* m_foreground;
    CColorSwatch* m_upward;
    CColorSwatch* m_downward;
};

} // namespace halv::snapquote

#pragma once

// Print of the depth window: the shown symbol's report built from the
// process's stores and laid out by Qt's rich-text engine on the printer the
// user picks in the print dialog. Nothing is written to disk on the way.

#include <QString>

class QPrinter;
class QWidget;

namespace halv::depth {

class CL2Settings;

class CL2ReportPrinter {
public:
    explicit CL2ReportPrinter(const CL2Settings& settings);
    virtual ~CL2ReportPrinter() = default;

    // Nothing for an empty symbol or a cancelled dialog; false when the
    // printer failed (after telling the user).
    bool Print(const QString& symbol, QWidget* parent = nullptr);

    // The report's document for a symbol, from the stores as they stand.
    QString BuildHtml(const QString& symbol) const;
    // Lays the document out on a printer that is set up.
    static bool PrintHtml(const QString& html, QPrinter& printer);

    bool ColorPrinting() const { return m_colorPrinting; }

private:
    const CL2Settings& m_settings;
    bool m_colorPrinting;
    QString m_symbol;
};

} // namespace halv::depth
